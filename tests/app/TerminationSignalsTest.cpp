// SPDX-License-Identifier: MIT
// The built pellex, ended by the session's SIGTERM or SIGHUP, goes through its
// normal close path and stores its settings.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pellex {
namespace {

using namespace std::chrono_literals;

// Whether the process has a handler for the signal (its SigCgt mask in /proc).
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Waits up to timeout for the child to end; its wait status, or -1.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    for (auto end = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
    }
    return -1;
}

TEST(TerminationSignals, SessionSignalClosesTheWindowWhichStoresItsSettings) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        test::TempDir config;
        const test::StartedProgram started =
            test::startBuiltProgram("pellex",
                                    {"QT_QPA_PLATFORM=offscreen",
                                     "XDG_CONFIG_HOME=" + config.path(), "HOME=" + config.path()},
                                    false);
        const pid_t pid = started.pid;
        ASSERT_NE(pid, -1) << started.path;

        // Until the handler is there, the signal would simply end the program.
        bool ready = false;
        for (int i = 0; i < 500 && !(ready = Catches(pid, signal)); ++i)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(ready);
        ::kill(pid, signal);
        int status = WaitFor(pid, 20s);
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "pellex did not end";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        const std::string stored = test::readFile(config / "Trelm/Pellex.reg");
        EXPECT_NE(stored.find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                              "\"Top\"=dword:0000007c\n"),
                  std::string::npos)
            << stored;
        EXPECT_NE(stored.find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]"),
                  std::string::npos);
    }
}

// A second session signal ends the program at once, as the signal's default
// does, even while its event loop is stuck where the first one waits unread.
TEST(TerminationSignals, SecondSignalEndsAProgramWhoseEventLoopIsStuck) {
    const std::pair<int, int> cases[] = {{SIGTERM, SIGTERM}, {SIGHUP, SIGHUP}, {SIGHUP, SIGTERM}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::string(strsignal(first)) + ", then " + strsignal(second));
        const test::StartedProgram started =
            test::startBuiltProgram("pellex_stuck_loop", {"QT_QPA_PLATFORM=offscreen"}, true);
        const pid_t pid = started.pid;
        ASSERT_NE(pid, -1) << started.path;
        const std::string said = test::readUntilEnd(started.out, 6);
        ::close(started.out);
        const auto end = [pid](const char* why) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return why;
        };
        ASSERT_EQ(said, "stuck\n") << end("the helper did not get stuck");

        ::kill(pid, first);
        // The first signal waits for the event loop, which never comes back to it.
        ASSERT_EQ(WaitFor(pid, 300ms), -1) << "the first signal ended it";
        ::kill(pid, second);
        const int status = WaitFor(pid, 20s);
        ASSERT_NE(status, -1) << end("a second signal did not end it");
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), second);
    }
}

} // namespace
} // namespace pellex
