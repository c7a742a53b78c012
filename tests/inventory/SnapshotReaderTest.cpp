// SPDX-License-Identifier: MIT
// Snapshots read back: the JSON of one line, the times, and a whole listing
// written by the JSON Lines writer from a real tree.
#include "inventory/SnapshotReader.h"
#include "TestSupport.h"
#include "inventory/JsonLine.h"
#include "output/JsonLines.h"
#include "platform/ContentDigest.h"
#include "search/Search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellex;

namespace {

// Checks the reading side from its parts up to the whole: JsonLine parses one line into values,
// parseIsoTime reads one time, and SnapshotReader gives a listing back as rows. The round trip
// lists a temporary tree with writeSnapshot, then compares each file row with what statx and a new
// digest say of the same file. The last test reads a handwritten listing that has no header, so
// its roots come from the directory lines. A reader is opened first, then next() is called until
// it returns false, and error() tells a plain end from a failure.
TEST(JsonLine, DecodesStringsAndFindsMembers) {
    struct Case {
        const char* line;
        std::string text; // the decoded "s"
    } cases[] = {
        {R"({"s":"plain"})", "plain"},
        {R"({"s":"q\"b\\s\/n\nr\rt\tb\bf\f"})", "q\"b\\s/n\nr\rt\tb\bf\f"},
        {R"({"s":"\u0041\u00e9\u20ac"})", "A\xc3\xa9\xe2\x82\xac"},
        {R"({"s":"\ud83d\ude00"})", "\xf0\x9f\x98\x80"}, // a surrogate pair
        {R"({"s":"caf)"
         "\xc3\xa9"
         R"("})",
         "caf\xc3\xa9"},
        {R"( { "a" : [1, -2.5e3, true, false, null, {"x":[]}], "s" : "last" } )", "last"},
        {R"({"s":"first","s":"repeated"})", "repeated"},
    };
    // One parser takes all the lines in turn, so nothing of an earlier line may show in a later
    // one. Where a key is repeated, the last value wins.
    JsonLine json;
    for (const Case& c : cases) {
        ASSERT_TRUE(json.parse(c.line)) << c.line << ": " << json.error();
        const JsonValue* s = json.find(json.root(), "s");
        ASSERT_NE(s, nullptr) << c.line;
        EXPECT_EQ(s->type, JsonValue::Type::String);
        EXPECT_EQ(s->text, c.text) << c.line;
    }
    // A double cannot hold 18446744073709551615 exactly, so the number is taken from its text by
    // jsonUnsigned. One more must be refused, not wrapped to 0.
    ASSERT_TRUE(json.parse(R"({"a":[1,"two",null],"n":18446744073709551615})"));
    std::vector<JsonValue::Type> types;
    json.forEach(*json.find(json.root(), "a"),
                 [&](const JsonValue& v) { types.push_back(v.type); });
    EXPECT_EQ(types, (std::vector<JsonValue::Type>{JsonValue::Type::Number, JsonValue::Type::String,
                                                   JsonValue::Type::Null}));
    uint64_t n = 0;
    EXPECT_TRUE(jsonUnsigned(json.find(json.root(), "n")->text, n));
    EXPECT_EQ(n, UINT64_MAX);
    EXPECT_FALSE(jsonUnsigned("18446744073709551616", n));
    EXPECT_FALSE(jsonUnsigned("-1", n));
    EXPECT_FALSE(jsonUnsigned("1.0", n));
}

TEST(JsonLine, RefusesWhatIsNotJson) {
    // Each line has one thing wrong. In 01 the number ends after the 0, so the complaint is about
    // the missing comma. The 40 brackets are all closed, which leaves only their depth to refuse.
    struct Case {
        std::string line;
        const char* reason;
    } cases[] = {
        {R"({"a":1,})", "expected a key"},
        {R"({"a" 1})", "expected ':'"},
        {R"({"a":1)", "expected ',' or '}'"},
        {R"({"a":"open)", "string not closed"},
        {"{\"a\":\"tab\there\"}", "control character"},
        {R"({"a":"\x"})", "unknown escape"},
        {R"({"a":"\u12"})", "bad \\u escape"},
        {R"({"a":"\ud83d"})", "high surrogate"},
        {R"({"a":"\ude00"})", "lone low surrogate"},
        {R"({"a":01})", "expected ',' or '}'"},
        {R"({"a":1.})", "bad number"},
        {R"({"a":tru})", "unknown word"},
        {R"({"a":1} x)", "text after the end"},
        {"{\"a\":\"\xe9\"}", "not UTF-8"},
        {"", "value missing"},
        {std::string(40, '[') + std::string(40, ']'), "nested too deep"},
    };
    JsonLine json;
    for (const Case& c : cases) {
        EXPECT_FALSE(json.parse(c.line)) << c.line;
        // The reason need only be part of the message.
        EXPECT_NE(json.error().find(c.reason), std::string::npos) << c.line << ": " << json.error();
    }
}

TEST(IsoTime, ReadsWhatTheListingWritesAndNothingElse) {
    struct Case {
        const char* text;
        // Both 03:47:37+01:00 and 21:17:37-05:30 of the day before are 02:47:37 UTC, hence the
        // same seconds. The refused texts include a 29 February outside a leap year, a tenth digit
        // in the fraction, and an offset that is missing or lacks its colon.
        bool ok;
        int64_t seconds;
        // Counts forward from seconds, also before 1970: half a second before the epoch is -1 and
        // 500000000.
        long nanos;
    } cases[] = {
        {"1970-01-01T00:00:00.000000000+00:00", true, 0, 0},
        {"2026-12-16T03:47:37.123456789+01:00", true, 1797389257, 123456789},
        {"2026-12-15T21:17:37.000000001-05:30", true, 1797389257, 1},
        {"2024-02-29T12:00:00Z", true, 1709208000, 0},
        {"1969-12-31T23:59:59.5+00:00", true, -1, 500000000},
        {"1601-01-01T00:00:00.000000000+00:00", true, -11644473600, 0},
        {"2023-02-29T12:00:00Z", false, 0, 0},
        {"2023-02-29T12:00:00.000000000+00:00", false, 0, 0},
        {"2026-12-16T03:47:3x.123456789+01:00", false, 0, 0},
        {"2026-12-16T03:47:37.123456789+01:60", false, 0, 0},
        {"2026-13-01T00:00:00Z", false, 0, 0},
        {"2026-12-16T24:00:00Z", false, 0, 0},
        {"2026-12-16T03:47:37.1234567890Z", false, 0, 0},
        {"2026-12-16T03:47:37", false, 0, 0},
        {"2026-12-16 03:47:37Z", false, 0, 0},
        {"2026-12-16T03:47:37+0100", false, 0, 0},
        {"2026-12-16T03:47:37Z ", false, 0, 0},
    };
    for (const Case& c : cases) {
        struct timespec t {};
        EXPECT_EQ(parseIsoTime(c.text, t), c.ok) << c.text;
        // The result is looked at only after a success; what a refused text leaves in t is not
        // tested.
        if (c.ok) {
            EXPECT_EQ(int64_t(t.tv_sec), c.seconds) << c.text;
            EXPECT_EQ(t.tv_nsec, c.nanos) << c.text;
        }
    }
}

// Writes a snapshot of root the way pellex-list --format json does.
void writeSnapshot(const std::string& root, const std::string& file, DigestKind digest) {
    FormatOptions options;
    options.checksum = digest;
    Search engine(options);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    JsonLinesWriter writer(fd, options);
    // The header goes first, so that it opens the file, and the sink is set before the search,
    // whose findings reach the writer through it.
    writer.writeHeader(SnapshotHeader::now({root}, options));
    engine.sink = &writer;
    engine.searchTree(root);
    // Flushed while the descriptor is still open, and checked, so that a failed write is not taken
    // for a short listing.
    ASSERT_TRUE(writer.flush());
    ::close(fd);
}

// One count for both kinds of time, so that seconds and nanoseconds compare at once. An int64_t
// holds about 292 years either side of 1970.
int64_t nanos(const struct statx_timestamp& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Before 1970 the nanoseconds still add: -31536000 s and 5 ns give -31535999999999995.
int64_t nanos(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

TEST(SnapshotReader, GivesBackWhatTheWriterFound) {
    // An offset in half hours, so the offset is read back too.
    test::ScopedEnv zone("TZ", "Asia/Kolkata");
    ::tzset();
    test::TempDir dir;
    // The closing slash counts in root.size(), so cutting that many characters off a path leaves a
    // relative path without a leading slash.
    const std::string root = dir / "tree/";
    test::makeDir(dir / "tree");
    test::makeDir(dir / "tree/sub");
    // Names with bytes that JSON must escape or that are not UTF-8. The literal with \x01 is split
    // because the c after it would be read as another hex digit.
    const std::vector<std::string> names = {
        "plain.txt",
        "caf\xe9",
        "line\nbreak",
        "tab\tand \"quote\"",
        "back\\slash",
        "sub/\x01"
        "ctl",
        "sub/emoji \xf0\x9f\x98\x80",
        "sub/last",
    };
    // Sizes run from 0 to 700 bytes, each file with its own letter, so a row matched to the wrong
    // file shows in its size and digest.
    for (size_t i = 0; i < names.size(); ++i)
        test::writeFile(root + names[i], std::string(i * 100, char('a' + i)));
    // Nanoseconds, and a time before 1970.
    const struct timespec times[2] = {{-86400 * 365, 5}, {1234567890, 987654321}};
    // The access time comes first in the array, then the write time. Set after the file is
    // written, since writing would change them.
    ASSERT_EQ(::utimensat(AT_FDCWD, (root + "caf\xe9").c_str(), times, 0), 0);
    const std::string file = dir / "snap.jsonl";
    writeSnapshot(root, file, DigestKind::Sha256);

    SnapshotReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.error();
    ASSERT_TRUE(reader.hasHeader());
    EXPECT_EQ(reader.header().roots, std::vector<std::string>{root});
    EXPECT_EQ(reader.header().options.checksum, DigestKind::Sha256);
    InventoryRow row;
    // Counts how often each file comes, so a missing, doubled or unexpected row shows in the
    // comparison at the end.
    std::map<std::string, int> seen;
    FileDigester digester(DigestKind::Sha256);
    while (reader.next(row)) {
        // The root itself has an empty relative path.
        if (row.kind == RowKind::Directory) {
            EXPECT_TRUE(row.relative == "" || row.relative == "sub/") << row.path;
            continue;
        }
        ASSERT_EQ(row.kind, RowKind::File);
        const std::string path(row.path);
        EXPECT_EQ(std::string(row.relative), path.substr(root.size()));
        EXPECT_EQ(row.entry.Name, path.substr(path.rfind('/') + 1));
        ++seen[path.substr(root.size())];
        struct statx sx {};
        // Asked before the digest below reads the file, which could move its access time.
        ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_ALL, &sx), 0) << path;
        EXPECT_EQ(row.entry.Size, sx.stx_size) << path;
        EXPECT_EQ(nanos(row.entry.LastWriteExact), nanos(sx.stx_mtime)) << path;
        EXPECT_EQ(nanos(row.entry.LastAccessExact), nanos(sx.stx_atime)) << path;
        // Not every file system records a creation time; the mask says whether this one gave it.
        if (sx.stx_mask & STATX_BTIME) {
            EXPECT_EQ(nanos(row.entry.CreationExact), nanos(sx.stx_btime)) << path;
        }
        EXPECT_EQ(row.entry.Inode, sx.stx_ino);
        std::string hex;
        int error = 0;
        ASSERT_EQ(digester.digest(AT_FDCWD, path.c_str(), hex, error), FileDigester::Outcome::Done);
        EXPECT_EQ(row.digest, hex) << path;
        // These four facts must all be set; the mask leaves any others out of the check.
        EXPECT_EQ(row.facts & (kFactSize | kFactWritten | kFactDigest | kFactPlace),
                  unsigned(kFactSize | kFactWritten | kFactDigest | kFactPlace));
    }
    // The loop also ends on a failure, so an empty error is what shows the whole file was read.
    EXPECT_EQ(reader.error(), "");
    std::map<std::string, int> expected;
    for (const std::string& n : names)
        expected[n] = 1;
    EXPECT_EQ(seen, expected);
}

TEST(SnapshotReader, ListingWithoutHeaderTakesItsFirstDirectoryAsRoot) {
    test::TempDir dir;
    test::writeFile(dir / "old.jsonl",
                    "{\"type\":\"directory\",\"path\":\"photos/\"}\n"
                    "{\"type\":\"file\",\"path\":\"photos/a.png\",\"name\":\"a.png\","
                    "\"size\":5,\"written\":null}\n"
                    "{\"type\":\"subtotal\",\"directory\":\"photos/\",\"bytes\":5}\n"
                    "{\"type\":\"directory\",\"path\":\"music/\"}\n"
                    "{\"type\":\"file\",\"path\":\"music/\\u00e9.ogg\",\"name\":\"x\","
                    "\"path_bytes\":\"bXVzaWMv6S5vZ2c=\"}\n");
    SnapshotReader reader;
    ASSERT_TRUE(reader.open(dir / "old.jsonl")) << reader.error();
    EXPECT_FALSE(reader.hasHeader());
    // Right after opening, only the first directory is known as a root. music/ does not lie under
    // photos/, so it becomes root 1 once its line is read.
    EXPECT_EQ(reader.header().roots, std::vector<std::string>{"photos/"});
    InventoryRow row;
    std::vector<std::string> rows;
    while (reader.next(row))
        rows.push_back(std::to_string(row.root) + " " + std::string(row.relative) + " " +
                       std::to_string(row.entry.Size) + " " + std::to_string(row.line));
    EXPECT_EQ(reader.error(), "");
    // The base64 bytes win over the text.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"0  0 1", "0 a.png 5 2", "1  0 4", "1 \xe9.ogg 0 5"}));
    EXPECT_EQ(reader.header().roots, (std::vector<std::string>{"photos/", "music/"}));
}

} // namespace
