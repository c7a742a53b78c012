// SPDX-License-Identifier: MIT
// Where pellex-list writes: files replaced only when whole, streams as a shell
// would write them, and a PDF run that ends cleanly however it is cut short.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pellex;
using test::Launch;
using test::runTool;
using test::ToolRun;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

class OutputTarget : public ::testing::Test {
protected:
    void SetUp() override {
        for (int f = 0; f < 20; ++f)
            test::writeFile(tree / ("file-" + std::to_string(f)), "x");
        listing = runTool({"-q", tree.path()}).out;
        ASSERT_NE(listing.find("file-19"), std::string::npos);
    }
    // count files in dirs folders, for a printout of many pages
    void grow(int dirs, int count) {
        for (int d = 0; d < dirs; ++d) {
            test::makeDir(tree / ("d" + std::to_string(d)));
            for (int f = 0; f < count; ++f)
                test::writeFile(
                    tree / ("d" + std::to_string(d) + "/a-longer-file-name-" + std::to_string(f)),
                    "");
        }
    }
    test::TempDir tree;
    test::TempDir out;
    test::TempSettings settings;
    std::string listing;
};

TEST_F(OutputTarget, EachKindOfTargetIsReplacedWholeOrWrittenAsAStream) {
    test::writeFile(out / "old.csv", "older listing");
    ::chmod((out / "old.csv").c_str(), 0640);
    test::writeFile(out / "linked.csv", "older listing");
    ASSERT_EQ(::symlink("linked.csv", (out / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0);
    const mode_t umask = ::umask(022);
    ::umask(umask);

    std::string fromFifo;
    std::thread reader([&] { fromFifo = test::readFile(out / "fifo"); });
    for (const char* name : {"new.csv", "old.csv", "link", "fifo"}) {
        ToolRun r = runTool({"-q", "-o", out / name, tree.path()});
        EXPECT_EQ(r.status, 0) << name << r.err;
    }
    reader.join();
    ToolRun null = runTool({"-q", "-o", "/dev/null", tree.path()});
    EXPECT_EQ(null.status, 0) << null.err;
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));

    EXPECT_EQ(test::readFile(out / "new.csv"), listing);
    EXPECT_EQ(modeOf(out / "new.csv") & 0777, 0666 & ~umask);
    EXPECT_EQ(test::readFile(out / "old.csv"), listing);
    EXPECT_EQ(modeOf(out / "old.csv") & 0777, 0640u);
    EXPECT_TRUE(S_ISLNK(modeOf(out / "link")));
    EXPECT_EQ(test::readFile(out / "linked.csv"), listing);
    EXPECT_EQ(fromFifo, listing);
    EXPECT_TRUE(S_ISFIFO(modeOf(out / "fifo")));
    // Nothing beside them: no temporary, no file in place of the FIFO.
    EXPECT_EQ(test::listDir(out.path()),
              (std::vector<std::string>{"fifo", "link", "linked.csv", "new.csv", "old.csv"}));
}

TEST_F(OutputTarget, OneFileForTheListingAndThePdfIsBadUsage) {
    test::writeFile(out / "there", "keep");
    ASSERT_EQ(::symlink("there", (out / "to-there").c_str()), 0);
    ASSERT_EQ(::symlink("not-yet", (out / "to-not-yet").c_str()), 0);
    test::makeDir(out / "sub");
    const int stdoutFile =
        ::open((out / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(stdoutFile, 0);
    struct Case {
        std::string text, pdf;
    } cases[] = {
        {out / "there", out / "to-there"},       // one file through a link
        {out / "new", out / "sub/../new"},       // a name not there yet, spelled twice
        {out / "to-not-yet", out / "./not-yet"}, // a link to a name not there yet
        {out / "stdout", "-"},                   // the file standard output writes
        {"/dev/stdout", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " and " + c.pdf);
        Launch launch;
        launch.stdoutFd = stdoutFile;
        ToolRun r = runTool({"-q", "-o", c.text, "--pdf", c.pdf, tree.path()}, launch);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "pellex-list: '" + c.text +
                             "' would take both the listing and the PDF\n"
                             "Try 'pellex-list --help' for more information.\n");
    }
    ::close(stdoutFile);
    EXPECT_EQ(test::readFile(out / "there"), "keep");
    EXPECT_EQ(test::readFile(out / "stdout"), "");
    EXPECT_EQ(test::listDir(out.path()),
              (std::vector<std::string>{"stdout", "sub", "there", "to-not-yet", "to-there"}));
}

TEST_F(OutputTarget, PdfDashIsStandardOutput) {
    Launch inOut;
    inOut.cwd = out.path();
    ToolRun r = runTool({"-q", "--pdf", "-", tree.path()}, inOut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 5), "%PDF-");
    test::writeFile(out / "got.pdf", r.out);
    const std::string cmd =
        "pdftotext -layout '" + (out / "got.pdf") + "' '" + (out / "got.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(test::readFile(out / "got.txt").find("file-19"), std::string::npos);
    EXPECT_EQ(test::listDir(out.path()), (std::vector<std::string>{"got.pdf", "got.txt"}));
}

// A PDF run cut short by Ctrl+C or termination while it prints keeps the old
// file and leaves no temporary beside it.
TEST_F(OutputTarget, AnInterruptedPdfKeepsTheOldFile) {
    grow(20, 400);
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        test::writeFile(out / "l.pdf", "older PDF");
        bool printing = false;
        Launch launch;
        launch.onStarted = [&](pid_t pid) {
            // The temporary appears as the print starts, well before its last page.
            for (int i = 0; i < 20000 && !printing; ++i) {
                printing = test::listDir(out.path()).size() > 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid, sig);
        };
        ToolRun r = runTool({"-q", "--pdf", out / "l.pdf", tree.path()}, launch);
        EXPECT_TRUE(printing);
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::readFile(out / "l.pdf"), "older PDF");
        EXPECT_EQ(test::listDir(out.path()), std::vector<std::string>{"l.pdf"});
    }
}

// Memory running out while printing is reported, never a crash, and leaves no
// partial PDF. The limits run up from where the program barely starts to where
// it prints; one of them must stop it inside the print run.
TEST_F(OutputTarget, OutOfMemoryWhilePrintingIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address space limit and the address sanitizer do not mix";
#endif
    grow(1, 3000);
    bool stoppedInThePrint = false;
    for (rlim_t mb = 64; mb <= 512; mb += 8) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        Launch launch;
        launch.addressSpaceLimit = mb << 20;
        ToolRun r = runTool({"-q", "--pdf", out / "l.pdf", tree.path()}, launch);
        if (r.status == 127)
            continue; // the libraries did not fit
        if (r.status == 0)
            break;
        ASSERT_EQ(r.status, 1) << r.err;
        const std::string said = "pellex-list: out of memory after ";
        ASSERT_EQ(r.err.rfind(said, 0), 0u) << r.err;
        // The walk says the same when it runs out; then the print does not start.
        stoppedInThePrint =
            stoppedInThePrint || (std::count(r.err.begin(), r.err.end(), '\n') == 1 &&
                                  r.err.substr(said.size(), 2) != "0 ");
        EXPECT_EQ(test::listDir(out.path()), std::vector<std::string>{});
    }
    EXPECT_TRUE(stoppedInThePrint);
}

TEST_F(OutputTarget, APrintFontThatCannotBeLoadedIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    // Short of descriptors, the sanitizers cannot check memory and report falsely.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    test::writeFile(out / "l.pdf", "older PDF");
    Launch launch;
    launch.openFilesLimit = 8;
    ToolRun r = runTool({"-q", "--pdf", out / "l.pdf", tree.path()}, launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellex-list: cannot write '" + out / "l.pdf" +
                         "': the print font cannot be loaded: Too many open files\n");
    EXPECT_EQ(test::readFile(out / "l.pdf"), "older PDF");
    EXPECT_EQ(test::listDir(out.path()), std::vector<std::string>{"l.pdf"});
}

} // namespace
