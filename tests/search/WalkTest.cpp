// SPDX-License-Identifier: MIT
#include "search/Search.h"

#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using pellex::Search;
namespace t = pellex::test;

using pellex::test::dropCapabilities;
using pellex::test::inChild;

namespace {

// A status window that asks to cancel once it has shown cancelAfter texts. It
// records the pumps and every failure; the tree walk's failures ("boxes") are
// those the window shows a message box for.
class RecordingStatus : public pellex::SearchStatus {
public:
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    // The text is stored before the hook runs, so cancelRequested() already counts it and the hook
    // gets a reference to the stored copy. The hook runs in the middle of the walk, which lets a
    // test change the tree at a chosen row.
    void setStatusText(std::string_view text) override {
        texts.emplace_back(text);
        if (onText)
            onText(texts.back());
    }
    void pump() override { ++pumps; }
    // failed and errors grow together, so one index gives a path and its errno. boxes takes just
    // the paths reported from the tree walk, and so can be shorter than the other two.
    void listingFailed(std::string_view path, int error, bool inTree) override {
        failed.emplace_back(path);
        errors.push_back(error);
        if (inTree)
            boxes.emplace_back(path);
    }
    // A negative cancelAfter never cancels. With 3, the answer turns true as soon as the third
    // text is stored and stays true, since texts only grows during a walk.
    bool cancelRequested() const override {
        return cancelAfter >= 0 && texts.size() >= size_t(cancelAfter);
    }
    std::vector<std::string> captions, texts, failed, boxes;
    std::vector<int> errors;
    int pumps = 0;
    int cancelAfter = -1;
    std::function<void(const std::string&)> onText;
};

// Owned copies of the two fields that the tests compare. The other columns are left out, so
// expected rows need no times or sizes.
struct Row {
    std::string path, attribute;
    bool operator==(const Row&) const = default;
};

// Lets a failed comparison print its rows as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.path << " | " << r.attribute << "}";
}

// Copies the rows out as strings, so the result can be sorted, filtered and kept whatever happens
// to the search's own store later.
std::vector<Row> rows(const Search& o) {
    std::vector<Row> out;
    for (size_t i = 0; i < o.rows.size(); ++i) {
        auto r = o.rows[i];
        out.push_back({std::string(r.path), std::string(r.attribute)});
    }
    return out;
}

// The order the C library's own directory reading returns, for the names given.
std::vector<std::string> listingOrder(const std::string& dir, std::vector<std::string> names) {
    std::vector<std::string> order;
    DIR* d = ::opendir(dir.c_str());
    // A directory that cannot be opened gives a null d, which ends the loop at once and returns an
    // empty list. The order is the file system's own, not sorted, so tests build their
    // expectations from it.
    while (struct dirent* e = d ? ::readdir(d) : nullptr) {
        if (std::find(names.begin(), names.end(), e->d_name) != names.end())
            order.push_back(e->d_name);
    }
    if (d)
        ::closedir(d);
    return order;
}

void writeSized(const std::string& path, size_t bytes) {
    t::writeFile(path, std::string(bytes, 'x'));
}

// Gives each test a fresh directory, a recording status and a search wired to it. opts holds the
// address of status, so status is declared first: members are destroyed in reverse, and the
// pointer never outlives its target.
class Walk : public ::testing::Test {
protected:
    // Times are checked as text, so the zone is pinned to UTC and tzset makes the C library take
    // it up before a row is formatted.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        opts.status = &status;
    }

    // Fields as the worked example has them: names, attributes, sub-totals.
    void exampleFlags() {
        // This shortens file rows to the bare name. Directory headings keep their full path with
        // the closing slash, as the expected rows below show.
        opts.options.showFullPath = false;
        opts.options.showCreationTime = opts.options.showLastAccess = opts.options.showWrittenLast =
            false;
        opts.options.showSizeKB = opts.options.showSizeBytes = false;
    }
    // Each start directory handed to a search in these tests ends in a slash, and its heading row
    // repeats it unchanged.
    std::string root() const { return dir.path() + "/"; }

    t::TempDir dir;
    RecordingStatus status;
    Search opts;
};

// The root holds 1500 + 200 = 1700 bytes, Old holds 0 + 3000 bytes, and Empty holds nothing. Empty
// tells the walks apart: the tree walk gives it no row, the one-level walk lists it.
class WorkedExample : public Walk {
protected:
    void SetUp() override {
        Walk::SetUp();
        writeSized(dir / "a.txt", 1500);
        writeSized(dir / "b.txt", 200);
        t::makeDir(dir / "Old");
        writeSized(dir / "Old/c.txt", 0);
        writeSized(dir / "Old/d.txt", 3000);
        t::makeDir(dir / "Empty");
        exampleFlags();
    }
};

// A directory's own files and sub-total come before anything from its sub-directories. Empty is
// visited, which makes three captions, but it gets no heading, so totals.dirs is 2.
TEST_F(WorkedExample, TreeWalk) {
    opts.searchTree(root());
    std::vector<Row> expected = {{root(), "Directory"}};
    for (const auto& name : listingOrder(dir.path(), {"a.txt", "b.txt"}))
        expected.push_back({name, "Archived/File"});
    expected.push_back({"Sub Total = 1700 Bytes", ""});
    expected.push_back({root() + "Old/", "Directory"});
    for (const auto& name : listingOrder(dir / "Old", {"c.txt", "d.txt"}))
        expected.push_back({name, "Archived/File"});
    expected.push_back({"Sub Total = 3000 Bytes", ""});
    EXPECT_EQ(rows(opts), expected);
    EXPECT_EQ(opts.totals.files, 4);
    EXPECT_EQ(opts.totals.dirs, 2);
    // The length of "a.txt" as listed. The heading is longer than that, so headings do not count
    // towards the maximum.
    EXPECT_EQ(opts.totals.maxPathLength, 5u);
    EXPECT_EQ(opts.totals.subTotalBytes, 0u);
    EXPECT_TRUE(status.boxes.empty());

    // One caption per directory; one status text per file, always the full path.
    EXPECT_EQ(status.captions, std::vector<std::string>(3, "Performing search, please wait..."));
    // Which file comes first depends on the file system, so the texts are sorted before they are
    // compared with a fixed list.
    std::vector<std::string> texts = status.texts;
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{root() + "Old/c.txt", root() + "Old/d.txt",
                                               root() + "a.txt", root() + "b.txt"}));
    // A pump per file, per second-pass entry ("." and ".." included) and per directory.
    EXPECT_EQ(status.pumps, 4 + (6 + 4 + 2) + 3);
}

// Here the sub-total comes last, after the sub-directory lines, and covers the root's own files
// only: the 3000 bytes in Old are not in it.
TEST_F(WorkedExample, OneLevelWalk) {
    opts.searchOneLevel(root());
    std::vector<Row> expected = {{root(), "Directory"}};
    for (const auto& name : listingOrder(dir.path(), {"a.txt", "b.txt"}))
        expected.push_back({name, "Archived/File"});
    for (const auto& name : listingOrder(dir.path(), {"Old", "Empty"}))
        expected.push_back({"--> " + name, "Directory"});
    expected.push_back({"Sub Total = 1700 Bytes", ""});
    EXPECT_EQ(rows(opts), expected);
    EXPECT_EQ(opts.totals.files, 2);
    // Counts the two sub-directory lines, not the heading. In the tree walk the same field counts
    // headings.
    EXPECT_EQ(opts.totals.dirs, 2);
    EXPECT_EQ(opts.totals.subTotalBytes, 1700u); // the one-level walk leaves it
    EXPECT_EQ(status.captions.size(), 1u);
    EXPECT_EQ(status.texts.size(), 2u);
    // Two files plus six entries in the second pass: ".", "..", two files and two directories.
    // Unlike the tree walk, there is no further pump for the directory itself.
    EXPECT_EQ(status.pumps, 2 + 6);
}

TEST_F(WorkedExample, FullPathsAndTheirLengthInCharacters) {
    opts.options.showFullPath = true;
    writeSized(dir / "Old/\xc3\xa9t\xc3\xa9.txt", 1); // "été.txt": 7 characters, 9 bytes
    opts.searchTree(root());
    auto r = rows(opts);
    EXPECT_NE(std::find(r.begin(), r.end(), Row{root() + "Old/d.txt", "Archived/File"}), r.end());
    // "Old/" is 4 characters and the accented name 7, which makes 11. Counting bytes would give
    // 13.
    EXPECT_EQ(opts.totals.maxPathLength, root().size() + 11);

    Search one;
    one.options.showFullPath = true;
    one.searchOneLevel(root());
    r = rows(one);
    // Behind the arrow the sub-directory has its full path but no closing slash, unlike a heading.
    EXPECT_NE(std::find(r.begin(), r.end(), Row{"--> " + root() + "Old", "Directory"}), r.end());
    // Both "a.txt" and "Empty" are 5 characters long. The four characters of the arrow prefix are
    // not counted, or the result would be 9.
    EXPECT_EQ(one.totals.maxPathLength, root().size() + 5);
}

TEST_F(Walk, FileRowCarriesEveryField) {
    t::makeDir(dir / "d");
    // Mode 0444 is what brings "Read only" into the attribute text. The descriptor is still
    // writable, because the mode of a newly created file does not restrict the open that creates
    // it.
    int fd = ::open((dir / "d/big").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0444);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so the file can be sparse. Five billion does not fit
    // in 32 bits, so a size cut short anywhere on the way would show.
    ASSERT_EQ(::ftruncate(fd, 5000000000), 0);
    ::close(fd);
    t::setTimes(dir / "d/big", 966443172, 917919005); // 2000-08-16 16:26:12, 1999-02-02 01:30:05
    opts.options.showFullPath = true;
    opts.options.militaryTime = false;
    opts.searchTree(dir / "d/");
    ASSERT_EQ(opts.rows.size(), 3u);
    auto r = opts.rows[1];
    EXPECT_EQ(r.path, dir / "d/big");
    EXPECT_EQ(r.access, "4:26:12 PM Wed 16 Aug 2000");
    EXPECT_EQ(r.written, "1:30:05 AM Tue 2 Feb 1999");
    // The test sets only the access and written times, so for the creation time it can check no
    // more than that there is one.
    EXPECT_FALSE(r.created.empty());
    EXPECT_EQ(r.attribute, "Archived/File/Read only");
    // A KB is 1000 bytes here: 5000000000 / 1000 = 5000000. Division by 1024 would give 4882812.
    EXPECT_EQ(r.sizeKB, "5000000KB");
    EXPECT_EQ(r.sizeBytes, "5000000000");
    EXPECT_EQ(opts.rows[2].path, "Sub Total = 5000000000 Bytes");
    auto heading = opts.rows[0];
    EXPECT_EQ(heading.path, dir / "d/");
    for (auto c :
         {heading.created, heading.access, heading.written, heading.sizeKB, heading.sizeBytes})
        EXPECT_EQ(c, "");

    // Switching attributes off blanks the text, in the heading too, but keeps the rows. Switching
    // sub-totals off removes the row, so three rows become two.
    opts.options.showAttributes = opts.options.showSubTotals = false;
    // A search appends to the rows already there, so the first walk's rows must go before the
    // second is counted.
    opts.rows.clear();
    opts.searchTree(dir / "d/");
    ASSERT_EQ(opts.rows.size(), 2u);
    EXPECT_EQ(opts.rows[0].attribute, "");
    EXPECT_EQ(opts.rows[1].attribute, "");
}

TEST_F(Walk, FilterByAttributes) {
    writeSized(dir / "plain", 1);
    writeSized(dir / ".hidden", 1);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // This link points to itself and cannot be resolved, while the next one leads to a directory.
    // Both must appear as plain file rows, which shows that the walk describes the link and does
    // not follow it.
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir / "self").c_str()), 0);
    t::makeDir(dir / ".hdir");
    writeSized(dir / ".hdir/inner", 1);
    opts.options.showSubTotals = false;
    opts.options.showFullPath = false;

    // In path order, because the found rows are sorted the same way before the comparison. The dot
    // sorts before the letters.
    const std::vector<Row> every = {{".hidden", "Archived/File/Hidden"},
                                    {"loop", "File/NORMAL"},
                                    {"pipe", "File/System"},
                                    {"plain", "Archived/File"},
                                    {"self", "File/NORMAL"}};
    // Each case after the first turns off one kind and must lose just the rows with that
    // attribute: ".hidden" carries both Hidden and Archived, so it goes in two of them. The links
    // carry none of the three and stay throughout.
    const struct {
        bool sys, hidden, archived;
        std::vector<std::string> listed;
    } cases[] = {
        {true, true, true, {".hidden", "loop", "pipe", "plain", "self"}},
        {true, false, true, {"loop", "pipe", "plain", "self"}},
        {false, true, true, {".hidden", "loop", "plain", "self"}},
        {true, true, false, {"loop", "pipe", "self"}},
    };
    for (const auto& c : cases) {
        for (bool tree : {false, true}) {
            Search o;
            o.options.showSubTotals = o.options.showFullPath = false;
            o.options.showSystemFiles = c.sys;
            o.options.showHiddenFiles = c.hidden;
            o.options.showArchivedFiles = c.archived;
            tree ? o.searchTree(root()) : o.searchOneLevel(root());
            std::vector<Row> files;
            // Drops the headings, the sub-directory lines and the file inside .hdir, leaving the
            // root's own five candidates for both kinds of walk.
            for (const Row& r : rows(o)) {
                if (r.path != root() && r.path.rfind("--> ", 0) != 0 && r.path != dir / ".hdir/" &&
                    r.path != "inner")
                    files.push_back(r);
            }
            std::sort(files.begin(), files.end(),
                      [](const Row& a, const Row& b) { return a.path < b.path; });
            std::vector<Row> expected;
            for (const Row& r : every) {
                if (std::count(c.listed.begin(), c.listed.end(), r.path))
                    expected.push_back(r);
            }
            EXPECT_EQ(files, expected) << "tree " << tree << " sys " << c.sys << " hidden "
                                       << c.hidden << " archived " << c.archived;
            // A hidden directory is still entered, and still listed one level down.
            auto all = rows(o);
            Row shown = tree ? Row{"inner", "Archived/File"} : Row{"--> .hdir", "Directory"};
            // In the tree walk the proof that .hdir was entered is its file "inner", which is
            // itself an archived file. With that filter off the row is rightly absent, so the
            // check is left out.
            if (!tree || c.archived) {
                EXPECT_NE(std::find(all.begin(), all.end(), shown), all.end());
            }
        }
    }
}

// The tree walk leaves out a sub-total of zero, and writes no heading for a directory without
// listed files. The one-level walk writes both regardless. A file that is filtered out adds
// nothing: the 5 bytes of .h give "0 Bytes".
TEST_F(Walk, SubTotalRules) {
    t::makeDir(dir / "zero");
    writeSized(dir / "zero/z", 0);
    t::makeDir(dir / "hidden");
    writeSized(dir / "hidden/.h", 5);
    t::makeDir(dir / "sized");
    writeSized(dir / "sized/s", 7);
    const struct {
        const char* start;
        bool tree, subTotals;
        std::vector<Row> expected;
    } cases[] = {
        {"zero", true, true, {{"zero/", "Directory"}, {"z", "Archived/File"}}},
        {"zero",
         false,
         true,
         {{"zero/", "Directory"}, {"z", "Archived/File"}, {"Sub Total = 0 Bytes", ""}}},
        {"hidden", true, true, {}},
        {"hidden", false, true, {{"hidden/", "Directory"}, {"Sub Total = 0 Bytes", ""}}},
        {"sized", true, false, {{"sized/", "Directory"}, {"s", "Archived/File"}}},
        {"sized", false, false, {{"sized/", "Directory"}, {"s", "Archived/File"}}},
        {"sized",
         true,
         true,
         {{"sized/", "Directory"}, {"s", "Archived/File"}, {"Sub Total = 7 Bytes", ""}}},
    };
    for (const auto& c : cases) {
        Search o;
        o.options.showFullPath = false;
        o.options.showHiddenFiles = false;
        o.options.showSubTotals = c.subTotals;
        std::string start = dir / c.start + "/";
        c.tree ? o.searchTree(start) : o.searchOneLevel(start);
        std::vector<Row> expected = c.expected;
        // The table cannot know the temporary directory, so its first path is a placeholder that
        // is replaced by the real start. The empty expectation has no heading to replace.
        if (!expected.empty())
            expected[0].path = start;
        EXPECT_EQ(rows(o), expected) << c.start << " tree " << c.tree;
        // The one-level walk counts sub-directories, and these directories have none, so it stays
        // at 0. The tree walk counts the one heading it wrote, if there was one.
        EXPECT_EQ(o.totals.dirs, c.tree && !expected.empty() ? 1 : 0) << c.start;
        if (!c.subTotals) {
            // Bytes are not even added up when sub-totals are off; the one-level walk would
            // otherwise leave 7 here for "sized".
            EXPECT_EQ(o.totals.subTotalBytes, 0u);
        }
    }
}

TEST_F(Walk, CancelStopsEachPassAtItsNextFetch) {
    for (int i = 0; i < 10; ++i)
        writeSized(dir / ("f" + std::to_string(i)), 1);
    exampleFlags();
    for (int k : {1, 3}) {
        for (bool tree : {false, true}) {
            Search o;
            o.options.showFullPath = false;
            RecordingStatus s;
            s.cancelAfter = k;
            o.status = &s;
            tree ? o.searchTree(root()) : o.searchOneLevel(root());
            EXPECT_EQ(o.totals.files, k);
            auto r = rows(o);
            // The heading, k files and the sub-total: a cancelled walk still closes its directory.
            // Each file is one byte, so the sub-total reads the same as k.
            ASSERT_EQ(r.size(), size_t(k) + 2);
            EXPECT_EQ(r.front().path, root());
            EXPECT_EQ(r.back().path, "Sub Total = " + std::to_string(k) + " Bytes");
        }
    }
}

TEST_F(Walk, CancelStillStartsTheSecondPassAndUnwindsSubTotals) {
    t::makeDir(dir / "sub");
    for (int i = 0; i < 3; ++i)
        writeSized(dir / ("sub/f" + std::to_string(i)), 1);
    exampleFlags();
    status.cancelAfter = 1;
    opts.searchTree(root());
    // Cancelled in sub's first pass; sub was still entered from the root's second
    // pass, its first file listed and its sub-total appended on the way out.
    auto r = rows(opts);
    // The root has no files of its own and so adds no row. The middle row is whichever file the
    // directory returned first, so its name is not checked.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Row{root() + "sub/", "Directory"}));
    EXPECT_EQ(r[2], (Row{"Sub Total = 1 Bytes", ""}));
    EXPECT_EQ(opts.totals.files, 1);
}

TEST_F(Walk, MissingStartDirectory) {
    std::string missing = dir / "gone/";
    opts.searchTree(missing);
    EXPECT_EQ(status.boxes, std::vector<std::string>{missing});
    EXPECT_EQ(status.failed, std::vector<std::string>{missing});
    EXPECT_EQ(status.errors, std::vector<int>{ENOENT});
    EXPECT_EQ(opts.rows.size(), 0u);
    EXPECT_EQ(opts.totals.files, 0);
    EXPECT_EQ(opts.totals.dirs, 0);

    // Only boxes is emptied. failed keeps the tree walk's entry, which is why the path is expected
    // there twice after the second search.
    status.boxes.clear();
    Search one;
    one.status = &status;
    one.searchOneLevel(missing);
    // No box from the one-level walk, but the status hears of it.
    EXPECT_TRUE(status.boxes.empty());
    EXPECT_EQ(status.failed, (std::vector<std::string>{missing, missing}));
    // The one-level walk writes its heading before it knows that the listing fails, and then adds
    // no sub-total, not even one of 0 bytes.
    EXPECT_EQ(rows(one), (std::vector<Row>{{missing, "Directory"}}));

    writeSized(dir / "plain", 1);
    one.searchOneLevel(dir / "plain/");
    EXPECT_EQ(status.errors.back(), ENOTDIR);
}

// A sink that stands for a store running out of memory at its limit-th row.
class FailingSink : public pellex::RowSink {
public:
    explicit FailingSink(size_t limit) : limit_(limit) {}
    // Throws before anything is stored, so a refused row leaves no trace and store and kinds stay
    // the same length. With a limit of 6, six rows are kept and the seventh throws.
    void row(const pellex::ListingRow& texts, const pellex::RowFacts& facts) override {
        if (store.size() == limit_)
            throw std::bad_alloc();
        store.append(texts);
        kinds.push_back(facts.kind);
    }
    pellex::ListingStore store;
    std::vector<pellex::RowKind> kinds;

private:
    size_t limit_;
};

// Each directory gives four rows: heading, two files, sub-total. Six rows are therefore all of the
// first directory plus the heading and first file of the second, and the refused row is that
// directory's second file.
TEST_F(Walk, OutOfMemoryStopsTheWalkAndKeepsItsRows) {
    for (const char* d : {"d1", "d2", "d3"}) {
        t::makeDir(dir / d);
        writeSized(dir / d + "/f", 1);
        writeSized(dir / d + "/g", 2);
    }
    exampleFlags();
    // open returns the lowest free descriptor number. Getting the same number again after the walk
    // means that no lower one was left in use.
    int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(before);
    FailingSink sink(6);
    opts.sink = &sink;
    opts.searchTree(root());
    EXPECT_TRUE(opts.stoppedForMemory);
    using K = pellex::RowKind;
    EXPECT_EQ(sink.kinds,
              (std::vector<K>{K::Directory, K::File, K::File, K::SubTotal, K::Directory, K::File}));
    EXPECT_EQ(opts.totals.files, 3); // counts the rows taken, not the one refused
    // With a sink set, rows go there and the search's own store stays empty.
    EXPECT_EQ(opts.rows.size(), 0u);
    int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(after);
    EXPECT_EQ(after, before) << "the walk left descriptors open";

    // Back to the search's own store. The next walk must clear the memory flag itself, since the
    // test does not reset it.
    opts.sink = nullptr;
    opts.searchTree(root());
    EXPECT_FALSE(opts.stoppedForMemory);
}

TEST_F(Walk, WorksWithoutAStatusWindow) {
    writeSized(dir / "f", 3);
    opts.status = nullptr;
    opts.searchTree(root());
    opts.searchOneLevel(root());
    // One file, counted once by each walk: totals carry on from one search to the next on the same
    // object.
    EXPECT_EQ(opts.totals.files, 2);
}

TEST_F(Walk, AwkwardNamesAreKeptByteForByte) {
    const std::vector<std::string> names = {"new\nline", "com,ma", "tab\tbed",
                                            "caf\xe9\xe9\xe9\xe9\xe9\xe9\xe9", "quote\"s"};
    for (const auto& n : names)
        writeSized(dir / n, 1);
    exampleFlags();
    opts.searchTree(root());
    std::vector<std::string> listed;
    for (const Row& r : rows(opts))
        listed.push_back(r.path);
    for (const auto& n : names)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), n), 1) << n;
    // The longest name is "caf" and seven stray bytes, 3 + 7 = 10. The next longest, with the
    // newline, is 8.
    EXPECT_EQ(opts.totals.maxPathLength, 10u); // each invalid byte is one character
}

// Turns a result into one string, because a child process can hand back only text. Rows take a
// line each and the totals line ends without a newline, so callers add their own separator.
std::string report(const Search& o, const RecordingStatus& status) {
    std::string out;
    for (const Row& r : rows(o))
        out += r.path + " | " + r.attribute + "\n";
    out += "files " + std::to_string(o.totals.files) + " dirs " + std::to_string(o.totals.dirs) +
           " boxes " + std::to_string(status.boxes.size());
    return out;
}

// depth nested directories "d" below base, opened one step at a time since the
// whole path soon outgrows PATH_MAX; a file "f" at every `every`th level and the last.
void makeChain(const std::string& base, int depth, int every) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 1; i <= depth && fd >= 0; ++i) {
        ::mkdirat(fd, "d", 0755);
        // The next level is opened before its parent is closed, so at most two directory
        // descriptors are held at any depth. A failure leaves fd negative, which ends the loop and
        // trips the assertion after it.
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        // With depth 20 and every 1000 only the last level gets a file; with every 1 each level
        // does.
        if (fd >= 0 && (i % every == 0 || i == depth)) {
            int f = ::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_EQ(::write(f, "x", 1), 1);
            ::close(f);
        }
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
}

// Walks down to the last "d" and then removes on the way up, in loops rather than by recursion, so
// neither the path length nor the stack limits the depth.
struct ChainRemover {
    std::string base;
    ~ChainRemover() {
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int depth = 0;
        for (int next;
             fd >= 0 &&
             (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0;) {
            ::close(fd);
            fd = next;
            ++depth;
        }
        // The parent is opened through ".." first, since a directory is removed by its name in the
        // parent. By then it is empty: its own "d" went in the step before and "f" just now. The
        // count stops the climb at base.
        for (; fd >= 0 && depth > 0; --depth) {
            ::unlinkat(fd, "f", 0);
            int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up;
            ::unlinkat(fd, "d", AT_REMOVEDIR);
        }
        if (fd >= 0)
            ::close(fd);
        ::rmdir(base.c_str());
    }
};

TEST_F(Walk, TenThousandLevelsUnderALowDescriptorLimit) {
    const int depth = 10000;
    // Memory-backed where there is one: removing 10,000 directories from a disk
    // mounted with discard takes tens of seconds.
    std::string base = dir / "deep";
    char shm[] = "/dev/shm/pellex-deep-XXXXXX";
    if (::mkdtemp(shm))
        base = shm;
    else
        t::makeDir(base);
    // Set up before the chain is made, so a chain that was only partly built is removed too.
    ChainRemover remover{base};
    makeChain(base, depth, 1000);
    std::string out = inChild([&] {
        // 64 descriptors for 10,000 levels: a walk that kept one open per level would fail long
        // before the bottom.
        struct rlimit lim = {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            return std::string("setrlimit failed");
        int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(before);
        Search o;
        o.status = &status;
        o.options.showFullPath = false;
        o.searchTree(base + "/");
        // The last three rows are the deepest directory's heading, its file and its sub-total, so
        // the third from the end has the longest path.
        size_t deepest = o.rows.size() >= 3 ? o.rows[o.rows.size() - 3].path.size() : 0;
        int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return "files " + std::to_string(o.totals.files) + " dirs " +
               std::to_string(o.totals.dirs) + " rows " + std::to_string(o.rows.size()) +
               " deepest " + std::to_string(deepest) + " boxes " +
               std::to_string(status.boxes.size()) + " leaked " + std::to_string(after - before);
    });
    // The base, one slash, and "d/" 10,000 times: the base's length + 1 + 20000. Files at every
    // thousandth level make 10 directories with three rows each, hence 30 rows.
    size_t deepest = base.size() + 1 + 2 * depth;
    EXPECT_EQ(out,
              "files 10 dirs 10 rows 30 deepest " + std::to_string(deepest) + " boxes 0 leaked 0");
}

TEST_F(Walk, ParentMovedAwayIsFoundAgainFromAnAncestor) {
    const std::string parent = dir / "top/P";
    t::makeDir(dir / "top");
    t::makeDir(parent);
    for (int i = 0; i < 4; ++i) {
        t::makeDir(parent + "/x" + std::to_string(i));
        makeChain(parent + "/x" + std::to_string(i), 20, 1000);
    }
    bool moved = false;
    // Fires at the first file shown from one of the x directories, 20 levels down, and renames
    // that directory out of P. From then on its ".." leads to top instead of P, while its siblings
    // in P may still be waiting.
    status.onText = [&](const std::string& text) {
        for (int i = 0; i < 4 && !moved; ++i) {
            std::string x = parent + "/x" + std::to_string(i);
            if (text.rfind(x + "/", 0) == 0)
                moved = ::rename(x.c_str(), (dir / "top/moved").c_str()) == 0;
        }
    };
    exampleFlags();
    opts.threads = pellex::WalkThreads::One; // the rename lands where the rows are
    opts.searchTree(root());
    EXPECT_TRUE(moved);
    // Four means that the siblings left in P were still reached and that the moved directory was
    // not counted a second time under its new name.
    EXPECT_EQ(opts.totals.files, 4);
    EXPECT_TRUE(status.boxes.empty());
}

TEST_F(Walk, UnlistableDirectory) {
    writeSized(dir / "a.txt", 100);
    t::makeDir(dir / "locked");
    writeSized(dir / "locked/x", 1);
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    exampleFlags();
    // Root reads any directory; without its capabilities mode bits count again.
    std::string out = inChild([&] {
        if (!dropCapabilities())
            return std::string("skip: cannot drop capabilities");
        if (::access((dir / "locked").c_str(), R_OK) == 0)
            return std::string("skip: mode bits do not block this process");
        opts.searchTree(root());
        std::string tree = report(opts, status);
        // The second report counts boxes again from zero, so a box from the one-level walk would
        // show up as its own.
        status.boxes.clear();
        Search one;
        one.status = &status;
        one.searchOneLevel(dir / "locked/");
        return tree + "\n" + report(one, status);
    });
    if (out.rfind("skip:", 0) == 0)
        GTEST_SKIP() << out;
    // The tree walk reports the locked directory but gives it no heading, so dirs stays 1. The
    // one-level walk has its heading and nothing after it.
    EXPECT_EQ(out, root() + " | Directory\na.txt | Archived/File\nSub Total = 100 Bytes | \n" +
                       "files 1 dirs 1 boxes 1\n" + dir / "locked/" +
                       " | Directory\nfiles 0 dirs 0 boxes 0");
}

// Mode 644 for someone else: the names can be read, but neither the files nor
// the sub-directories can be looked up. One report each, as for a directory that
// cannot be listed; the one-level walk still lists the sub-directory lines.
TEST_F(Walk, DirectoryWhoseEntriesCannotBeExamined) {
    writeSized(dir / "a.txt", 100);
    t::makeDir(dir / "names");
    writeSized(dir / "names/x", 1);
    writeSized(dir / "names/y", 1);
    t::makeDir(dir / "names/sub");
    writeSized(dir / "names/sub/z", 1);
    t::makeDir(dir / "subsonly");
    t::makeDir(dir / "subsonly/s1");
    t::makeDir(dir / "subsonly/s2");
    ASSERT_EQ(::chmod((dir / "names").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir / "subsonly").c_str(), 0644), 0);
    exampleFlags();
    std::string out = inChild([&] {
        if (!dropCapabilities())
            return std::string("skip: cannot drop capabilities");
        // Looking up a name needs search permission on its directory, which 0644 lacks. If the
        // lookup works anyway, the mode bits do not bind this process and the test would prove
        // nothing.
        if (::access((dir / "names/x").c_str(), F_OK) == 0)
            return std::string("skip: mode bits do not block this process");
        opts.searchTree(root());
        std::string tree = report(opts, status);
        for (size_t i = 0; i < status.failed.size(); ++i)
            tree += "\nfailed " + status.failed[i] + " " + std::to_string(status.errors[i]);
        status.boxes.clear();
        status.failed.clear();
        Search one;
        one.status = &status;
        one.options.showFullPath = false;
        one.searchOneLevel(dir / "names/");
        // errors was not cleared along with failed, so its last element is read: the one that
        // belongs to the one-level walk.
        return tree + "\n" + report(one, status) + "\nfailed " +
               std::to_string(status.failed.size()) + " " + std::to_string(status.errors.back());
    });
    if (out.rfind("skip:", 0) == 0)
        GTEST_SKIP() << out;
    const std::string eacces = std::to_string(EACCES);
    std::vector<std::string> failed = {"failed " + dir / "names/ " + eacces,
                                       "failed " + dir / "subsonly/ " + eacces};
    // The reports come in the order in which the root lists the two directories, so the expected
    // lines are swapped to match.
    if (listingOrder(dir.path(), {"names", "subsonly"}).front() != "names")
        std::swap(failed[0], failed[1]);
    // Neither x nor y can be examined, yet "names" is reported once, not per file. Since its names
    // could be read, the one-level walk still lists sub and closes with a sub-total of 0 bytes.
    EXPECT_EQ(out, root() + " | Directory\na.txt | Archived/File\nSub Total = 100 Bytes | \n" +
                       "files 1 dirs 1 boxes 2\n" + failed[0] + "\n" + failed[1] + "\n" +
                       dir / "names/" + " | Directory\n--> sub | Directory\n" +
                       "Sub Total = 0 Bytes | \nfiles 0 dirs 1 boxes 0\nfailed 1 " + eacces);
}

// Out of descriptors, the walk gives up the ones it keeps for speed before it
// reports; with none to give up it reports why.
TEST_F(Walk, RunningOutOfDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers open pipes of their own to check memory";
#endif
    std::string chain = dir / "chain";
    t::makeDir(chain);
    makeChain(chain, 30, 1);
    opts.options.showFullPath = false;
    std::string out = inChild([&] {
        // Finds the lowest free descriptor number, which the limits below are counted from.
        int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(probe);
        std::string result;
        struct rlimit old;
        ::getrlimit(RLIMIT_NOFILE, &old);
        // Three spare descriptors, then none at all.
        for (int spare : {3, 0}) {
            // The limit is one above the highest number allowed: if the probe got 5, a spare of 3
            // sets 8 and leaves 5, 6 and 7. Only the soft limit changes, so it can be raised again
            // afterwards.
            struct rlimit lim = {rlim_t(probe + spare), old.rlim_max};
            if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
                return std::string("setrlimit failed");
            Search o;
            o.status = &status;
            // One status serves both rounds, so the first round's failures must not be counted in
            // the second.
            status.failed.clear();
            status.errors.clear();
            status.boxes.clear();
            o.searchTree(chain + "/");
            result += "files " + std::to_string(o.totals.files) + " boxes " +
                      std::to_string(status.boxes.size());
            for (int e : status.errors)
                result += std::string(" ") + (e == EMFILE ? "EMFILE" : std::to_string(e));
            result += "\n";
        }
        // The sanitizers' own reports at exit need descriptors again.
        ::setrlimit(RLIMIT_NOFILE, &old);
        return result;
    });
    // Three descriptors are enough for all 30 levels with a file in each. With none, the start
    // directory itself cannot be opened, which gives no files and a single report.
    EXPECT_EQ(out, "files 30 boxes 0\nfiles 0 boxes 1 EMFILE\n");
}

} // namespace
