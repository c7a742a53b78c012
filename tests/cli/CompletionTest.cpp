// SPDX-License-Identifier: MIT
// The generated shell completions: complete, loadable, and answering as a
// user at the shell would see.
#include "TestSupport.h"
#include "cli/ListOptions.h"
#include "cli/ToolRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellex;

namespace {

std::string completionFile(const std::string& shell) {
    const std::string bin = test::toolPath();
    return bin.substr(0, bin.rfind("/bin/")) + "/completion/pellex-list." + shell;
}

std::string run(const std::string& command) {
    test::TempDir io;
    const std::string cmd = command + " >'" + (io / "out") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return (status == 0 ? "" : "failed: ") + test::readFile(io / "out");
}

TEST(Completion, EveryOptionIsInEveryShellsScript) {
    for (const char* shell : {"bash", "zsh", "fish"}) {
        const std::string script = test::readFile(completionFile(shell));
        ASSERT_FALSE(script.empty()) << shell;
        for (const OptionSpec& o : listOptionTable()) {
            const std::string name =
                shell == std::string("fish") ? "-l " + o.longName + " " : "--" + o.longName;
            EXPECT_NE(script.find(name), std::string::npos) << shell << ": " << o.longName;
        }
    }
}

TEST(Completion, BashCompletesOptionsValuesAndDirectories) {
    test::TempDir dir;
    test::makeDir(dir / "folder");
    test::writeFile(dir / "file", "");
    const std::string script = completionFile("bash");
    auto complete = [&](const std::string& words, int index) {
        return run("cd '" + dir.path() + "' && bash -c 'source \"" + script +
                   "\" && COMP_WORDS=(pellex-list " + words + ") && COMP_CWORD=" +
                   std::to_string(index) + " && _pellex_list && echo \"${COMPREPLY[*]}\"'");
    };
    EXPECT_EQ(run("bash -c 'source \"" + script + "\" && complete -p pellex-list'"),
              "complete -F _pellex_list pellex-list\n");
    EXPECT_EQ(complete("--form", 1), "--format\n");
    EXPECT_EQ(complete("--format \"\"", 2), "csv txt json sha256sum markdown html\n");
    EXPECT_EQ(complete("--header = page", 3), "page page-of\n");
    EXPECT_EQ(complete("--no-hid", 1), "--no-hidden-files\n");
    EXPECT_EQ(complete("-o f", 2), "file folder\n");
    EXPECT_EQ(complete("f", 1), "folder\n");
    // Names with spaces come whole, one reply each (in the order bash sorts them in).
    test::makeDir(dir / "my dir");
    test::makeDir(dir / "my docs");
    test::writeFile(dir / "my file", "");
    const auto replies = [&](const std::string& words, int index) {
        return run("cd '" + dir.path() + "' && bash -c 'source \"" + script +
                   "\" && COMP_WORDS=(pellex-list " + words +
                   ") && COMP_CWORD=" + std::to_string(index) +
                   " && _pellex_list && printf \"[%s]\\n\" \"${COMPREPLY[@]}\" | sort'");
    };
    EXPECT_EQ(replies("my", 1), "[my dir]\n[my docs]\n");
    EXPECT_EQ(replies("-o my", 2), "[my dir]\n[my docs]\n[my file]\n");
}

// An interactive bash on a terminal of its own, driven by keystrokes, as a
// user at the shell is: what readline inserts and lists is what the user sees.
class BashOnTerminal {
public:
    explicit BashOnTerminal(const std::string& home) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const std::string terminal = ::ptsname(master_);
        const winsize size{24, 100, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
        const std::string homeVariable = "HOME=" + home;
        const char* const environment[] = {homeVariable.c_str(), "TERM=dumb",
                                           "INPUTRC=/dev/null",  "PATH=/usr/bin:/bin",
                                           "LC_ALL=C.UTF-8",     nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int slave = ::open(terminal.c_str(), O_RDWR);
            ::ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd)
                ::dup2(slave, fd);
            ::execle("/bin/bash", "bash", "--norc", "--noprofile", "-i", nullptr, environment);
            ::_exit(127);
        }
    }
    ~BashOnTerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }
    bool started() const { return pid_ > 0; }
    void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
    // What the terminal shows from now until text appears (or the shell goes
    // quiet for long: then the test fails on what came).
    std::string readUntil(const std::string& text) {
        std::string seen;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            seen.append(buffer, size_t(got));
        }
        return seen;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

TEST(Completion, BashOnATerminalOffersAndInsertsNamesWhole) {
    test::TempDir dir;
    for (const char* name : {"my dir", "my docs", "it's \"q\"", "tab\tname"})
        test::makeDir(dir / name);
    BashOnTerminal bash(dir.path());
    ASSERT_TRUE(bash.started());
    // The prompt is spelled apart so the echo of this line is not taken for it.
    bash.type("source '" + completionFile("bash") + "'; cd '" + dir.path() +
              "'; pellex-list() { printf '<%s>\\n' \"$@\"; }; PS1='RE''ADY> '\n");
    bash.readUntil("READY> ");

    // Two names that share "my d": that much is put on the line, then both are
    // offered, each whole.
    bash.type("pellex-list my\t");
    EXPECT_NE(bash.readUntil("\\ d").find("\\ d"), std::string::npos); // after the bell
    bash.type("\t\t");
    const std::string listed = bash.readUntil("READY> ");
    EXPECT_NE(listed.find("my dir/"), std::string::npos) << listed;
    EXPECT_NE(listed.find("my docs/"), std::string::npos) << listed;
    bash.type("\x15"); // Ctrl+U: the line is dropped
    // One match, put on the line quoted so the command gets the name as it is.
    const struct {
        const char* typed;
        const char* argument;
    } cases[] = {{"it", "<it's \"q\"/>"}, {"tab", "<tab\tname/>"}, {"my\\ do", "<my docs/>"}};
    for (const auto& c : cases) {
        bash.type(std::string("pellex-list ") + c.typed + "\t\n");
        const std::string ran = bash.readUntil(c.argument + std::string("\r"));
        EXPECT_NE(ran.find(std::string("\n") + c.argument + "\r"), std::string::npos)
            << c.typed << ": " << ran;
    }
}

TEST(Completion, ZshAndFishReadTheirScripts) {
    int tried = 0;
    for (const char* shell : {"zsh", "fish"}) {
        if (std::system((std::string("command -v ") + shell + " >/dev/null 2>&1").c_str()) != 0)
            continue;
        ++tried;
        EXPECT_EQ(run(std::string(shell) + " -n '" + completionFile(shell) + "'"), "") << shell;
    }
    if (tried == 0)
        GTEST_SKIP() << "neither zsh nor fish is installed";
}

} // namespace
