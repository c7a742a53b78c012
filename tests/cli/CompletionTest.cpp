// SPDX-License-Identifier: MIT
// The generated shell completions: complete, loadable, and answering as a
// user at the shell would see.
#include "TestSupport.h"
#include "cli/ListOptions.h"
#include "cli/ToolRun.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(complete("--format \"\"", 2), "csv txt json sha256sum\n");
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
