// SPDX-License-Identifier: MIT
// One selection language for the window's filter field and pellex-list --filter:
// over one tree on disk, each expression keeps the same rows in the window's
// list as in what pellex-list writes, and both are the rows the table expects.
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "cli/ToolRun.h"
#include "output/PrintTestSupport.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pellex {
namespace {

using Rows = std::vector<std::string>;

// A tree with files of chosen sizes and write times, a link, a fifo, a folder
// without files and files two levels down.
class FilterAgreement : public ::testing::Test {
protected:
    // The zone is fixed to UTC before any date is read or written, because the table below pairs
    // the date 2020-06-15T12:00:01 with a file time given as a plain count of seconds.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Most ages count back from the moment of the run, so "30d" keeps its meaning on any day.
        // The nearest ages on either side are 5 and 400 days, which leaves the length of the run
        // no influence.
        const int64_t now = std::time(nullptr), day = 86400;
        root = top / "tree";
        // Parents stand before their children. "empty" and "docs" hold no file directly, so
        // neither gets a heading in the expected rows of a full walk.
        for (const char* d : {"tree", "tree/src", "tree/src/cache", "tree/cache", "tree/empty",
                              "tree/docs", "tree/docs/sub"})
            test::makeDir(top / d);
        // Sizes sit on the borders the expressions test: notes.TXT has exactly 10 * 1024 bytes, so
        // "size>=10k" keeps it and "size>10k" drops it.
        const struct {
            const char* name;
            size_t size;
            int64_t written;
        } files[] = {
            {"a.txt", 100, now - 2 * day},
            {"big.bin", 3 << 20, now - 400 * day},
            {"notes.TXT", 10240, 1592222400}, // 2020-06-15 12:00 UTC
            {"my file.txt", 5, now - day},
            {"src/main.c", 2000, now - 5 * day},
            {"src/cache/obj.o", 20000, now - 5 * day},
            {"cache/x.tmp", 0, now - 5 * day},
            {"docs/sub/deep.txt", 1, now - 5 * day},
        };
        for (const auto& f : files) {
            const std::string path = root + "/" + f.name;
            test::writeFile(path, "");
            // Growing an empty file this way fills it with zero bytes, which the MD5 sum expected
            // further down depends on.
            ASSERT_EQ(::truncate(path.c_str(), off_t(f.size)), 0);
            // Times come last, since writing and resizing a file would set its write time to the
            // present again.
            test::setTimes(path, f.written, f.written);
        }
        ASSERT_EQ(::symlink("a.txt", (root + "/link").c_str()), 0);
        ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
        for (const char* special : {"link", "fifo"})
            test::setTimes(root + "/" + special, now - 3 * day, now - 3 * day);
    }

    // The rows as paths below the tree: a heading "/" or "dir/", a file
    // "dir/name", a sub-directory line "--> dir"; in walk order each file
    // comes under its own directory's heading. Sorted, since the order of a
    // directory's entries is the file system's.
    Rows normalised(const Rows& texts) const {
        const std::string prefix = root + "/";
        Rows out;
        std::string heading;
        for (const std::string& t : texts) {
            // Tested first, because such a line does not begin with the prefix and would otherwise
            // count as a failure. The 4 is the length of the arrow and its blank: "--> <root>/src"
            // becomes "--> src".
            if (t.starts_with("--> " + prefix)) {
                out.push_back("--> " + t.substr(4 + prefix.size()));
            } else if (!t.starts_with(prefix)) {
                // Sub-total and folder total rows end up here too, so a filter that let one
                // through fails the test even though the table never mentions totals.
                ADD_FAILURE() << "a row of no path below the tree: " << t;
            } else if (t.ends_with("/")) {
                heading = t;
                // The start's own heading equals the prefix and would be left empty, so it is
                // written as "/".
                out.push_back(t == prefix ? "/" : t.substr(prefix.size()));
            } else {
                // Sorting below loses which heading a file stood under, so that is checked here.
                // The heading starts out empty, so a file before the first heading fails as well.
                EXPECT_EQ(t.substr(0, t.rfind('/') + 1), heading) << t << " under another heading";
                out.push_back(t.substr(prefix.size()));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // What pellex-list --filter writes as tab-delimited text: the first fields.
    Rows listed(const std::string& expression, bool oneLevel) const {
        // Folder totals are requested on purpose: the filter has to drop them, or normalised()
        // reports them.
        std::vector<std::string> args = {"-q",       "--format", "txt", "--folder-totals",
                                         "--filter", expression};
        if (oneLevel)
            args.push_back("--no-sub-dirs");
        args.push_back(root);
        const test::ToolRun r = test::runTool(args);
        // EXPECT and not ASSERT, since a fatal assertion can only return from a function without a
        // result.
        EXPECT_EQ(r.status, 0) << r.err;
        Rows texts;
        std::istringstream lines(r.out);
        std::string line;
        // The title line is dropped unconditionally, so an expression that selects nothing gives
        // an empty list here.
        std::getline(lines, line); // the titles
        while (std::getline(lines, line))
            texts.push_back(line.substr(0, line.find('\t')));
        return normalised(texts);
    }

    // What the window's list shows with the expression in its filter field.
    Rows shown(MainWindow& window, const std::string& expression) const {
        auto* edit = test::part<QLineEdit>(window, "filterEdit");
        edit->setText(QString::fromStdString(expression));
        // An expression the field refuses leaves the previous rows in the list. Without this
        // check, rows of the case before could be compared as if they belonged to this one.
        EXPECT_TRUE(edit->toolTip().isEmpty()) << edit->toolTip().toStdString();
        Rows texts;
        const ListingModel* model = window.listingModel();
        for (int r = 0; r < model->rowCount(); ++r)
            texts.push_back(model->index(r, int(Column::Path)).data().toString().toStdString());
        return normalised(texts);
    }

    test::TempSettings settings;
    test::TempDir top;
    // Kept without a trailing slash; the helpers add one where they need a prefix.
    std::string root;
};

TEST_F(FilterAgreement, WindowAndCommandLineKeepTheRowsTheExpressionSelects) {
    // Rows must be written in byte order, as normalised() sorts what it gets: "--> src" comes
    // before "/", and a heading before its files.
    struct Case {
        const char* expression;
        Rows rows;
        bool oneLevel = false;
    };
    const Rows allHeadings = {"/", "cache/", "docs/sub/", "src/", "src/cache/"};
    // A kept file brings its heading along. A relative age compares how long ago: "written<30d"
    // keeps files 1, 2 and 5 days old and drops the one of 400 days. A date compares the moment
    // itself: 12:00:01 on 2020-06-15 excludes notes.TXT, written one second earlier, while big.bin
    // is later and stays.
    const Case cases[] = {
        {"*.txt", {"/", "a.txt", "docs/sub/", "docs/sub/deep.txt", "my file.txt", "notes.TXT"}},
        {"*.TXT -my", {"/", "a.txt", "docs/sub/", "docs/sub/deep.txt", "notes.TXT"}},
        {"file my", {"/", "my file.txt"}},
        {"\"file my\"", {}},
        {"\"my file\"", {"/", "my file.txt"}},
        {"size>=10k", {"/", "big.bin", "notes.TXT", "src/cache/", "src/cache/obj.o"}},
        {"size>10k", {"/", "big.bin", "src/cache/", "src/cache/obj.o"}},
        {"size<1k type:f",
         {"/", "a.txt", "cache/", "cache/x.tmp", "docs/sub/", "docs/sub/deep.txt", "my file.txt"}},
        {"written<30d type:f",
         {"/", "a.txt", "cache/", "cache/x.tmp", "docs/sub/", "docs/sub/deep.txt", "my file.txt",
          "src/", "src/cache/", "src/cache/obj.o", "src/main.c"}},
        {"written>30d", {"/", "big.bin", "notes.TXT"}},
        {"written>=2020-06-15 written<2020-06-16", {"/", "notes.TXT"}},
        {"written>=2020-06-15T12:00:01",
         {"/", "a.txt", "big.bin", "cache/", "cache/x.tmp", "docs/sub/", "docs/sub/deep.txt",
          "fifo", "link", "my file.txt", "src/", "src/cache/", "src/cache/obj.o", "src/main.c"}},
        {"type:l", {"/", "link"}},
        {"type:lp", {"/", "fifo", "link"}},
        {"-type:f", {"/", "fifo", "link"}},
        {"type:d", allHeadings},
        {"type:d cache", {"cache/", "src/cache/"}},
        {"type:fd *.o", {"src/cache/", "src/cache/obj.o"}},
        {"path:*/cache/*", {"cache/", "cache/x.tmp", "src/cache/", "src/cache/obj.o"}},
        {"path:src/*", {"src/", "src/cache/", "src/cache/obj.o", "src/main.c"}},
        {"-path:*/cache/* -path:src/* type:f size<1M",
         {"/", "a.txt", "docs/sub/", "docs/sub/deep.txt", "my file.txt", "notes.TXT"}},
        {"nothing-is-called-this", {}},
        // One level: the start's files, and its sub-directories as lines of their own.
        {"type:d", {"--> cache", "--> docs", "--> empty", "--> src", "/"}, true},
        {"type:d -e*", {"--> cache", "--> docs", "--> src", "/"}, true},
        {"type:d path:*c*", {"--> cache", "--> docs", "--> src"}, true},
        {"*.bin", {"/", "big.bin"}, true},
    };
    MainWindow window;
    // Folder totals too: like sub-totals, they would count rows no longer shown.
    window.search().options = FormatOptions();
    // Options are set before listDirectory(), which builds the rows from them.
    window.search().options.folderTotals = true;
    window.showFilter();
    for (const bool oneLevel : {false, true}) {
        window.search().options.includeSubDirs = !oneLevel;
        // The last expression of the first round is still in the field; left there, it would hide
        // the total rows looked for below.
        test::part<QLineEdit>(window, "filterEdit")->clear();
        window.listDirectory(root);
        bool folderTotal = false;
        const ListingModel* model = window.listingModel();
        for (int r = 0; r < model->rowCount(); ++r)
            folderTotal =
                folderTotal ||
                model->index(r, int(Column::Path)).data().toString().startsWith("Folder Total");
        // Without total rows in the unfiltered list, their absence under a filter would prove
        // nothing.
        ASSERT_TRUE(folderTotal) << "no folder totals for the filter to leave out";
        for (const Case& c : cases) {
            if (c.oneLevel != oneLevel)
                continue;
            SCOPED_TRACE(std::string(c.expression) + (oneLevel ? ", one level" : ""));
            // Both sides are held against the same table, so agreeing on a wrong answer fails too.
            EXPECT_EQ(shown(window, c.expression), c.rows);
            EXPECT_EQ(listed(c.expression, oneLevel), c.rows);
        }
    }
}

// The same rows in every format, the PDF too, and only the listed files are
// read for a checksum.
TEST_F(FilterAgreement, EveryFormatTakesTheSameRows) {
    // The path pattern alone would keep x.tmp and obj.o; the exclusion removes x.tmp, and the
    // heading "cache/" goes with its only file.
    const std::string expression = "path:*/cache/* -*.tmp";
    const std::string prefix = root + "/";
    {
        const test::ToolRun r =
            test::runTool({"-q", "--format", "csv", "--filter", expression, root});
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        Rows texts;
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line))
            texts.push_back(line.substr(0, line.find(',')));
        // Cutting at the first comma is enough, as neither expected path contains one.
        EXPECT_EQ(normalised(texts), (Rows{"src/cache/", "src/cache/obj.o"}));
    }
    {
        const test::ToolRun r = test::runTool(
            {"-q", "--format", "json", "--checksum", "md5", "--filter", expression, root});
        EXPECT_EQ(r.status, 0) << r.err;
        Rows types;
        std::istringstream lines(r.out);
        // Each line is one object with its type as first field; 8 is the length of the text
        // searched for, so the path starts right after it. The listing line has no path and keeps
        // its type alone. Nothing is sorted, so the order of lines is checked as well.
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("\"path\":\"");
            types.push_back(line.substr(0, line.find(',')) +
                            (at == std::string::npos
                                 ? ""
                                 : " " + line.substr(at + 8, line.find('"', at + 8) - at - 8)));
        }
        EXPECT_EQ(types,
                  (Rows{"{\"type\":\"listing\"", "{\"type\":\"directory\" " + prefix + "src/cache/",
                        "{\"type\":\"file\" " + prefix + "src/cache/obj.o"}));
        EXPECT_NE(r.out.find("\"md5\":\"b2fe457348de243a579a1591d3815170\""), std::string::npos)
            << r.out; // of 20000 zero bytes
    }
    {
        const test::ToolRun r =
            test::runTool({"-q", "--format", "sha256sum", "--filter", expression, root});
        EXPECT_EQ(r.status, 0) << r.err;
        // Everything from the first double blank to the end is compared, so a second file or a
        // heading would show. The digest itself is not.
        EXPECT_EQ(r.out.substr(r.out.find("  ")), "  " + prefix + "src/cache/obj.o\n");
    }
    {
        // Written beside the tree and not in it, so the PDF cannot become a row of its own
        // listing.
        const std::string pdf = top / "listing.pdf";
        const test::ToolRun r = test::runTool({"-q", "--pdf", pdf, "--filter", expression, root});
        EXPECT_EQ(r.status, 0) << r.err;
        std::set<std::string> names;
        for (const auto& page : test::readPdfPages(pdf))
            for (const std::string& line : page) {
                std::istringstream words(line);
                // Matching whole words or the last part of a path keeps "link" or "fifo" from
                // being found inside other text. "my file.txt" is not looked for, since its blank
                // splits it into two words.
                for (std::string word; words >> word;)
                    for (const char* name : {"a.txt", "big.bin", "main.c", "obj.o", "x.tmp",
                                             "deep.txt", "notes.TXT", "link", "fifo"})
                        if (word == name || word.ends_with(std::string("/") + name))
                            names.insert(name);
            }
        EXPECT_EQ(names, std::set<std::string>{"obj.o"});
    }
}

} // namespace
} // namespace pellex
