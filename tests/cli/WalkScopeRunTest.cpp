// SPDX-License-Identifier: MIT
// What pellex-list walks into: --max-depth against find's -maxdepth, --exclude
// and --exclude-from, and -x at a mount point, through each of the three ways
// the tree is read (one thread, a reader thread ahead, a pool).
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace pellex::test {
namespace {

// PELLEX_WALK_THREADS: one thread, a reader thread ahead of the rows, a pool.
const char* const kSources[] = {"1", "2", "8"};

// Sets just the reader choice and the capability switch, so output, working directory and limits
// keep the defaults of Launch.
Launch withSource(const char* threads, bool withoutCapabilities = false) {
    Launch l;
    l.env = {std::string("PELLEX_WALK_THREADS=") + threads};
    l.withoutCapabilities = withoutCapabilities;
    return l;
}

// The headings (without their final "/") and files of a JSON listing, and
// sub-directory lines of a one-level one marked "-> "; or those of one type.
std::set<std::string> listedPaths(const std::string& json, const std::string& only = {}) {
    // Static, so the pattern is compiled once for the many calls. It is anchored to the line
    // start, and the path ends at the first quote without any unescaping, which suits the plain
    // names of the fixture.
    static const std::regex row(R"re(^\{"type":"(directory|file|subdir)","path":"([^"]*)")re");
    std::set<std::string> paths;
    size_t from = 0;
    while (from < json.size()) {
        size_t end = json.find('\n', from);
        // A last line without a newline still counts.
        if (end == std::string::npos)
            end = json.size();
        const std::string line = json.substr(from, end - from);
        std::smatch m;
        // Rows of other types, such as sub-totals, do not match and are skipped.
        if (std::regex_search(line, m, row) && (only.empty() || m[1] == only)) {
            std::string path = m[2];
            // find prints directories without a final "/", so it is dropped here to let the two
            // sets compare equal. The size test keeps a path that is just "/".
            if (m[1] == "directory" && path.size() > 1 && path.back() == '/')
                path.pop_back();
            paths.insert(m[1] == "subdir" ? "-> " + path : path);
        }
        // After an unterminated last line this is size + 1, which ends the loop too.
        from = end + 1;
    }
    return paths;
}

// The command goes through the shell, so callers quote the paths in it. The result is a set
// because find and the tool need not agree on order. The exit status is not looked at, and a
// command that cannot start gives an empty set.
std::set<std::string> findOutput(const std::string& command) {
    std::set<std::string> paths;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return paths;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        // fgets keeps the newline, which is not part of the path.
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        paths.insert(s);
    }
    ::pclose(p);
    return paths;
}

// Paths under root, without it.
std::set<std::string> below(const std::string& root, const std::set<std::string>& paths) {
    // With root "/t", "/t/a/b" becomes "a/b". The root itself has no "/" after it, so it stays a
    // full path, on both sides of a comparison alike.
    std::set<std::string> out;
    for (const std::string& p : paths)
        out.insert(p.starts_with(root + "/") ? p.substr(root.size() + 1) : p);
    return out;
}

// A small tree with a file in every directory, so every directory the walk
// enters has a heading, as every one find prints.
class WalkScope : public ::testing::Test {
protected:
    void SetUp() override {
        // Parents come before their children in this list.
        for (const char* d : {"a", "a/b", "a/b/c", "d", "d/e"})
            makeDir(tree / d);
        // Each file holds the four bytes of "data"; the expected sub-totals are multiples of that.
        for (const char* f : {"top.txt", "a/one.o", "a/b/two.txt", "a/b/c/three.txt", "d/x.o",
                              "d/e/y.txt", "d/.hidden"})
            writeFile(tree / f, "data");
    }
    // A fixture object is made for each test, so what one test adds to the tree is not there for
    // the next.
    TempDir tree;
};

// Takes find's output as the expected set instead of a written list. For depth 1 that is the root,
// a, d and top.txt: directories at the limit are listed, their contents are not.
TEST_F(WalkScope, MaxDepthListsWhatFindDoes) {
    for (const char* depth : {"0", "1", "2"}) {
        const auto expected = findOutput("find '" + tree.path() + "' -maxdepth " + depth);
        // An empty set would mean that find did not run, not that the tree is empty.
        ASSERT_FALSE(expected.empty());
        for (const char* source : kSources) {
            SCOPED_TRACE(std::string("depth ") + depth + ", threads " + source);
            const ToolRun r = runTool({"-q", "--format", "json", "--max-depth", depth, tree.path()},
                                      withSource(source));
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(listedPaths(r.out), expected);
        }
    }
}

// A directory at the depth limit shows its heading without a sub-total, and
// counts as a directory; those entered keep their sub-totals.
TEST_F(WalkScope, HeadingsAndSubTotalsFollowWhatIsListed) {
    // Headings are compared as printed here, with their final "/", unlike in listedPaths.
    const std::string root = tree.path() + "/";
    // At depth 1 the root lists top.txt, so its sub-total is 4 bytes, and a/ and d/ are bare
    // headings: 3 directories, 1 file. At depth 2, a/ adds one.o (4 bytes) and d/ adds x.o and
    // .hidden (8 bytes), while a/b/ and d/e/ are bare: 5 directories, 4 files.
    const struct {
        const char* depth;
        std::set<std::string> subTotals, headings;
        const char* totals;
    } cases[] = {
        {"0", {}, {root}, "Total dirs: 1\\Total files: 0\n"},
        {"1", {root + " 4"}, {root, root + "a/", root + "d/"}, "Total dirs: 3\\Total files: 1\n"},
        {"2",
         {root + " 4", root + "a/ 4", root + "d/ 8"},
         {root, root + "a/", root + "a/b/", root + "d/", root + "d/e/"},
         "Total dirs: 5\\Total files: 4\n"},
    };
    static const std::regex heading(R"re(^\{"type":"directory","path":"([^"]*)")re");
    // Directory and bytes are joined with a space below, giving entries such as "<root>/d/ 8" to
    // match the table.
    static const std::regex subTotal(
        R"re(^\{"type":"subtotal","directory":"([^"]*)","bytes":(\d+))re");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("depth ") + c.depth);
        const ToolRun r = runTool({"--format", "json", "--max-depth", c.depth, tree.path()});
        EXPECT_EQ(r.status, 0);
        // Without -q the totals go to stderr, and they must be all that is there.
        EXPECT_EQ(r.err, c.totals);
        std::set<std::string> headings, subTotals;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, heading))
                headings.insert(m[1]);
            else if (std::regex_search(line, m, subTotal))
                subTotals.insert(std::string(m[1]) + " " + std::string(m[2]));
        }
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(subTotals, c.subTotals);
    }
}

// An excluded directory is never opened: one that cannot be is not reported.
TEST_F(WalkScope, ExcludedDirectoryIsNeverOpened) {
    makeDir(tree / "a/locked");
    writeFile(tree / "a/locked/secret", "s");
    // The mode is cleared after the file is written, since nobody without special rights could
    // create it afterwards. Root passes mode bits by its capabilities, which is why the runs below
    // drop them.
    ASSERT_EQ(::chmod((tree / "a/locked").c_str(), 0), 0);
    for (const char* source : kSources) {
        SCOPED_TRACE(std::string("threads ") + source);
        // First a run without any exclusion, to show that opening a/locked does fail and is
        // reported. Otherwise the silent runs below would prove nothing.
        const ToolRun open =
            runTool({"-q", "--format", "json", tree.path()}, withSource(source, true));
        ASSERT_EQ(open.status, 1) << "the fixture must be unlistable: " << open.err;
        EXPECT_NE(open.err.find("cannot list"), std::string::npos) << open.err;
        // By name, by a glob on the path from the root, and by depth: a/locked lies at depth 2, so
        // that limit lists it without going in.
        for (const std::vector<std::string>& how : {std::vector<std::string>{"--exclude", "locked"},
                                                    {"--exclude", "a/lock*"},
                                                    {"--max-depth", "2"}}) {
            SCOPED_TRACE(how[0] + " " + how[1]);
            std::vector<std::string> args = {"-q", "--format", "json"};
            args.insert(args.end(), how.begin(), how.end());
            args.push_back(tree.path());
            const ToolRun r = runTool(args, withSource(source, true));
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            const auto listed = below(tree.path(), listedPaths(r.out));
            // The depth limit still shows the heading; the two globs remove the directory
            // altogether.
            EXPECT_EQ(listed.count("a/locked"), how[0] == "--max-depth" ? 1u : 0u);
            EXPECT_EQ(listed.count("a/one.o"), 1u);
        }
    }
    ::chmod((tree / "a/locked").c_str(), 0700);
}

// The files listed, whatever the globs keep out: a directory's files go with it.
TEST_F(WalkScope, ExcludeByNameOrPath) {
    // A second directory named "a", one level down, tells a glob on a name from a glob on a path.
    makeDir(tree / "d/a");
    writeFile(tree / "d/a/one.o", "data");
    struct Case {
        std::vector<std::string> globs;
        std::set<std::string> left; // the files not listed
    };
    const std::vector<Case> cases = {
        {{"*.o"}, {"a/one.o", "d/x.o", "d/a/one.o"}},
        {{"a"}, {"a/one.o", "a/b/two.txt", "a/b/c/three.txt", "d/a/one.o"}},
        {{"/a"}, {"a/one.o", "a/b/two.txt", "a/b/c/three.txt"}},
        {{"a/*.o"}, {"a/one.o"}},
        {{"*/a/*"}, {"d/a/one.o"}},
        {{"a/b"}, {"a/b/two.txt", "a/b/c/three.txt"}},
        {{"*/b/c", "e"}, {"a/b/c/three.txt", "d/e/y.txt"}},
        {{"?/?", ".*"}, {"a/b/two.txt", "a/b/c/three.txt", "d/e/y.txt", "d/a/one.o", "d/.hidden"}},
        {{"[!t]*.txt"}, {"d/e/y.txt"}},
    };
    // find lists the files actually present, so expected below is that list less the ones the case
    // names.
    const auto all = below(tree.path(), findOutput("find '" + tree.path() + "' -not -type d"));
    for (const Case& c : cases) {
        std::set<std::string> expected;
        for (const std::string& p : all)
            if (!c.left.count(p))
                expected.insert(p);
        for (const char* source : kSources) {
            SCOPED_TRACE(c.globs[0] + ", threads " + source);
            std::vector<std::string> args = {"-q", "--format", "json"};
            // Each glob gets its own --exclude, so this also covers the option given more than
            // once.
            for (const std::string& g : c.globs)
                args.insert(args.end(), {"--exclude", g});
            args.push_back(tree.path());
            const ToolRun r = runTool(args, withSource(source));
            EXPECT_EQ(r.status, 0) << r.err;
            // Headings are left out of the comparison; a directory whose files are all excluded
            // may still have one.
            EXPECT_EQ(below(tree.path(), listedPaths(r.out, "file")), expected);
        }
    }
}

// With d and the .txt files excluded, the root keeps its heading and one sub-directory line, for
// a. The files inside a do not appear, as the listing stays on one level.
TEST_F(WalkScope, OneLevelLeavesOutExcludedEntries) {
    for (const char* source : {"1", "8"}) {
        SCOPED_TRACE(std::string("threads ") + source);
        const ToolRun r = runTool({"-q", "--format", "json", "--no-sub-dirs", "--exclude", "d",
                                   "--exclude", "*.txt", tree.path()},
                                  withSource(source));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(listedPaths(r.out), (std::set<std::string>{tree.path(), "-> " + (tree / "a")}));
    }
}

TEST_F(WalkScope, ExcludeFromTakesOneGlobALine) {
    writeFile(tree / "#keep", "k");
    // Covers a comment line, an empty line, a line starting with "#" that equals a real file name,
    // and a line ending in CR LF. The CR must not become part of the glob, or d/e would not match
    // and y.txt would be listed.
    writeFile(tree / "globs", "# build output\n*.o\n\n#keep\nd/e\r\n");
    const ToolRun r =
        runTool({"-q", "--format", "json", "--exclude-from", tree / "globs", tree.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto listed = below(tree.path(), listedPaths(r.out));
    // The three counts are added, so one leftover file is enough to fail.
    EXPECT_EQ(listed.count("a/one.o") + listed.count("d/x.o") + listed.count("d/e/y.txt"), 0u);
    EXPECT_EQ(listed.count("#keep"), 1u); // a comment, not a glob
    EXPECT_EQ(listed.count("top.txt"), 1u);

    // An unreadable glob file ends the run with status 2 before anything is listed.
    const ToolRun missing = runTool({"--exclude-from", tree / "none", tree.path()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("cannot read '" + (tree / "none") +
                               "' for '--exclude-from': No such file or directory"),
              std::string::npos)
        << missing.err;
}

// A file system mounted inside the tree: listed at its mount point, not entered.
TEST_F(WalkScope, OneFileSystemStopsAtMountPoints) {
    makeDir(tree / "mnt");
    // Mounting needs privileges that a normal user or a container often lacks, so the test is
    // skipped there. The files are written after the mount and so lie on the tmpfs, not in the
    // directory under it.
    if (::mount("pellex-test", (tree / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    makeDir(tree / "mnt/inner");
    writeFile(tree / "mnt/inner/file", "x");
    writeFile(tree / "mnt/file", "x");
    for (const char* source : kSources) {
        SCOPED_TRACE(std::string("threads ") + source);
        // Without the option the walk does enter the mount, which shows that the runs below stop
        // because of -x.
        const ToolRun all = runTool({"-q", "--format", "json", tree.path()}, withSource(source));
        EXPECT_EQ(below(tree.path(), listedPaths(all.out)).count("mnt/inner/file"), 1u);
        for (const char* option : {"-x", "--one-file-system"}) {
            const ToolRun r =
                runTool({"-q", "--format", "json", option, tree.path()}, withSource(source));
            EXPECT_EQ(r.status, 0) << r.err;
            // find's -xdev prints the mount point itself but nothing under it, the same rule as
            // expected of the tool.
            const auto expected =
                below(tree.path(), findOutput("find '" + tree.path() + "' -xdev"));
            auto listed = below(tree.path(), listedPaths(r.out));
            EXPECT_EQ(listed, expected);
            EXPECT_EQ(listed.count("mnt"), 1u);
            EXPECT_EQ(listed.count("mnt/file"), 0u);
        }
    }
    ::umount2((tree / "mnt").c_str(), MNT_DETACH);
}

} // namespace
} // namespace pellex::test
