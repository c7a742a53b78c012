// SPDX-License-Identifier: MIT
// The selection language term by term: what an expression is read as, where and
// why one is refused, and what each kind of term keeps.
#include "search/Selection.h"
#include "TestSupport.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace pellex {
namespace {

// Parses an expression that must be accepted. The check is not fatal: after a refusal the message
// shows the reason and the caller still gets a Selection, so further failures may follow from the
// first. Ages such as "30d" count back from now, so tests that match against them have to pass it;
// with the default 0 they would count from 1970.
Selection parsed(const std::string& expression, int64_t now = 0) {
    Selection s;
    SelectionError error;
    EXPECT_TRUE(s.parse(expression, error, now)) << expression << ": " << describe(error);
    return s;
}

// An item for a file of this name. A null entry stands for a file whose facts are not known. Only
// the pointer is stored, so the DirEntry must outlive the item.
SelectionItem file(std::string_view name, const DirEntry* entry = nullptr) {
    SelectionItem item;
    item.name = name;
    item.entry = entry;
    return item;
}

TEST(Selection, RefusesWhatItCannotReadSayingWhereAndWhy) {
    struct Case {
        const char* expression;
        size_t column; // in characters, not bytes
        SelectionFault fault;
        const char* subject;
    };
    // Columns count from 1 and point at the part that is wrong: the value for a bad size or time,
    // the key when the comparison is missing, one past the end when the value is. In "été size>1Q"
    // the value starts at character 10, though at byte 12, as each "é" takes two bytes. A quoted
    // value is reported from behind its quote. 20000000T is about 2.2e19 bytes, more than the
    // 1.8e19 that 64 bits can hold, hence TooLarge and not BadSize.
    const Case cases[] = {
        {"size>10X", 6, SelectionFault::BadSize, "10X"},
        {"*.txt  size>10X", 13, SelectionFault::BadSize, "10X"},
        {"été size>1Q", 10, SelectionFault::BadSize, "1Q"},
        {"size>k", 6, SelectionFault::BadSize, "k"},
        {"size>10ki", 6, SelectionFault::BadSize, "10ki"},
        {"size>1.k", 6, SelectionFault::BadSize, "1.k"},
        {"size>\"10 M\"", 7, SelectionFault::BadSize, "10 M"},
        {"size<99999999999999999999", 6, SelectionFault::TooLarge, "99999999999999999999"},
        {"size<20000000T", 6, SelectionFault::TooLarge, "20000000T"},
        {"size=3", 1, SelectionFault::NoComparison, "size"},
        {"a -written:2020", 4, SelectionFault::NoComparison, "written"},
        {"size>", 6, SelectionFault::MissingValue, "size>"},
        {"Size>=", 7, SelectionFault::MissingValue, "Size>="},
        {"type:", 6, SelectionFault::MissingValue, "type:"},
        {"type:,", 6, SelectionFault::MissingValue, "type:"},
        {"path:", 6, SelectionFault::MissingValue, "path:"},
        {"type:fx", 7, SelectionFault::BadType, "x"},
        {"a \"b c", 3, SelectionFault::UnclosedQuote, "\""},
        {"\"a\" \"b\"\"", 5, SelectionFault::UnclosedQuote, "\""},
        {"written<2024-02-30", 9, SelectionFault::BadTime, "2024-02-30"},
        {"written<2023-02-29", 9, SelectionFault::BadTime, "2023-02-29"},
        {"written<2024-1-01", 9, SelectionFault::BadTime, "2024-1-01"},
        {"created>=2024-01-01T24:00", 10, SelectionFault::BadTime, "2024-01-01T24:00"},
        {"created>=2024-01-01T10:00:", 10, SelectionFault::BadTime, "2024-01-01T10:00:"},
        {"written>3w", 9, SelectionFault::BadTime, "3w"},
        {"written<10M", 9, SelectionFault::BadTime, "10M"},
        {"accessed<-5d", 10, SelectionFault::BadTime, "-5d"},
        {"accessed<d", 10, SelectionFault::BadTime, "d"},
        {"written>99999999999999999999d", 9, SelectionFault::TooLarge, "99999999999999999999d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Selection s;
        SelectionError error;
        // The error is filled in afresh for each case, and all three of its parts are compared, so
        // a refusal for the wrong reason fails too.
        EXPECT_FALSE(s.parse(c.expression, error, 0));
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.fault, c.fault);
        EXPECT_EQ(error.subject, c.subject);
    }
    SelectionError error;
    Selection s;
    ASSERT_FALSE(s.parse("*.txt size>10X", error));
    EXPECT_EQ(describe(error), "column 12: \"10X\" is not a size (use a number with k, M, G or T)");

    // A refused expression leaves the selection as it was.
    ASSERT_TRUE(s.parse("*.txt", error));
    // The same object is parsed again here: the two matches below can only come out right if
    // "*.txt" is still in force after the refusal.
    EXPECT_FALSE(s.parse("size>", error));
    EXPECT_TRUE(s.matches(file("a.txt")));
    EXPECT_FALSE(s.matches(file("a.pdf")));
}

TEST(Selection, WordsQuotesAndMinusSignsMakeTheTerms) {
    struct Case {
        const char* expression;
        const char* name;
        bool matches;
    };
    // Blanks outside quotes separate terms, and a name has to satisfy all of them. One leading
    // minus negates and the rest is the term: "--x" refuses names that contain "-x", so "a-x" goes
    // and "ax" stays. Within quotes a doubled quote is one quote character, so four quotes in a
    // row search for a single one. Quotes may also stand inside a word, where an empty pair adds
    // nothing: a""b is read as ab.
    const Case cases[] = {
        {"repo rt", "report", true}, // two terms, each found in the name
        {"\"repo rt\"", "report", false},
        {"\"repo rt\"", "a repo rt", true},
        {"file my", "my file.txt", true},
        {"\"file my\"", "my file.txt", false},
        {"a\tb", "ba", true},
        {"*.txt -*.tmp.txt", "a.tmp.txt", false},
        {"*.txt -*.tmp.txt", "a.txt", true},
        {"-\"a b\"", "the a b file", false},
        {"-\"a b\"", "ab", true},
        {"\"-x\"", "a-x", true}, // quoted: a name, not a minus
        {"-", "a-b", true},      // alone: the character itself
        {"-", "ab", false},
        {"--x", "a-x", false},
        {"--x", "ax", true},
        {"\"\"\"\"", "say \"hi\"", true}, // two quotes within quotes: one
        {"\"\"\"\"", "plain", false},
        {"a\"\"b", "xaby", true},
        {"\"size>1\"", "size>1.txt", true}, // quoted: a name, never a key
        {"size>1", "size>1.txt", false},    // a key: the size, not known here
        {"sizes", "sizes.txt", true},
        {"size", "filesize", true},
        {"written_by", "written_by.txt", true},
        {"\"type:d\"", "type:d", true},
        {"-type:d", "type:d", true}, // no file is a directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " on " + c.name);
        EXPECT_EQ(parsed(c.expression).matches(file(c.name)), c.matches);
    }
    // Blank text is accepted and gives no terms. One type term is enough to make a selection
    // non-empty, even though "type:f" names no pattern.
    for (const char* blank : {"", " ", " \t "})
        EXPECT_TRUE(parsed(blank).isEmpty()) << "'" << blank << "'";
    EXPECT_FALSE(parsed("type:f").isEmpty());
}

TEST(Selection, SizesCountInPowersOf1024) {
    struct Case {
        const char* expression;
        uint64_t size;
        bool matches;
    };
    // The sizes sit on either side of each limit: 1.5M is 1.5 * 1048576 = 1572864, which "<="
    // keeps, while one byte more is refused. The suffixes k, kb and KiB all mean 1024, in either
    // case, and a lone B means bytes. A minus turns the comparison round, so "-size>1M" keeps
    // exactly 1048576 and refuses 1048577.
    const Case cases[] = {
        {"size>=10k", 10240, true},
        {"size>=10k", 10239, false},
        {"size>10k", 10240, false},
        {"size>10k", 10241, true},
        {"size<=1.5M", 1572864, true},
        {"size<=1.5M", 1572865, false},
        {"size>=10K", 10240, true},
        {"size>=10kb", 10240, true},
        {"size>=10KiB", 10240, true},
        {"size>=10KB", 10239, false},
        {"size<1G", 1073741823, true},
        {"size<1g", 1073741824, false},
        {"SIZE>=2T", 2199023255552, true},
        {"size<100B", 99, true},
        {"size<100b", 100, false},
        {"size<100", 99, true},
        {"size>0", 0, false},
        {"size<=0.5k", 512, true},
        {"size<=0.5k", 513, false},
        {"-size>1M", 1048577, false},
        {"-size>1M", 1048576, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " on " + std::to_string(c.size));
        DirEntry e;
        e.Mode = S_IFREG;
        e.Size = c.size;
        EXPECT_EQ(parsed(c.expression).matches(file("f", &e)), c.matches);
    }
    // A size is a file's: no directory, and no file whose facts are not known.
    SelectionItem directory = file("d");
    // "type:d" lets the directory in, so it is the size term that refuses it here, even with a
    // limit of 0.
    directory.directory = true;
    EXPECT_FALSE(parsed("type:d size>=0").matches(directory));
    EXPECT_FALSE(parsed("size>=0").matches(file("f")));
    // The minus inverts the outcome of the term: "size>=0" fails for a file of unknown size, so
    // its negation holds.
    EXPECT_TRUE(parsed("-size>=0").matches(file("f")));
}

// The C library's time zone, for the life of the object.
class TimeZone {
public:
    // Changing the variable is not enough: tzset() makes the C library read TZ again.
    explicit TimeZone(const char* zone) : env_(std::in_place, "TZ", zone) { ::tzset(); }
    // The variable has to be put back before tzset() runs. Members are destroyed only after the
    // destructor's body, so without the explicit reset() the library would read the test's zone
    // once more and keep it for later tests. This is why env_ is an optional.
    ~TimeZone() {
        env_.reset();
        ::tzset();
    }

private:
    std::optional<test::ScopedEnv> env_;
};

// Seconds since 1970 of a UTC time.
int64_t utc(int year, int month, int day, int hour, int minute, int second) {
    // The division turns ticks of 100 nanoseconds into seconds, and the subtraction moves the
    // start of counting to 1970, so 1970-01-01 00:00:00 gives 0.
    return int64_t(test::fileTime(year, month, day, hour, minute, second) / 10000000) -
           kFileTimeUnixEpochSeconds;
}

TEST(Selection, DatesAreLocalTimesAndAgesCountBackFromNow) {
    // Berlin: UTC+1 in winter, UTC+2 from 2026-03-29 02:00.
    const TimeZone berlin("Europe/Berlin");
    // A fixed moment, 13:00 in Berlin, keeps the ages independent of the clock of the machine.
    const int64_t now = utc(2026, 3, 10, 12, 0, 0);
    const int64_t day = 86400;
    struct Case {
        const char* expression;
        int64_t written;
        bool matches;
    };
    // The same sign points in opposite directions for the two kinds of value: "written<2026-03-01"
    // keeps times before that midnight, "written<30d" keeps times after now minus 30 days.
    // Midnight of March 30 is 22:00 UTC the day before, where the winter offset would give 23:00,
    // so the offset must be that of the date itself and not that of now. A file written 60 seconds
    // after now has the age -60, which is below 0d; an age cut off at zero would fail that case.
    const Case cases[] = {
        // A date is its local midnight: a date compares times, < earlier.
        {"written>=2026-03-01", utc(2026, 2, 28, 23, 0, 0), true},
        {"written>=2026-03-01", utc(2026, 2, 28, 22, 59, 59), false},
        {"written<2026-03-01", utc(2026, 2, 28, 22, 59, 59), true},
        {"written<2026-03-01", utc(2026, 2, 28, 23, 0, 0), false},
        {"written>2026-03-01", utc(2026, 2, 28, 23, 0, 0), false},
        {"written>=2026-03-30", utc(2026, 3, 29, 22, 0, 0), true}, // summer time
        {"written>=2026-03-30", utc(2026, 3, 29, 21, 59, 59), false},
        {"written<2026-03-01T12:30", utc(2026, 3, 1, 11, 29, 59), true},
        {"written<2026-03-01t12:30", utc(2026, 3, 1, 11, 30, 0), false},
        {"written<=\"2026-03-01 12:30:15\"", utc(2026, 3, 1, 11, 30, 15), true},
        {"written<=2026-03-01T12:30:15", utc(2026, 3, 1, 11, 30, 16), false},
        // An age compares ages, < younger.
        {"written<30d", now - 29 * day, true},
        {"written<30d", now - 31 * day, false},
        {"written>30d", now - 31 * day, true},
        {"written>30d", now - 29 * day, false},
        {"written<=2h", now - 7200, true},
        {"written<=2h", now - 7201, false},
        {"written<2h", now - 7200, false},
        {"written>=90m", now - 5400, true},
        {"written>=90m", now - 5399, false},
        {"written>90m", now - 5400, false},
        {"written<0d", now + 60, true}, // written after now: younger than anything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        DirEntry e;
        e.Mode = S_IFREG;
        e.LastWriteTime = fileTimeFromUnix(c.written, 0);
        EXPECT_EQ(parsed(c.expression, now).matches(file("f", &e)), c.matches);
    }
    // Each time its own; one not known matches neither way.
    DirEntry e;
    e.Mode = S_IFREG;
    e.CreationTime = kFileTimeUnknown;
    e.LastAccessTime = fileTimeFromUnix(now - 3 * day, 0);
    e.LastWriteTime = fileTimeFromUnix(now - 40 * day, 0);
    // Last accessed 3 days ago and written 40 days ago: if either key read the other's time, this
    // would fail.
    EXPECT_TRUE(parsed("accessed<7d written>7d", now).matches(file("f", &e)));
    EXPECT_FALSE(parsed("accessed>7d", now).matches(file("f", &e)));
    EXPECT_FALSE(parsed("created<7d", now).matches(file("f", &e)));
    EXPECT_FALSE(parsed("created>7d", now).matches(file("f", &e)));
    // As with sizes, the minus inverts a term that failed for want of the fact, so an unknown
    // creation time passes here.
    EXPECT_TRUE(parsed("-created<7d", now).matches(file("f", &e)));
    // The keys alone decide which fields are wanted, one flag for each; the limits and the missing
    // now play no part.
    EXPECT_EQ(parsed("created<7d size>1 accessed>1d").wantedFields(),
              unsigned(kWantCreation | kWantSize | kWantAccess));
}

TEST(Selection, TypesSelectKindsOfFileAndDirectoriesOnlyWhenNamed) {
    DirEntry regular, link, fifo, socket, character, block;
    regular.Mode = S_IFREG;
    link.Mode = S_IFLNK;
    fifo.Mode = S_IFIFO;
    socket.Mode = S_IFSOCK;
    character.Mode = S_IFCHR;
    block.Mode = S_IFBLK;
    // Neither directory has an entry: the directory flag alone must be enough for "type:d".
    SelectionItem cache = file("cache"), src = file("src");
    cache.directory = src.directory = true;
    struct Case {
        const char* expression;
        SelectionItem item;
        bool matches;
    };
    // Letters within one term are alternatives, with or without a comma, while separate terms must
    // all hold: "type:fd type:d" leaves directories only. A directory also needs a term without a
    // minus that names d. So "cache" refuses the directory cache although the name fits, and
    // "-type:l" refuses it although it is no link. A file without an entry fails "type:f" but
    // passes an empty selection.
    const Case cases[] = {
        {"type:f", file("r", &regular), true},
        {"type:f", file("l", &link), false},
        {"type:f", cache, false},
        {"type:f", file("unknown"), false},
        {"type:l", file("l", &link), true},
        {"type:fl", file("l", &link), true},
        {"type:f,l", file("r", &regular), true},
        {"type:p", file("p", &fifo), true},
        {"type:s", file("s", &socket), true},
        {"type:c", file("c", &character), true},
        {"type:b", file("b", &block), true},
        {"type:B", file("b", &block), true},
        {"type:c", file("b", &block), false},
        {"type:d", cache, true},
        {"type:d", file("r", &regular), false},
        {"type:dl", src, true},
        {"type:dl", file("l", &link), true},
        {"type:d cache", cache, true},
        {"type:d cache", src, false},
        {"type:d -cache", src, true},
        {"type:fd type:d", cache, true},
        {"type:fd type:d", file("r", &regular), false},
        // Not naming d: files of any other kind, and no directory.
        {"-type:l", file("r", &regular), true},
        {"-type:l", file("l", &link), false},
        {"-type:l", cache, false},
        {"type:d -type:d", cache, false},
        {"", cache, false},
        {"cache", cache, false},
        {"", file("p", &fifo), true},
        {"", file("unknown"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " on " + std::string(c.item.name));
        EXPECT_EQ(parsed(c.expression).matches(c.item), c.matches);
    }
    EXPECT_TRUE(parsed("type:fd").selectsDirectories());
    // Excluding files does not amount to asking for directories; only naming d does.
    EXPECT_FALSE(parsed("-type:f").selectsDirectories());
}

TEST(Selection, PathsAreMatchedBelowTheStartAcrossSlashes) {
    struct Below {
        const char* path;
        const char* root;
        const char* below;
    };
    // pathBelow() takes off the start and a slash at the end, so the start itself becomes empty. A
    // path that is not below the start comes back whole, as "/x/y" does.
    const Below belows[] = {
        {"/r/a/b.txt", "/r/", "a/b.txt"},
        {"/r/", "/r/", ""},
        {"/r/a/", "/r/", "a"},
        {"/r/a", "/r/", "a"},
        {"/x/y", "/r/", "/x/y"},
        {"/etc/passwd", "/", "etc/passwd"},
    };
    for (const Below& b : belows)
        EXPECT_EQ(Selection::pathBelow(b.path, b.root), b.below) << b.path;
    EXPECT_EQ(directoryName("/r/a/"), "a");
    EXPECT_EQ(directoryName("/r/a"), "a");
    // The root has no name besides its slash, so that slash is not taken off.
    EXPECT_EQ(directoryName("/"), "/");

    struct Case {
        const char* expression;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"path:*/cache/*", "cache/x", true}, // at the start itself too
        {"path:*/cache/*", "src/cache/x", true},
        {"path:*/cache/*", "a/b/cache/c/d", true},
        {"path:*/cache/*", "src/cachex/y", false},
        {"path:*/cache/*", "cache", false},
        {"path:src/*", "src/a/b.c", true},
        {"path:src/*", "lib/src/a", false},
        {"path:/src/*", "src/a", true},
        {"path:cache", "a/cache/b", true}, // plain text: anywhere
        {"path:cache", "a/b", false},
        {"path:*.C", "a/b.c", true},
        {"path:a?b", "a/b", true},
        {"path:\"My Docs/*\"", "My Docs/x", true},
        {"-path:*/.git/*", ".git/config", false},
        {"-path:*/.git/*", "src/main.c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " on " + c.path);
        const Selection s = parsed(c.expression);
        EXPECT_TRUE(s.needsPath());
        // The name is the same for every case, so the path alone decides. It is given relative to
        // the start, in the form pathBelow() returns.
        SelectionItem item = file("x");
        item.path = c.path;
        EXPECT_EQ(s.matches(item), c.matches);
    }
    EXPECT_FALSE(parsed("*.txt size>1").needsPath());
}

} // namespace
} // namespace pellex
