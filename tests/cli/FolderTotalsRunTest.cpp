// SPDX-License-Identifier: MIT
// pellex-list --folder-totals: each directory's total row against du and find
// on the same tree, through each of the three ways the tree is read; its text
// in csv and txt; and a snapshot with total rows compared as before.
#include "TestSupport.h"
#include "cli/ToolRun.h"
#include "inventory/JsonLine.h"
#include "inventory/SnapshotReader.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pellex::test {
namespace {

// PELLEX_WALK_THREADS: one thread, a reader thread ahead of the rows, a pool.
const char* const kSources[] = {"1", "2", "8"};

std::string shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string shellQuoted(const std::string& path) {
    return "'" + path + "'";
}

// A total as the test compares it: the newest write time as find's %T@ gives it,
// to the nanosecond ("" for no file).
struct Totals {
    uint64_t bytes = 0, files = 0, dirs = 0;
    std::string newest;
    bool operator==(const Totals&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Totals& t) {
    return out << t.bytes << " bytes, " << t.files << " files, " << t.dirs << " dirs, newest "
               << (t.newest.empty() ? "none" : t.newest);
}

// What find sees below dir: every entry that is not a directory counts as a
// file, as the listing lists links, pipes and devices too (find -type f would
// leave those out). limit: find's -maxdepth; prune: what --exclude leaves out.
Totals fromFind(const std::string& dir, const std::string& limit, const std::string& prune) {
    Totals t;
    const std::string find =
        "find " + shellQuoted(dir) + " -mindepth 1 " + limit + " " + prune + " ";
    for (const std::string& line : linesOf(shell(find + "! -type d -printf '%s %T@\\n'"))) {
        const size_t space = line.find(' ');
        t.bytes += std::stoull(line.substr(0, space));
        ++t.files;
        // %T@ has ten digits after the point, the last always 0.
        const std::string time = line.substr(space + 1, line.size() - space - 2);
        const auto seconds = [](const std::string& s) {
            return std::stoll(s.substr(0, s.find('.')));
        };
        if (t.newest.empty() || seconds(time) > seconds(t.newest) ||
            (seconds(time) == seconds(t.newest) && time > t.newest))
            t.newest = time;
    }
    t.dirs = linesOf(shell(find + "-type d -print")).size();
    return t;
}

// du's apparent size of dir, less the sizes of the directories themselves, which
// du counts and a listing does not; hard links counted each time, as listed.
uint64_t fromDu(const std::string& dir, const std::string& exclude, const std::string& prune) {
    const std::string excludeArg = exclude.empty() ? "" : "--exclude=" + shellQuoted(exclude) + " ";
    uint64_t total =
        std::stoull(shell("du -s -b -l --apparent-size " + excludeArg + shellQuoted(dir)));
    const std::string dirs = "find " + shellQuoted(dir) + " " + prune + " -type d -printf '%s\\n'";
    for (const std::string& line : linesOf(shell(dirs)))
        total -= std::stoull(line);
    return total;
}

// The total rows of a JSON listing by directory, and the order they came in.
std::map<std::string, Totals> totalsOf(const std::string& json,
                                       std::vector<std::string>* order = nullptr) {
    std::map<std::string, Totals> totals;
    JsonLine line;
    for (const std::string& text : linesOf(json)) {
        EXPECT_TRUE(line.parse(text)) << line.error() << ": " << text;
        const JsonValue& o = line.root();
        if (line.find(o, "type")->text != "total")
            continue;
        Totals t;
        const JsonValue* newest = line.find(o, "newest");
        EXPECT_TRUE(newest && jsonUnsigned(line.find(o, "bytes")->text, t.bytes) &&
                    jsonUnsigned(line.find(o, "files")->text, t.files) &&
                    jsonUnsigned(line.find(o, "dirs")->text, t.dirs))
            << text;
        if (newest && newest->type == JsonValue::Type::String) {
            struct timespec utc {};
            EXPECT_TRUE(parseIsoTime(newest->text, utc)) << text;
            char time[48];
            std::snprintf(time, sizeof time, "%lld.%09ld", (long long)utc.tv_sec, utc.tv_nsec);
            t.newest = time;
        }
        const std::string directory(line.find(o, "directory")->text);
        EXPECT_EQ(totals.count(directory), 0u) << "a second total of " << directory;
        totals[directory] = t;
        if (order)
            order->push_back(directory);
    }
    return totals;
}

// A tree three deep with empty folders, a hidden file, a link, a folder that
// --exclude keeps out, and write times a second apart.
class FolderTotalsRun : public ::testing::Test {
protected:
    void SetUp() override {
        root = tree / "t";
        for (const char* d : {"", "/empty", "/a", "/a/b", "/a/b/c", "/a/b/none", "/d", "/d/skip"})
            makeDir(root + d);
        const struct {
            const char* name;
            const char* content;
        } files[] = {{"/top.txt", "hello"},
                     {"/.hidden", "secret!"},
                     {"/a/one.o", "abc"},
                     {"/a/b/c/deep.txt", "x"},
                     {"/a/b/c/two.txt", "0123"},
                     {"/d/x.txt", "four"},
                     {"/d/skip/s.txt", "skipped files"}};
        int64_t when = 1700000000;
        for (const auto& f : files) {
            writeFile(root + f.name, f.content);
            setTimes(root + f.name, when, when);
            when += 86400;
        }
        EXPECT_EQ(::symlink("top.txt", (root + "/a/b/link").c_str()), 0);
    }

    // Every directory find keeps, as the listing's total rows name them.
    std::vector<std::string> directories(const std::string& limit, const std::string& prune) {
        std::vector<std::string> dirs;
        const std::string find =
            "find " + shellQuoted(root) + " " + limit + " " + prune + " -type d -print";
        for (const std::string& d : linesOf(shell(find)))
            dirs.push_back(d + "/");
        return dirs;
    }

    TempDir tree;
    std::string root;
};

TEST_F(FolderTotalsRun, EachTotalIsWhatDuAndFindSayOfItsFolder) {
    struct Case {
        std::vector<std::string> args;
        std::string prune, duExclude;
        int maxDepth; // -1: none
    };
    const Case cases[] = {
        {{}, "", "", -1},
        {{"--exclude", "skip"}, "-name skip -prune -o", "skip", -1},
        // Files sorted as they stream leave the totals where they were.
        {{"--sort", "size,reverse"}, "", "", -1},
        {{"--no-hidden-files"}, "-name '.*' -prune -o", ".*", -1},
        {{"--exclude", "c", "--exclude", "*.o"}, "-name c -prune -o -name '*.o' -prune -o", "", -1},
        // A directory at the limit is listed but not entered: it counts as a
        // folder of its parents and has no total of its own.
        {{"--max-depth", "2"}, "", "", 2},
        // One level: the start's files, and its sub-directories as folders.
        {{"--no-sub-dirs"}, "", "", 1},
        {{"--no-sub-dirs", "--exclude", "empty"}, "-name empty -prune -o", "", 1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label);
        // Totals for the directories the walk enters: above the depth limit.
        const std::string within =
            c.maxDepth < 0 ? "" : "-maxdepth " + std::to_string(c.maxDepth - 1);
        std::map<std::string, Totals> expected;
        for (const std::string& dir : directories(within, c.prune)) {
            const int depth = int(std::count(dir.begin() + long(root.size()), dir.end(), '/')) - 1;
            const std::string limit =
                c.maxDepth < 0 ? "" : "-maxdepth " + std::to_string(c.maxDepth - depth);
            expected[dir] = fromFind(dir, limit, c.prune);
            if (c.maxDepth < 0 && c.prune.find("-o -name") == std::string::npos) {
                EXPECT_EQ(fromDu(dir, c.duExclude, c.prune), expected[dir].bytes) << dir;
            }
        }
        ASSERT_GT(expected.size(), 0u);
        for (const char* source : kSources) {
            SCOPED_TRACE(std::string("threads ") + source);
            std::vector<std::string> args = {"-q", "--format", "json", "--folder-totals"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.push_back(root);
            Launch launch;
            launch.env = {std::string("PELLEX_WALK_THREADS=") + source};
            const ToolRun r = runTool(args, launch);
            EXPECT_EQ(r.status, 0) << r.err;
            std::vector<std::string> order;
            EXPECT_EQ(totalsOf(r.out, &order), expected);
            // Innermost first: a folder's total after those of every folder in it.
            for (size_t i = 0; i < order.size(); ++i)
                for (size_t k = i + 1; k < order.size(); ++k)
                    EXPECT_FALSE(order[k].starts_with(order[i]))
                        << order[i] << " before " << order[k];
        }
    }
}

// A folder that cannot be listed counts as a folder of its parents, as find
// finds it, and has no total of its own: nothing below it is known.
TEST_F(FolderTotalsRun, UnlistableFolderCountsButHasNoTotal) {
    makeDir(root + "/a/locked");
    writeFile(root + "/a/locked/inside", "unseen");
    ASSERT_EQ(::chmod((root + "/a/locked").c_str(), 0), 0);
    for (const char* source : kSources) {
        SCOPED_TRACE(std::string("threads ") + source);
        Launch launch;
        launch.env = {std::string("PELLEX_WALK_THREADS=") + source};
        launch.withoutCapabilities = true;
        const ToolRun r = runTool({"-q", "--format", "json", "--folder-totals", root}, launch);
        ASSERT_EQ(r.status, 1) << "the fixture must be unlistable: " << r.err;
        const auto totals = totalsOf(r.out);
        EXPECT_EQ(totals.count(root + "/a/locked/"), 0u);
        ASSERT_EQ(totals.count(root + "/a/"), 1u);
        EXPECT_EQ(totals.at(root + "/a/").dirs, 4u); // b, b/c, b/none and locked
        EXPECT_EQ(totals.at(root + "/a/").files, 4u);
    }
    ::chmod((root + "/a/locked").c_str(), 0700);
}

// The row in csv and txt: laid out as a sub-total, the newest write time in the
// written column in the listing's time format, nothing in a checksum list.
TEST_F(FolderTotalsRun, TextLinesCarryTheSameNumbers) {
    const std::string d = root + "/d/";
    // d/x.txt was written at 1700000000 + 5 days, d/skip/s.txt a day later.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--format", "csv"},
         "\"Folder Total = 17 Bytes in 2 files, 1 folders\", , , 22:13:20 Mon 20 Nov 2023, , , "},
        {{"--format", "txt"},
         "Folder Total = 17 Bytes in 2 files, 1 folders\t\t\t22:13:20 Mon 20 Nov 2023\t\t\t"},
        {{"--format", "txt", "--no-written-last", "--no-sub-totals", "--no-file-size-kb"},
         "Folder Total = 17 Bytes in 2 files, 1 folders\t\t\t\t"},
        {{"--format", "csv", "--time-style", "iso", "--no-creation-time"},
         "\"Folder Total = 17 Bytes in 2 files, 1 folders\", , "
         "2023-11-20T22:13:20.000000000+00:00, "
         ", , "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"-q", "--folder-totals"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(d);
        Launch utc;
        utc.env = {"TZ=UTC"};
        const ToolRun r = runTool(args, utc);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = linesOf(r.out);
        for (std::string& line : lines)
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        // The sub-folder's total, then the start's, last.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_NE(lines[lines.size() - 2].find("Folder Total = 13 Bytes in 1 files, 0 folders"),
                  std::string::npos)
            << lines[lines.size() - 2];
        // Without the option the same listing has no total rows, and is otherwise the same.
        args.erase(args.begin() + 1);
        std::vector<std::string> without = linesOf(runTool(args, utc).out);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) {
                                       return l.find("Folder Total = ") != std::string::npos;
                                   }),
                    lines.end());
        for (std::string& line : without)
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        EXPECT_EQ(lines, without);
    }
    // A checksum list has no line of its own for a total.
    const ToolRun with = runTool({"-q", "--folder-totals", "--format", "sha256sum", root});
    const ToolRun without = runTool({"-q", "--format", "sha256sum", root});
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(linesOf(with.out).size(), 7u);
}

// A snapshot with total rows reads back with its rows of files and folders
// only, and compares clean with the tree and with a snapshot without them.
TEST_F(FolderTotalsRun, SnapshotWithTotalsComparesAsBefore) {
    Launch here;
    here.cwd = tree.path();
    ASSERT_EQ(runTool({"-q", "--format", "json", "--folder-totals", "-o", "with.jsonl", "t"}, here)
                  .status,
              0);
    ASSERT_EQ(runTool({"-q", "--format", "json", "-o", "without.jsonl", "t"}, here).status, 0);
    const std::string with = readFile(tree / "with.jsonl");
    EXPECT_EQ(totalsOf(with).size(), 8u);

    // The same rows read back, totals passed over.
    std::vector<std::string> read[2];
    for (int i = 0; i < 2; ++i) {
        SnapshotReader reader;
        ASSERT_TRUE(reader.open(tree / (i == 0 ? "with.jsonl" : "without.jsonl")))
            << reader.error();
        InventoryRow row;
        while (reader.next(row))
            read[i].push_back(std::to_string(int(row.kind)) + " " + std::string(row.path));
        EXPECT_EQ(reader.error(), "");
    }
    EXPECT_EQ(read[0], read[1]);
    EXPECT_GT(read[0].size(), 10u);

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--compare", "with.jsonl"},
                                               {"--compare", "with.jsonl", "without.jsonl"},
                                               {"--compare", "without.jsonl", "with.jsonl"}}) {
        SCOPED_TRACE(args.back());
        const ToolRun r = runTool(args, here);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "0 added, 0 removed, 0 modified, 0 moved, 0 attributes only\n");
    }
    // Still a real comparison: a file added since is found.
    writeFile(root + "/a/b/new.txt", "new");
    const ToolRun changed = runTool({"--compare", "with.jsonl"}, here);
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.err, "1 added, 0 removed, 0 modified, 0 moved, 0 attributes only\n");
}

} // namespace
} // namespace pellex::test
