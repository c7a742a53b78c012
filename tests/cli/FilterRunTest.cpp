// SPDX-License-Identifier: MIT
// pellex-list --filter as scripts run it: an expression it cannot read lists
// nothing and says where and why; what the filter compares is read from the
// disk whatever the columns show; only the files listed are read for checksums.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pellex::test {
namespace {

const char* const kTry = "Try 'pellex-list --help' for more information.\n";

TEST(FilterRun, AnExpressionItCannotReadListsNothingAndSaysWhereAndWhy) {
    TempDir tree;
    writeFile(tree / "a.txt", "a");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--filter", "*.txt size>10X"},
         "--filter: column 12: \"10X\" is not a size (use a number with k, M, G or T)"},
        {{"--filter=été written<2026-02-30"},
         "--filter: column 13: \"2026-02-30\" is not a date or an age (use YYYY-MM-DD, "
         "YYYY-MM-DDTHH:MM, or a number with d, h or m)"},
        {{"--filter", "\"my file"}, "--filter: column 1: the quote is not closed"},
        {{"--filter", "type:fdx"},
         "--filter: column 8: \"x\" is not a type (use f, d, l, p, s, c or b)"},
        {{"--filter", "size=1"},
         "--filter: column 1: \"size\" is followed by <, >, <= or >= and a value"},
        {{"--filter", "*.txt", "--filter", "*.pdf"},
         "'--filter' is given once: its terms all hold together"},
        {{"--compare", tree / "old.jsonl", "--filter", "*.txt"},
         "'--filter' does not go with '--compare'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = c.args;
        args.push_back(tree.path());
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("pellex-list: ") + c.error + "\n" + kTry);
    }
}

// The filter's facts come from the disk, not from the columns: a file system
// that gives a creation time only when asked for one gives it here with the
// Created column off, through each way the tree is read.
TEST(FilterRun, TimesTheFilterComparesAreReadWithTheirColumnsOff) {
    TempDir tree;
    writeFile(tree / "new.txt", "n");
    struct statx sx;
    if (::statx(AT_FDCWD, (tree / "new.txt").c_str(), 0, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "no creation times on this file system";
    for (const char* threads : {"1", "2", "8"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        Launch launch;
        launch.env = {std::string("PELLEX_WALK_THREADS=") + threads};
        const ToolRun r = runTool({"--format", "txt", "--no-creation-time", "--no-last-access",
                                   "--no-written-last", "--no-file-size-kb", "--no-file-size-byte",
                                   "--no-sub-totals", "--filter", "created<1h", tree.path()},
                                  launch);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\n" + tree.path() + "/new.txt\t"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "Total dirs: 1\\Total files: 1\\Listed files: 1\n");
    }
}

// A file the filter leaves out is not read for its checksum: one no one may
// read fails the run only when it is listed.
TEST(FilterRun, OnlyTheFilesListedAreReadForTheirChecksum) {
    TempDir tree;
    writeFile(tree / "a.txt", "a");
    writeFile(tree / "secret.bin", "s");
    ASSERT_EQ(::chmod((tree / "secret.bin").c_str(), 0), 0);
    Launch launch;
    launch.withoutCapabilities = true;
    const ToolRun listed =
        runTool({"-q", "--format", "sha256sum", "--filter", "*.txt", tree.path()}, launch);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out.substr(64), "  " + tree.path() + "/a.txt\n");
    const ToolRun all =
        runTool({"-q", "--format", "sha256sum", "--filter", "-*.txt", tree.path()}, launch);
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.err, "pellex-list: cannot read '" + tree.path() +
                           "/secret.bin': " + "Permission denied\n");
}

} // namespace
} // namespace pellex::test
