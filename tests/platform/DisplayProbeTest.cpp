// SPDX-License-Identifier: MIT
#include "platform/DisplayProbe.h"

#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using pellex::canOpenDisplay;
using pellex::DisplayRequest;
using pellex::displayRequestFor;
namespace t = pellex::test;

// Checks whether a usable display is found, against real endpoints: a listening Unix socket for
// Wayland, an Xvfb process for X, and names nobody serves. displayRequestFor turns an option and
// the environment into a list of platforms and an X display, and canOpenDisplay tries that list.
// Tests that probe first clear the inherited variables and then set their own in narrower scopes,
// so the order of declarations matters.
extern char** environ;

namespace {

// Nothing inherited from the shell that runs the tests.
struct NoDisplayEnvironment {
    t::ScopedEnv display{"DISPLAY", nullptr};
    t::ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
    t::ScopedEnv waylandSocket{"WAYLAND_SOCKET", nullptr};
    t::ScopedEnv platform{"QT_QPA_PLATFORM", nullptr};
    t::ScopedEnv session{"XDG_SESSION_TYPE", nullptr};
};

// A private X server on a free display, for as long as the object lives.
class XServer {
public:
    // Starts the server with a pipe for its answer and blocks until the display number arrives. If
    // anything fails, display() stays empty, which the test has to check.
    XServer() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // The copy made by dup2 survives the exec, while both original pipe ends close. If the
        // write end is already 3, the server is told to use 4.
        const int childFd = fds[1] == 3 ? 4 : 3; // dup2 onto itself would keep close-on-exec
        const std::string fdText = std::to_string(childFd);
        // No reset when a probe's connection closes: the next probe would find none.
        std::vector<std::string> args = {"Xvfb",       "-displayfd", fdText, "-screen", "0",
                                         "320x240x24", "-nolisten",  "tcp",  "-noreset"};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The server gets the environment of the test. After a failed spawn pid_ is -1, which
        // keeps the read loop and the destructor from using it.
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // The parent also gives up its write end before reading. With that end open, a server that
        // died would not produce an end of file, and the loop would wait for its timeout.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        // Waits up to 20 seconds for each byte and stops at the newline, at end of file or on an
        // error. An answer of "99\n" becomes ":99".
        while (pid_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~XServer() {
        // The check matters because kill with -1 would signal all processes the user may signal.
        // Waiting after the signal reaps the child, so no zombie stays behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would end the same process a second time.
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A socket that accepts connections, where a Wayland compositor keeps its own.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds; the zeroed address then supplies the
        // terminator.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Binding creates the socket file. Nothing here calls accept, as the kernel completes a
        // connection once the socket listens and has room in its queue.
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }
    // Closes the descriptor but leaves the file in place, which the test for a departed compositor
    // relies on.
    ~ListeningSocket() { ::close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

private:
    int fd_ = -1;
};

TEST(DisplayProbe, PlatformsComeFromTheOptionTheEnvironmentOrTheSession) {
    // The option wins over QT_QPA_PLATFORM, which wins over the session type. A list is split at
    // semicolons and loses what follows a colon, so "wayland-egl;xcb:nograb" gives "wayland-egl"
    // and "xcb".
    const struct {
        const char* option;
        const char* qtPlatform;
        const char* session;
        std::vector<std::string> platforms;
    } cases[] = {
        {"", nullptr, nullptr, {"xcb"}},
        {"", nullptr, "x11", {"xcb"}},
        {"", nullptr, "wayland", {"wayland", "xcb"}},
        {"", "offscreen", "wayland", {"offscreen"}},
        {"", "wayland-egl;xcb:nograb", nullptr, {"wayland-egl", "xcb"}},
        {"", "vnc:size=800x600", nullptr, {"vnc"}},
        {"minimal", "xcb", "wayland", {"minimal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "|" + (c.qtPlatform ? c.qtPlatform : "-") + "|" +
                     (c.session ? c.session : "-"));
        // Both variables are set for each case, null included, so that values from the shell
        // cannot decide the result.
        t::ScopedEnv platform("QT_QPA_PLATFORM", c.qtPlatform);
        t::ScopedEnv session("XDG_SESSION_TYPE", c.session);
        EXPECT_EQ(displayRequestFor(c.option, "").platforms, c.platforms);
    }
    EXPECT_EQ(displayRequestFor("", ":7").xDisplay, ":7");
}

TEST(DisplayProbe, NoServerMeansNoDisplay) {
    NoDisplayEnvironment none;
    t::TempDir runtime;
    // An ordinary file at the expected path: its existence alone must not count as a compositor.
    t::writeFile(runtime / "not-a-socket", "");
    t::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    EXPECT_FALSE(canOpenDisplay({{"xcb"}, ""}));
    EXPECT_FALSE(canOpenDisplay({{"wayland", "xcb"}, ""})); // no wayland-0 either
    {
        t::ScopedEnv display("DISPLAY", ":4711"); // no server there
        EXPECT_FALSE(canOpenDisplay({{"xcb"}, ""}));
    }
    EXPECT_FALSE(canOpenDisplay({{"xcb"}, ":4711"}));
    {
        t::ScopedEnv wayland("WAYLAND_DISPLAY", "not-a-socket");
        EXPECT_FALSE(canOpenDisplay({{"wayland"}, ""}));
    }
    {
        // A compositor that has gone leaves its socket file behind.
        { ListeningSocket gone(runtime / "wayland-1"); }
        // The socket was closed at the end of the inner block, so the file is there but a
        // connection is refused.
        t::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
        EXPECT_FALSE(canOpenDisplay({{"wayland"}, ""}));
    }
    // A plain socket name is looked up under the runtime directory, so without one there is
    // nowhere to look.
    t::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    t::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(canOpenDisplay({{"wayland"}, ""}));
}

TEST(DisplayProbe, PlatformsThatDrawWithoutADisplayAlwaysStart) {
    NoDisplayEnvironment none;
    // No server is running for any of these, and the environment names none.
    for (const char* platform : {"offscreen", "minimal", "vnc", "linuxfb"})
        EXPECT_TRUE(canOpenDisplay({{platform}, ""})) << platform;
    // A later platform of the list is tried when the first cannot start.
    EXPECT_TRUE(canOpenDisplay({{"xcb", "offscreen"}, ""}));
}

TEST(DisplayProbe, AListeningCompositorIsADisplay) {
    NoDisplayEnvironment none;
    t::TempDir runtime;
    // Declared after the directory, so the socket is closed before the directory object is
    // destroyed.
    ListeningSocket compositor(runtime / "wayland-5");
    t::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    {
        t::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-5");
        EXPECT_TRUE(canOpenDisplay({{"wayland"}, ""}));
        // One reachable platform in the list is enough, although xcb has no server here.
        EXPECT_TRUE(canOpenDisplay({{"wayland", "xcb"}, ""}));
        EXPECT_FALSE(canOpenDisplay({{"xcb"}, ""})); // the X side has no server
    }
    // With a full path the name must be used as it is; put behind the runtime directory, it would
    // lead nowhere.
    t::ScopedEnv absolute("WAYLAND_DISPLAY", (runtime / "wayland-5").c_str());
    EXPECT_TRUE(canOpenDisplay({{"wayland"}, ""}));
}

TEST(DisplayProbe, ARunningXServerIsADisplay) {
    NoDisplayEnvironment none;
    XServer server;
    // Stops here if there is no server, because an empty display name would make the probes below
    // turn to the environment.
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start (package xvfb)";
    // DISPLAY is still unset at this point, so the display given in the request must be the one
    // that is used.
    EXPECT_TRUE(canOpenDisplay({{"xcb"}, server.display()})); // as -display gives it
    t::ScopedEnv display("DISPLAY", server.display().c_str());
    EXPECT_TRUE(canOpenDisplay({{"xcb"}, ""}));
    // With no option, platform or session set, the request falls back to xcb and takes the server
    // from DISPLAY.
    EXPECT_TRUE(canOpenDisplay(displayRequestFor("", "")));
}

} // namespace
