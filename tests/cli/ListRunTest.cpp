#include "TestSupport.h"
#include "output/Export.h"
#include "platform/AppServices.h"
#include "search/Search.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pellex;

extern char** environ;

namespace {

struct ToolRun {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

std::string toolPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self(buf, size_t(n > 0 ? n : 0));
    return self.substr(0, self.rfind('/')) + "/pellex-list";
}

// Starts pellex-list with stdout and stderr going to files; onStarted may signal it.
ToolRun runTool(const std::vector<std::string>& args,
                const std::function<void(pid_t)>& onStarted = {}) {
    test::TempDir io;
    const std::string outFile = io / "out", errFile = io / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{toolPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ToolRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return r;
    }
    posix_spawn_file_actions_destroy(&fa);
    if (onStarted)
        onStarted(pid);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = test::readFile(outFile);
    r.err = test::readFile(errFile);
    return r;
}

// What the window's Save As writes for the same options.
std::string exportedByWindowCode(const std::string& dir, const FormatOptions& flags,
                                 ExportType type) {
    Search engine(flags);
    AppServices quiet;
    AppServices* old = setAppServices(&quiet);
    engine.options.includeSubDirs ? engine.searchTree(dir + "/") : engine.searchOneLevel(dir + "/");
    setAppServices(old);
    test::TempDir out;
    EXPECT_EQ(writeListingFile(out / "x", engine.rows, engine.options, type),
              ExportResult::Written);
    return test::readFile(out / "x");
}

class ListRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::makeDir(tree / "sub");
        test::writeFile(tree / "a, b.txt", std::string(1500, 'a'));
        test::writeFile(tree / ".hidden", "h");
        test::writeFile(tree / "sub/line\nbreak", "");
        test::writeFile(tree / "sub/c.txt", std::string(3000, 'c'));
        for (const char* f : {"a, b.txt", ".hidden", "sub/line\nbreak", "sub/c.txt"})
            test::setTimes(tree / f, 966443172, 917913903);
    }
    test::TempDir tree;
    test::TempSettings settings;
};

TEST_F(ListRun, OutputIsByteForByteTheWindowsExport) {
    struct Case {
        std::vector<std::string> args;
        FormatOptions flags;
        ExportType type;
    };
    FormatOptions oneLevel, narrow;
    oneLevel.includeSubDirs = false;
    narrow.showHiddenFiles = false;
    narrow.showSizeBytes = false;
    narrow.showDayName = false;
    const Case cases[] = {
        {{}, FormatOptions{}, ExportType::Comma},
        {{"--no-sub-dirs", "--format", "txt"}, oneLevel, ExportType::Tab},
        {{"--no-hidden-files", "--no-file-size-byte", "--no-day-name"}, narrow, ExportType::Comma},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back(tree.path());
        ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, exportedByWindowCode(tree.path(), c.flags, c.type));
        EXPECT_NE(r.err.find("Total dirs: "), std::string::npos);
    }
    // -o writes the file as named; --quiet leaves standard error empty.
    test::TempDir outside;
    ToolRun r = runTool({"-q", "-o", outside / "list.txt", tree.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::readFile(outside / "list.txt"),
              exportedByWindowCode(tree.path(), FormatOptions{}, ExportType::Tab));
}

TEST_F(ListRun, ExitStatusTellsWhatWentWrong) {
    ToolRun missing = runTool({"-q", tree / "gone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "pellex-list: cannot list '" + tree / "gone" + "': No such file or directory\n");
    // The one-level walk says nothing in the window; here it must.
    for (const std::string& what : {tree / "gone", tree / "a, b.txt"}) {
        ToolRun oneLevel = runTool({"-q", "--no-sub-dirs", what});
        EXPECT_EQ(oneLevel.status, 1) << what;
        EXPECT_EQ(oneLevel.err.rfind("pellex-list: cannot list '" + what + "': ", 0), 0u)
            << oneLevel.err;
    }
    ToolRun full = runTool({"-o", "/dev/full", tree.path()});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("Could not write file: /dev/full"), std::string::npos) << full.err;
    ToolRun usage = runTool({"--format", "xml", tree.path()});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(runTool({"--help"}).status, 0);
}

TEST_F(ListRun, InterruptStopsTheWalkAndKeepsWholeLines) {
    for (int d = 0; d < 50; ++d) {
        test::makeDir(tree / ("many" + std::to_string(d)));
        for (int f = 0; f < 200; ++f)
            test::writeFile(tree / ("many" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
    ToolRun r = runTool({tree.path()}, [](pid_t pid) {
        // Signal once the handler is in place (SigCgt has SIGINT), so it is never the default.
        for (int i = 0; i < 2000; ++i) {
            std::ifstream st("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(st, line))
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) & 2)) {
                    ::kill(pid, SIGINT);
                    return;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(r.status, 130);
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
    EXPECT_EQ(r.out.rfind("Path/Names", 0), 0u);
}

} // namespace

namespace {

std::string pdfText(const std::string& pdf) {
    test::TempDir d;
    std::string cmd = "pdftotext -layout '" + pdf + "' '" + (d / "t.txt") + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return test::readFile(d / "t.txt");
}

TEST_F(ListRun, PdfIsPrintedByThePrintRunWithoutADisplay) {
    test::TempDir out;
    ::unsetenv("DISPLAY");
    ToolRun r = runTool({"-q", "--no-sub-dirs", "--pdf", out / "l.pdf", "--header", "contents",
                         "--footer", "page-of", "--no-creation-time", tree.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ""); // the PDF replaces the text on standard output
    const std::string text = pdfText(out / "l.pdf");
    for (std::string expected :
         {"Contents of " + tree.path() + "/", std::string("Page 1 of 1"), std::string("a, b.txt"),
          "--> " + tree.path() + "/sub", std::string("Last Access")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Created"), std::string::npos) << "a hidden column is printed";

    ToolRun bad = runTool({"-q", "--pdf", "/nonexistent-folder/l.pdf", tree.path()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Could not write file: /nonexistent-folder/l.pdf"), std::string::npos);
}

} // namespace
