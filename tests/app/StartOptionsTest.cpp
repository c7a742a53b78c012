// SPDX-License-Identifier: MIT
#include "app/StartOptions.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using pellex::parseStartOptions;
using pellex::StartOptions;
using Action = pellex::StartOptions::Action;
namespace t = pellex::test;

namespace {

// Checks how pellex handles its start arguments, both in-process and end to end. The first test
// feeds argument tables straight to parseStartOptions and compares the fields it returns. The
// others go through runPellex, which spawns the built program with a controlled environment, sends
// its two output streams to files, waits for it to end and hands back status and text in a
// ProgramRun. Those runs get no usable display, so they cover the start paths that must end
// without a window.
struct ProgramRun {
    int status = -1; // exit status, or 128 + signal
    bool signalled = false;
    std::string out, err;
};

// Runs the built pellex with exactly the given environment.
ProgramRun runPellex(const std::vector<std::string>& args, std::vector<std::string> env) {
    char self[4096];
    // readlink writes no terminating null, so the string is built from the returned length; a
    // failure (-1) gives an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program(self, size_t(n > 0 ? n : 0));
    // The program is looked for beside the running test binary: /b/tests becomes /b/pellex.
    program = program.substr(0, program.rfind('/')) + "/pellex";
    t::TempDir io;
    t::TempSettings settings;
    env.push_back("XDG_CONFIG_HOME=" + settings.dir().path());
    env.push_back("PATH=/usr/bin:/bin");
    const std::string outFile = io / "out", errFile = io / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: the child can write any amount while the parent sits in waitpid,
    // where a full pipe would block both.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // These hold pointers into the strings of all and env, so both vectors must be complete by
    // now; a later push_back could move the strings and leave the pointers dangling.
    std::vector<char*> argv, envp;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    ProgramRun run;
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno. On failure the caller gets the
    // default status -1, which no expectation here matches.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.signalled = WIFSIGNALED(st);
    // A child ended by SIGABRT (6) gives 134; signalled tells that apart from a plain exit with
    // 134.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    run.out = t::readFile(outFile);
    run.err = t::readFile(errFile);
    return run;
}

TEST(StartOptions, ReadsTheDirectoryAndPassesQtOptionsOver) {
    const struct {
        std::vector<const char*> args;
        Action action;
        std::string directory, platform, display;
    } cases[] = {
        {{}, Action::StartWindow, "", "", ""},
        {{"/srv/share"}, Action::StartWindow, "/srv/share", "", ""},
        {{"-platform", "offscreen", "docs"}, Action::StartWindow, "docs", "offscreen", ""},
        {{"--display", ":3", "-style=fusion", "-reverse", "x"}, Action::StartWindow, "x", "", ":3"},
        {{"-style", "fusion", "--", "-h"}, Action::StartWindow, "-h", "", ""},
        {{"-"}, Action::StartWindow, "-", "", ""},
        {{"docs", "--help"}, Action::ShowHelp, "", "", ""},
        {{"-h"}, Action::ShowHelp, "", "", ""},
        {{"--version", "a", "b"}, Action::ShowVersion, "", "", ""},
        {{"-v"}, Action::ShowVersion, "", "", ""},
        {{"a", "b"}, Action::RefuseUsage, "", "", ""},
        {{"--sub-dirs", "a"}, Action::RefuseUsage, "", "", ""},
        {{"-platform=offscreen"}, Action::RefuseUsage, "", "", ""}, // Qt reads no such form
        {{"-platform"}, Action::RefuseUsage, "", "", ""},
    };
    for (const auto& c : cases) {
        // The parser expects the program name first, so the row without arguments is passed as a
        // count of 1.
        std::vector<const char*> argv{"pellex"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string joined;
        for (const char* a : c.args)
            joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        const StartOptions options = parseStartOptions(int(argv.size()), argv.data());
        EXPECT_EQ(options.action, c.action);
        if (c.action == Action::RefuseUsage) {
            EXPECT_FALSE(options.error.empty());
            continue;
        }
        // Help and version rows leave the other fields unchecked, even where a directory was also
        // given, as in "docs --help".
        if (c.action != Action::StartWindow)
            continue;
        EXPECT_EQ(options.directory, c.directory);
        EXPECT_EQ(options.platform, c.platform);
        EXPECT_EQ(options.display, c.display);
    }
}

TEST(StartOptions, WithoutADisplayPellexSaysSoInOneLine) {
    const std::string line = "pellex: no display found (DISPLAY and WAYLAND_DISPLAY are unset or "
                             "unusable); pellex-list writes the same listing without one\n";
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{},
          {"DISPLAY=:4711"},
          {"QT_QPA_PLATFORM=xcb"},
          {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=gone", "XDG_RUNTIME_DIR=/nonexistent"}}) {
        // front() on an empty vector is undefined, hence the separate label for the first case.
        SCOPED_TRACE(env.empty() ? "empty environment" : env.front());
        const ProgramRun run = runPellex({}, env);
        EXPECT_FALSE(run.signalled) << "status " << run.status;
        EXPECT_EQ(run.status, 1);
        // Compared whole, so an extra message from Qt on standard error would fail the test too.
        EXPECT_EQ(run.err, line);
        EXPECT_EQ(run.out, "");
    }
}

TEST(StartOptions, HelpVersionAndRefusalsNeedNoDisplay) {
    const ProgramRun version = runPellex({"--version"}, {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pellex " PELLEX_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = runPellex({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, pellex::startHelpText());
    EXPECT_NE(help.out.find("Usage: pellex [OPTION] [DIRECTORY]\n"), std::string::npos);
    EXPECT_NE(help.out.find("pellex-list"), std::string::npos);

    t::TempDir dir;
    t::writeFile(dir / "file", "x");
    // Status 2 goes with wrong usage, 1 with a directory that cannot be listed.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } refusals[] = {
        {{"--bogus"}, 2, "pellex: unknown option '--bogus'\n"},
        {{"a", "b"}, 2, "pellex: only one DIRECTORY can be listed\n"},
        {{dir / "missing"}, 1, "pellex: cannot list " + (dir / "missing") + ": No such file"},
        {{dir / "file"}, 1, "pellex: cannot list " + (dir / "file") + ": Not a directory\n"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.args.front());
        // LANG=C keeps the system's error texts in English, as the table spells them.
        const ProgramRun run = runPellex(r.args, {"LANG=C"});
        EXPECT_EQ(run.status, r.status);
        // Only the start is compared: entries ending in a newline fix the whole first line, while
        // "No such file" leaves the rest of its line open.
        EXPECT_EQ(run.err.substr(0, r.err.size()), r.err);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
