// SPDX-License-Identifier: MIT
// pellex-list --sort: each directory's files in the order asked, the headings
// and sub-totals where they were, ties in walk order both ways.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pellex::test {
namespace {

// Base for the file times: the table in the test adds whole minutes to it, so the order depends on
// fixed differences and not on when the test runs.
constexpr int64_t kDay = 1797436287; // 16 December 2026

// The rows of a JSON listing in order: "dir/" for a heading, "total" for a
// sub-total, a file by its name alone.
std::vector<std::string> rowsOf(const std::string& json) {
    // Matches from the start of a line and takes the type word and the path. The path ends at the
    // first double quote, so names used here must contain none.
    static const std::regex row(R"re(^\{"type":"(\w+)","(?:path|directory)":"([^"]*)")re");
    std::vector<std::string> rows;
    std::istringstream in(json);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        // Lines of another shape give no row and are passed over.
        if (!std::regex_search(line, m, row))
            continue;
        // A heading's path ends in a slash, so the search for the previous one starts at size - 2:
        // "/t/top/" gives "top/". Types other than file and directory are kept as the type word
        // itself, "subtotal" in the rows expected below.
        const std::string path = m[2];
        if (m[1] == "file")
            rows.push_back(path.substr(path.rfind('/') + 1));
        else if (m[1] == "directory")
            rows.push_back(path.substr(path.rfind('/', path.size() - 2) + 1));
        else
            rows.push_back(m[1]);
    }
    return rows;
}

TEST(SortRun, EachDirectorysFilesInTheOrderAsked) {
    TempDir dir;
    // A fixed name below the temporary directory makes the first heading "top/" on every run.
    const std::string root = dir / "top";
    makeDir(root);
    makeDir(root + "/sub");
    struct File {
        const char* name;
        size_t size;
        int64_t written, accessed;
    };
    // "c.txt" and "a2.txt" tie on size and times.
    for (const File& f :
         {File{"b.txt", 300, 2, 9}, File{"A.txt", 100, 3, 7}, File{"c.txt", 200, 1, 8},
          File{"a2.txt", 200, 1, 8}, File{"sub/z", 5, 1, 1}, File{"sub/y", 9, 2, 2}}) {
        const std::string path = root + "/" + f.name;
        writeFile(path, std::string(f.size, 'x'));
        // Set after the write, which would itself move the times. The access time comes first:
        // b.txt is accessed at kDay + 540 and written at kDay + 120.
        setTimes(path, kDay + f.accessed * 60, kDay + f.written * 60);
    }
    Launch c;
    c.env = {"LC_ALL=C"};
    const ToolRun plain = runTool({"-q", "--format", "json", root}, c);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> walk = rowsOf(plain.out);
    // Puts two names in the order the unsorted listing has them. That order comes from the walk,
    // so it is measured and not assumed.
    const auto walkFirst = [&](const std::string& a, const std::string& b) {
        return std::find(walk.begin(), walk.end(), a) < std::find(walk.begin(), walk.end(), b)
                   ? std::vector<std::string>{a, b}
                   : std::vector<std::string>{b, a};
    };
    const std::vector<std::string> tie = walkFirst("a2.txt", "c.txt");
    // A directory's own files and sub-total come before the heading of its subdirectory, whatever
    // the sort.
    const auto rows = [](std::vector<std::string> top, std::vector<std::string> sub) {
        std::vector<std::string> all{"top/"};
        all.insert(all.end(), top.begin(), top.end());
        all.push_back("subtotal");
        all.push_back("sub/");
        all.insert(all.end(), sub.begin(), sub.end());
        all.push_back("subtotal");
        return all;
    };
    struct Case {
        const char* sort;
        std::vector<std::string> expected;
    };
    // Reversing turns the keys round but not the ties: by size, 100, 200, 200, 300 becomes 300,
    // 200, 200, 100 with tie[0] still before tie[1]. By name, 'A' (65) sorts before 'a' (97).
    const Case cases[] = {
        {"name", rows({"A.txt", "a2.txt", "b.txt", "c.txt"}, {"y", "z"})}, // bytes, in C
        {"name,reverse", rows({"c.txt", "b.txt", "a2.txt", "A.txt"}, {"z", "y"})},
        {"size", rows({"A.txt", tie[0], tie[1], "b.txt"}, {"z", "y"})},
        {"size,reverse", rows({"b.txt", tie[0], tie[1], "A.txt"}, {"y", "z"})},
        {"written", rows({tie[0], tie[1], "b.txt", "A.txt"}, {"z", "y"})},
        {"accessed,reverse", rows({"b.txt", tie[0], tie[1], "A.txt"}, {"y", "z"})},
    };
    // Ten rows: two headings, six files, two sub-totals. A plain listing short of a row would make
    // the tie order meaningless.
    ASSERT_EQ(walk.size(), cases[0].expected.size()) << plain.out;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.sort);
        const ToolRun sorted = runTool({"-q", "--format", "json", "--sort", t.sort, root}, c);
        ASSERT_EQ(sorted.status, 0) << sorted.err;
        EXPECT_EQ(rowsOf(sorted.out), t.expected);
    }
    // The csv lines are the same rows in the same order as the JSON ones.
    const ToolRun csv = runTool({"-q", "--sort", "size", "--no-full-path", root}, c);
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The leading newline ties each match to the start of a row; A.txt has 100 bytes, b.txt 300.
    EXPECT_LT(csv.out.find("\nA.txt,"), csv.out.find("\nb.txt,")) << csv.out;

    // An unknown key is bad usage, status 2, and the message names both the value and the option.
    const ToolRun bad = runTool({"--sort", "bytes", root});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("invalid argument 'bytes' for '--sort'"), std::string::npos) << bad.err;
}

} // namespace
} // namespace pellex::test
