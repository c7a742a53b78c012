// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include "cli/ToolRun.h"
#include "output/Export.h"
#include "search/Search.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pellex;
using test::Launch;
using test::runTool;
using test::toolPath;
using test::ToolRun;
using test::waitForInterruptHandler;

namespace {

// What the window's Save As writes for the same options.
std::string exportedByWindowCode(const std::string& dir, const FormatOptions& flags,
                                 ExportType type) {
    // Produces the expected bytes in this process: the search engine walks dir, writeListingFile
    // writes its rows to a temporary file, and that file is read back. The tests compare the
    // tool's output with the result, so the format is not spelled out a second time here.
    Search engine(flags);
    // The walk is chosen from the same flag the tool's --no-sub-dirs clears. Both walks are given
    // the folder with a slash at the end, so dir must come without one.
    engine.options.includeSubDirs ? engine.searchTree(dir + "/") : engine.searchOneLevel(dir + "/");
    test::TempDir out;
    // The name has no ending; the format comes from the type argument alone.
    EXPECT_EQ(writeListingFile(out / "x", engine.rows, engine.options, type),
              ExportResult::Written);
    return test::readFile(out / "x");
}

// Gives each test a small tree with a comma, a leading dot and a newline among its names. The zone
// is set to UTC in this process before anything is formatted, so the times from
// exportedByWindowCode do not depend on the machine.
class ListRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::makeDir(tree / "sub");
        test::writeFile(tree / "a, b.txt", std::string(1500, 'a'));
        test::writeFile(tree / ".hidden", "h");
        test::writeFile(tree / "sub/line\nbreak", "");
        test::writeFile(tree / "sub/c.txt", std::string(3000, 'c'));
        // Fixed times on the files keep their rows the same from run to run. It comes after the
        // writes, which would change them.
        for (const char* f : {"a, b.txt", ".hidden", "sub/line\nbreak", "sub/c.txt"})
            test::setTimes(tree / f, 966443172, 917913903);
    }
    test::TempDir tree;
    test::TempSettings settings;
};

TEST_F(ListRun, OutputIsByteForByteTheWindowsExport) {
    // The arguments for the tool next to the flags and type that must mean the same to the
    // window's code. The two are matched by hand, so a change to one needs the same change to the
    // other.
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
    // Each listing is compared whole, line ends and header included. The totals are expected on
    // standard error, where they cannot mix with the listing.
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
    // The .txt ending selects the tab format without --format, which is why the expected text
    // below is built with ExportType::Tab.
    ToolRun r = runTool({"-q", "-o", outside / "list.txt", tree.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::readFile(outside / "list.txt"),
              exportedByWindowCode(tree.path(), FormatOptions{}, ExportType::Tab));
}

TEST_F(ListRun, ExitStatusTellsWhatWentWrong) {
    // Status 1 stands for a listing that failed; status 2, further down, is kept for a command
    // line that was not understood.
    ToolRun missing = runTool({"-q", tree / "gone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "pellex-list: cannot list '" + tree / "gone" + "': No such file or directory\n");
    // The one-level walk says nothing in the window; here it must.
    for (const std::string& what : {tree / "gone", tree / "a, b.txt"}) {
        ToolRun oneLevel = runTool({"-q", "--no-sub-dirs", what});
        EXPECT_EQ(oneLevel.status, 1) << what;
        // Only the start is compared, since the reason differs: one path does not exist and the
        // other is a file where a folder is needed.
        EXPECT_EQ(oneLevel.err.rfind("pellex-list: cannot list '" + what + "': ", 0), 0u)
            << oneLevel.err;
    }
    // Writes to /dev/full fail with ENOSPC, so it stands in for a full disk.
    ToolRun full = runTool({"-q", "-o", "/dev/full", tree.path()});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "pellex-list: cannot write '/dev/full': No space left on device\n");
    // Bad usage: one line, where to look, status 2, and nothing written.
    const std::vector<std::string> usages[] = {
        {"--bogus"}, {"-o", "", tree.path()}, {"--pdf", "", tree.path()}, {"--format", "xml"}};
    for (const auto& args : usages) {
        ToolRun usage = runTool(args);
        EXPECT_EQ(usage.status, 2) << args[0];
        EXPECT_EQ(usage.out, "");
        // Two newlines: one ends the error, the other the hint to try --help.
        EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'), 2) << usage.err;
        EXPECT_NE(usage.err.find("\nTry 'pellex-list --help' for more information.\n"),
                  std::string::npos);
    }
    // The first 43 characters are exactly the first line with its newline, so the hint is left out
    // of the comparison.
    EXPECT_EQ(runTool({"--bogus"}).err.substr(0, 43),
              "pellex-list: unrecognized option '--bogus'\n");
    ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_LT(std::count(help.out.begin(), help.out.end(), '\n'), 50);
    // Help and version that cannot be written say so, as the GNU tools do.
    for (const char* ask : {"--help", "-V"}) {
        // A new Launch for each request. The test opens the descriptor and closes it after the
        // run.
        Launch full;
        full.stdoutFd = ::open("/dev/full", O_WRONLY);
        ToolRun r = runTool({ask}, full);
        ::close(full.stdoutFd);
        // Output this short can sit in a buffer until the program exits, so the failure may only
        // appear at the final flush. The status has to reflect it even then.
        EXPECT_EQ(r.status, 1) << ask;
        EXPECT_EQ(r.err, "pellex-list: write error: No space left on device\n") << ask;
    }
}

// The form help2man reads: name, package and version, then the licence lines.
TEST(ListVersion, IsInTheGnuForm) {
    const ToolRun r = runTool({"--version"});
    EXPECT_EQ(r.status, 0);
    // The version is a string literal from the build, joined to the text before it by the
    // compiler.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "pellex-list (Trelm Pellex) " PELLEX_VERSION);
    EXPECT_NE(r.out.find("\nLicense MIT: <https://opensource.org/licenses/MIT>.\n"),
              std::string::npos);
    // The short option must give the same bytes, not just the same version number.
    EXPECT_EQ(runTool({"-V"}).out, r.out);
}

TEST_F(ListRun, NamesThatAreNotUtf8ReachTheFileSystemAsGiven) {
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, so any conversion on the way would
    // change or lose them. They are used in the folder, in a file inside it and in the output
    // names.
    const std::string dir = tree / "bad\xff";
    test::makeDir(dir);
    test::writeFile(dir + "/f\xfe", "x");
    test::TempDir out;
    const std::string file = out / "out\xff.csv";
    ToolRun r = runTool({"-q", "-o", file, dir});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string written = test::readFile(file);
    // The CRLF before the path shows that the row starts with it and that the odd byte did not
    // cause it to be quoted.
    EXPECT_NE(written.find("\r\n" + dir + "/f\xfe, "), std::string::npos) << written;
    EXPECT_EQ(written, exportedByWindowCode(dir, FormatOptions{}, ExportType::Comma));

    ToolRun pdf = runTool({"-q", "--pdf", out / "l\xfe.pdf", dir});
    EXPECT_EQ(pdf.status, 0) << pdf.err;
    // PDF files open with these five characters, which is enough to show that the document went to
    // the name as given.
    EXPECT_EQ(test::readFile(out / "l\xfe.pdf").substr(0, 5), "%PDF-");
}

// Installed from its own package, pellex-list has no print helper beside it.
TEST_F(ListRun, PdfWithoutThePrintHelperNamesItsPackage) {
    test::TempDir prefix;
    test::makeDir(prefix / "bin");
    Launch alone;
    // Running a copy from a folder of its own is what takes the helper away; the build folder may
    // have one next to the tool.
    alone.program = prefix / "bin/pellex-list";
    test::writeFile(alone.program, test::readFile(toolPath()));
    // The copy is written as plain data, so it has to be made executable before it can be started.
    ASSERT_EQ(::chmod(alone.program.c_str(), 0755), 0);
    test::writeFile(tree / "f", "x");
    ToolRun r = runTool({"-q", "--pdf", prefix / "l.pdf", tree.path()}, alone);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellex-list: --pdf needs the print helper of the package 'pellex', which "
                     "is not installed\n");
    // The failed run must not leave an empty or partial PDF behind.
    EXPECT_NE(::access((prefix / "l.pdf").c_str(), F_OK), 0);
    // Text needs no helper.
    EXPECT_EQ(runTool({"-q", tree.path()}, alone).status, 0);
}

TEST_F(ListRun, MessagesShowControlCharactersAsEscapes) {
    // Holds a sequence that sets a terminal's title, one that clears the screen, a newline, and
    // U+009B, a control character written as two bytes in UTF-8.
    const std::string evil = "\x1b]0;owned\x07\x1b[2J\n\xc2\x9b";
    ToolRun r = runTool({"-q", tree / evil});
    EXPECT_EQ(r.status, 1);
    // ESC becomes \033, BEL \007 and the newline \n. The two bytes of U+009B are escaped one by
    // one as \302\233, so the message remains a single line of printable text.
    EXPECT_EQ(r.err, "pellex-list: cannot list '" + tree.path() +
                         "/\\033]0;owned\\007\\033[2J\\n\\302\\233': No such file or directory\n");
}

// Past the file size limit the write fails with EFBIG, which is reported like
// any failed write, instead of the signal ending the program mid-line. A file
// named by -o keeps what it held; standard output keeps whole lines.
TEST_F(ListRun, FileSizeLimitIsAReportedWriteFailure) {
    // 300 rows with names this long come to well over the 16384 bytes allowed below.
    for (int f = 0; f < 300; ++f)
        test::writeFile(tree / ("file-with-a-longer-name-" + std::to_string(f)), "x");
    test::TempDir out;
    // Something must already be there to show that a failed write leaves the earlier file as it
    // was.
    test::writeFile(out / "l.csv", "older listing");
    Launch launch;
    launch.fileSizeLimit = 16384;
    ToolRun r = runTool({"-q", "-o", out / "l.csv", tree.path()}, launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellex-list: cannot write '" + out / "l.csv" + "': File too large\n");
    EXPECT_EQ(test::readFile(out / "l.csv"), "older listing");
    // Nothing but the old file may be left in the folder, so no half-written helper file either.
    EXPECT_EQ(test::listDir(out.path()), std::vector<std::string>{"l.csv"});

    // A regular file and not a pipe, because the size limit applies only to regular files.
    launch.stdoutFd = ::open((out / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ToolRun toStdout = runTool({"-q", tree.path()}, launch);
    ::close(launch.stdoutFd);
    EXPECT_EQ(toStdout.status, 1);
    // Cut back to the last whole line within the limit.
    const std::string written = test::readFile(out / "stdout");
    EXPECT_LE(written.size(), 16384u);
    // Rows here are shorter than 200 bytes, so cutting back to a line end loses less than that. A
    // larger gap would mean whole rows were dropped.
    EXPECT_GT(written.size(), 16384u - 200);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    // A run without the limit must begin with exactly these bytes, which shows that the cut text
    // was not altered.
    EXPECT_EQ(written, runTool({"-q", tree.path()}).out.substr(0, written.size()));
}

// Reads the state letter from Linux's /proc, where a line looks like "4711 (pellex-list) Z 1 ...".
// The name may itself hold blanks or parentheses, so the search is for the last ")" and the letter
// is two places after it. A process that is gone gives "".
std::string processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = all.rfind(')');
    return paren == std::string::npos || paren + 2 >= all.size() ? "" : all.substr(paren + 2, 1);
}

TEST_F(ListRun, SecondInterruptEndsAtOnceEvenInABlockedWrite) {
    // A thousand long names make a listing larger than the pipe, so the tool cannot finish until
    // somebody reads.
    for (int f = 0; f < 1000; ++f)
        test::writeFile(tree / ("a-name-long-enough-to-fill-a-pipe-soon-" + std::to_string(f)),
                        "x");
    int p[2];
    // With O_CLOEXEC the tool does not inherit the pipe's two original descriptors and holds just
    // its standard output.
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    bool ended = false;
    Launch launch;
    launch.stdoutFd = p[1];
    launch.onStarted = [&](pid_t pid) {
        ::close(p[1]);
        // A signal sent before the handler is in place would end the tool by the default action
        // and test nothing.
        waitForInterruptHandler(pid);
        // Nobody reads: once the pipe is full the tool blocks in write.
        const int capacity = ::fcntl(p[0], F_GETPIPE_SZ);
        // Polls once a millisecond until the bytes waiting in the pipe reach its capacity, and
        // gives up after about five seconds so that a fault cannot hang the test.
        for (int i = 0, queued = 0; i < 5000 && queued < capacity; ++i) {
            ::ioctl(p[0], FIONREAD, &queued);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Leaves time for the tool to go from a full pipe into the write that blocks.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, SIGINT);
        // Two pending SIGINTs count as one, so the first has to be delivered before the second is
        // sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, SIGINT);
        for (int i = 0; i < 5000 && !ended; ++i) {
            // Z means that the process has ended but has not been waited for yet, so the end is
            // seen here without taking the exit status from runTool.
            ended = processState(pid) == "Z";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Nobody will ever read this pipe, so a tool that is still blocked must be killed or the
        // run would not return.
        if (!ended)
            ::kill(pid, SIGKILL);
    };
    ToolRun r = runTool({"-q", tree.path()}, launch);
    ::close(p[0]);
    EXPECT_TRUE(ended) << "still blocked after the second Ctrl+C";
    // 130 is 128 plus 2, the number of SIGINT, as shells report it.
    EXPECT_EQ(r.status, 130);
}

TEST_F(ListRun, AnInterruptIgnoredByTheCallerStaysIgnored) {
    const std::string name = "a-name-long-enough-to-fill-a-pipe-soon-";
    for (int f = 0; f < 1000; ++f)
        test::writeFile(tree / (name + std::to_string(f)), "x");
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    std::string out;
    Launch launch;
    launch.stdoutFd = p[1];
    // The tool starts with SIGINT ignored, as under nohup-like callers, and must not install a
    // handler over that.
    launch.ignoreInterrupt = true;
    launch.onStarted = [&](pid_t pid) {
        ::close(p[1]);
        // A full pipe holds the tool in the middle of its listing, well past
        // where it sets up its interrupt handling.
        const int capacity = ::fcntl(p[0], F_GETPIPE_SZ);
        // Declared outside the loop because the check after it needs to know whether the pipe
        // really filled or the time ran out.
        int queued = 0;
        for (int i = 0; i < 5000 && queued < capacity; ++i) {
            ::ioctl(p[0], FIONREAD, &queued);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(queued, capacity);
        ::kill(pid, SIGINT);
        // Time for a wrongly handled signal to take effect before the pipe is drained.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char buf[65536];
        // Emptying the pipe lets the tool go on. read returns 0 once the last write end is closed,
        // which is why the test's own copy was closed first; otherwise this loop would never end.
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
            out.append(buf, size_t(n));
    };
    ToolRun r = runTool({"-q", tree.path()}, launch);
    ::close(p[0]);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t listed = 0;
    // Counts the rows by their common name. The search moves on by the length of the name, so one
    // place is not counted twice.
    for (size_t at = 0; (at = out.find(name, at)) != std::string::npos; at += name.size())
        ++listed;
    EXPECT_EQ(listed, 1000u);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

TEST_F(ListRun, SeveralDirectoriesMakeOneListingAndNoneMeansTheCurrentOne) {
    FormatOptions oneLevel;
    oneLevel.includeSubDirs = false;
    ToolRun both = runTool({"-q", "--no-sub-dirs", tree / "sub", tree.path()});
    EXPECT_EQ(both.status, 0) << both.err;
    const std::string first = exportedByWindowCode(tree / "sub", oneLevel, ExportType::Comma);
    const std::string second = exportedByWindowCode(tree.path(), oneLevel, ExportType::Comma);
    // The second folder adds its rows but not another header: everything up to and including its
    // first CRLF is cut off before joining.
    EXPECT_EQ(both.out, first + second.substr(second.find("\r\n") + 2));

    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    // The expected text must be made from inside the tree, so that its paths start with "./" like
    // the tool's. The old folder is restored right after, before any other run.
    ASSERT_EQ(::chdir(tree.path().c_str()), 0);
    const std::string here = exportedByWindowCode(".", FormatOptions{}, ExportType::Comma);
    ASSERT_EQ(::chdir(cwd), 0);
    Launch inTree;
    inTree.cwd = tree.path();
    ToolRun none = runTool({"-q"}, inTree);
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, here);
    // Guards against both sides agreeing on the wrong thing, for instance on absolute paths.
    EXPECT_NE(here.find("\r\n./sub/, "), std::string::npos) << here;
}

// Three files of 2^63 - 1 bytes each: the sub-total is their exact sum, in the
// text and in JSON, not what is left after 64 bits wrap around.
TEST_F(ListRun, SubTotalsOfHugeFilesDoNotWrap) {
    // Sparse files that large need tmpfs (ext4 stops at 16 TiB).
    char shm[] = "/dev/shm/pellex-huge-XXXXXX";
    // mkdtemp writes the chosen name into the array itself, so it cannot be given a string
    // literal.
    if (!::mkdtemp(shm))
        GTEST_SKIP() << "no /dev/shm";
    const std::string dir = shm;
    bool made = true;
    for (const char* name : {"a", "b", "c"}) {
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // Once a step has failed, made stays false and no further file is enlarged. ftruncate only
        // sets the length, so no memory is used for the content.
        made = made && fd >= 0 && ::ftruncate(fd, INT64_MAX) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // Declared out here so that the files can be removed first and the results looked at
    // afterwards. A skip or a failed check then leaves nothing in shared memory.
    ToolRun text, json;
    if (made) {
        text = runTool({"-q", "--no-sub-dirs", dir});
        json = runTool({"-q", "--no-sub-dirs", "--format=json", dir});
    }
    for (const char* name : {"a", "b", "c"})
        ::unlink((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());
    if (!made)
        GTEST_SKIP() << "tmpfs refused a file of 2^63 - 1 bytes";
    EXPECT_EQ(text.status, 0) << text.err;
    // Three times 9223372036854775807 is 27670116110564327421. Kept in 64 bits it would come out
    // as 9223372036854775805, which still looks plausible.
    EXPECT_NE(text.out.find("\r\nSub Total = 27670116110564327421 Bytes"), std::string::npos)
        << text.out;
    EXPECT_EQ(json.status, 0) << json.err;
    // The brace right after the digits shows a bare number, not a string, with nothing rounded
    // off.
    EXPECT_NE(json.out.find("\"bytes\":27670116110564327421}"), std::string::npos) << json.out;
}

// What a terminal shows of text: carriage returns go back to the line start,
// ESC [ K erases to its end.
std::vector<std::string> screenLines(const std::string& text) {
    // Starts with one empty line so that lines.back() is valid from the first character. col never
    // passes the end of the line: it goes back to 0 or forward with each character.
    std::vector<std::string> lines(1);
    size_t col = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string& line = lines.back();
        if (text[i] == '\r') {
            // Only the position moves; the old text stays until it is overwritten. "abc\rX"
            // therefore shows as "Xbc".
            col = 0;
        } else if (text[i] == '\n') {
            lines.emplace_back();
            col = 0;
        } else if (text.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), col));
            // Skips two characters, and the loop's own step takes the third of the sequence.
            i += 2;
        } else {
            if (col < line.size())
                line[col] = text[i];
            else
                line += text[i];
            ++col;
        }
    }
    return lines;
}

// Lets the terminal tests skip on systems that do not have script(1).
bool haveScript() {
    return std::system("command -v script >/dev/null 2>&1") == 0;
}

// What pellex-list writes to a terminal (script(1) makes one) while it lists dir.
std::string onTerminal(const std::string& term, const std::string& dir) {
    test::TempDir io;
    // The listing goes to /dev/null, so what script records is the tool's standard error. Its -e
    // option passes the tool's exit status on, which the check below needs. The path is not quoted
    // inside the command, so dir must not contain blanks.
    const std::string cmd = "TERM=" + term + " LC_ALL=C script -qec '" + toolPath() + " " + dir +
                            " >/dev/null' /dev/null </dev/null >" + (io / "tty");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return test::readFile(io / "tty");
}

TEST_F(ListRun, ProgressOnlyOnATerminalThatShowsItAndGoneBeforeTheTotals) {
    if (!haveScript())
        GTEST_SKIP() << "no script(1)";
    // Adds 20 folders with 100 files each. With the fixture's two folders and four files that
    // makes the 22 and 2004 expected below.
    for (int d = 0; d < 20; ++d) {
        test::makeDir(tree / ("d" + std::to_string(d)));
        for (int f = 0; f < 100; ++f)
            test::writeFile(tree / ("d" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
    for (const std::string term : {"dumb", "xterm"}) {
        const std::string shown = onTerminal(term, tree.path());
        ASSERT_NE(shown.find("Total dirs: 22\\Total files: 2004"), std::string::npos) << shown;
        // A terminal that cannot erase a line must get no progress text and no escape sequences,
        // only the totals.
        if (term == "dumb") {
            EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
            EXPECT_EQ(shown.find("Performing search"), std::string::npos) << shown;
            continue;
        }
        EXPECT_NE(shown.find("Performing search"), std::string::npos) << shown;
        // The raw output still contains the progress text, so the check is made on what remains
        // visible after the erasing.
        std::vector<std::string> lines = screenLines(shown);
        // The newline after the totals opens an empty line, which does not count.
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        ASSERT_EQ(lines.size(), 1u) << shown;
        EXPECT_EQ(lines[0].rfind("Total dirs: ", 0), 0u) << lines[0];
    }
}

// The walk tells the line how many entries it has read; the line shows the
// count as soon as there is one, however quick the walk.
TEST_F(ListRun, ProgressLineCarriesTheEntriesRead) {
    if (!haveScript())
        GTEST_SKIP() << "no script(1)";
    const std::string shown = onTerminal("xterm", tree.path());
    ASSERT_NE(shown.find("Total dirs: "), std::string::npos) << shown;
    // The tree holds 5 entries, 9 with the dot names of its two folders.
    const std::string caption = "Performing search, please wait... ";
    int counted = 0;
    // The line is redrawn in place, so the caption can occur many times. Each occurrence is looked
    // at.
    for (size_t at = shown.find(caption); at != std::string::npos;
         at = shown.find(caption, at + 1)) {
        size_t end = at + caption.size();
        // Collects the number without its grouping commas: "1,234" would give 1234.
        std::string digits;
        for (; end < shown.size() && (std::isdigit(uint8_t(shown[end])) || shown[end] == ',');
             ++end)
            if (shown[end] != ',')
                digits += shown[end];
        // An empty string must not reach stoull, which would throw.
        if (digits.empty() || shown.compare(end, 7, " read  ") != 0)
            continue; // drawn before the first count
        EXPECT_LE(std::stoull(digits), 9u) << shown;
        // Adds one for each drawing with a count above zero; at least one such drawing is required
        // at the end.
        counted += std::stoull(digits) > 0;
    }
    EXPECT_GT(counted, 0) << "no line with a count of entries read: " << shown;
}

TEST_F(ListRun, InterruptStopsTheWalkAndKeepsWholeLines) {
    // Ten thousand files make the walk long enough for the signal to arrive while it is still
    // going on.
    for (int d = 0; d < 50; ++d) {
        test::makeDir(tree / ("many" + std::to_string(d)));
        for (int f = 0; f < 200; ++f)
            test::writeFile(tree / ("many" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
    Launch launch;
    launch.onStarted = [](pid_t pid) {
        // Waits for the handler first, since an earlier signal would end the tool before it could
        // tidy up its output.
        waitForInterruptHandler(pid);
        ::kill(pid, SIGINT);
    };
    ToolRun r = runTool({tree.path()}, launch);
    EXPECT_EQ(r.status, 130);
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
    // Even an interrupted run writes the header, and the rows it had found follow as complete
    // lines.
    EXPECT_EQ(r.out.rfind("Path/Names", 0), 0u);
}

} // namespace

namespace {

// Gets the words out of a PDF with pdftotext. -layout keeps them in their places on the page, so
// text from one table row is not scattered.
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
    // Covers the header and footer asked for, a file, the marker for a folder that was not walked,
    // and the title of a column that stays on.
    for (std::string expected :
         {"Contents of " + tree.path() + "/", std::string("Page 1 of 1"), std::string("a, b.txt"),
          "--> " + tree.path() + "/sub", std::string("Last Access")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Created"), std::string::npos) << "a hidden column is printed";

    // The PDF path reports a failed write in the same form and with the same status as -o does.
    ToolRun bad = runTool({"-q", "--pdf", "/nonexistent-folder/l.pdf", tree.path()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "pellex-list: cannot write '/nonexistent-folder/l.pdf': No such file or "
                       "directory\n");
}

} // namespace
