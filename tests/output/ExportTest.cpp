// SPDX-License-Identifier: MIT
#include "output/Export.h"
#include "TestSupport.h"
#include "output/JsonLines.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pellex;

namespace {

// Records the texts and answers cancel once a given number of texts was set.
class Recorder : public SearchStatus {
public:
    // The default limit of SIZE_MAX is out of reach, so a plain Recorder lets the export run to
    // its end. With a limit of 1, the cancel answer turns true as soon as the first status text
    // has arrived.
    explicit Recorder(size_t cancelAfter = SIZE_MAX) : cancelAfter_(cancelAfter) {}
    void setCaption(const std::string& c) override { caption = c; }
    // The view is copied into a string of its own, because the writer may reuse the buffer behind
    // it for the next row. The constructor from a view is explicit, hence emplace_back.
    void setStatusText(std::string_view t) override { texts.emplace_back(t); }
    bool cancelRequested() const override { return texts.size() >= cancelAfter_; }
    std::string caption;
    std::vector<std::string> texts;

private:
    size_t cancelAfter_;
};

// Takes pointers to the members to clear. Flags that are not listed keep the defaults of
// FormatOptions, so an expected text also depends on those defaults.
FormatOptions flagsWith(std::initializer_list<bool FormatOptions::*> off) {
    FormatOptions f;
    for (auto m : off)
        f.*m = false;
    return f;
}

void fill(ListingStore& store) {
    // Seven fields in column order: path, created, last access, last written, attributes, KB,
    // bytes. The file row has a different text in each field, so a swapped or misplaced column
    // changes the output.
    store.append({"/data/", "", "", "", "Directory", "", ""});
    store.append({"a.txt", "t1", "t2", "t3", "Archived/File", "2KB", "1500"});
    store.append({"Sub Total = 1500 Bytes", "", "", "", "", "", ""});
}

std::string exported(const ListingStore& store, const FormatOptions& flags, ExportType type) {
    test::TempDir dir;
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. After
    // a failed write the file is still read, and the caller's comparison runs on whatever is
    // there.
    EXPECT_EQ(writeListingFile(dir / "out", store, flags, type), ExportResult::Written);
    return test::readFile(dir / "out");
}

TEST(Export, LinesFollowTheColumnFlags) {
    ListingStore empty, rows;
    fill(rows);
    // The path column has no flag in this list, so it is still written when the six others are
    // off.
    const auto allOff = flagsWith({&FormatOptions::showCreationTime, &FormatOptions::showLastAccess,
                                   &FormatOptions::showWrittenLast, &FormatOptions::showAttributes,
                                   &FormatOptions::showSizeKB, &FormatOptions::showSizeBytes});
    struct Case {
        const char* what;
        // A reference, so both stores have to be declared before the cases and outlive them.
        const ListingStore& store;
        FormatOptions flags;
        ExportType type;
        std::string bytes;
    };
    // A separator follows each shown column except File Size Bytes, which ends the line. With that
    // column off, the line therefore ends in a separator: a.txt with five columns gives five
    // fields and five separators, "a.txt, t1, t3, Archived/File, 2KB, ". Empty fields keep their
    // separators, so columns stay in place. The comma form puts a space after the comma, the tab
    // form does not.
    const Case cases[] = {
        {"empty store",
         empty,
         {},
         ExportType::Comma,
         "Path/Names, File Creation Time, Last File Access, File Last Written, File Attributes, "
         "File Size KB, File Size Bytes\r\n"},
        {"all optional columns off", rows, allOff, ExportType::Comma,
         "Path/Names, \r\n/data/, \r\na.txt, \r\nSub Total = 1500 Bytes, \r\n"},
        {"last column off", rows,
         flagsWith({&FormatOptions::showSizeBytes, &FormatOptions::showLastAccess}),
         ExportType::Comma,
         "Path/Names, File Creation Time, File Last Written, File Attributes, File Size KB, \r\n"
         "/data/, , , Directory, , \r\n"
         "a.txt, t1, t3, Archived/File, 2KB, \r\n"
         "Sub Total = 1500 Bytes, , , , , \r\n"},
        {"all on, tab",
         rows,
         {},
         ExportType::Tab,
         "Path/Names\tFile Creation Time\tLast File Access\tFile Last Written\tFile Attributes\t"
         "File Size KB\tFile Size Bytes\r\n"
         "/data/\t\t\t\tDirectory\t\t\r\n"
         "a.txt\tt1\tt2\tt3\tArchived/File\t2KB\t1500\r\n"
         "Sub Total = 1500 Bytes\t\t\t\t\t\t\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exported(c.store, c.flags, c.type), c.bytes) << c.what;
}

TEST(Export, AViewWritesTheRowsItsOrderNamesInThatOrder) {
    ListingStore rows;
    fill(rows);
    const auto pathOnly =
        flagsWith({&FormatOptions::showCreationTime, &FormatOptions::showLastAccess,
                   &FormatOptions::showWrittenLast, &FormatOptions::showAttributes,
                   &FormatOptions::showSizeKB, &FormatOptions::showSizeBytes});
    // Positions in the store: 2 is the summary row, 0 the folder, and the file at 1 is left out.
    // Both vectors are declared before the cases, so they outlive the views made from them.
    const std::vector<uint32_t> backwards = {2, 0}, none;
    struct Case {
        const char* what;
        // The first case passes the store itself, which converts to a view of all its rows in the
        // order they were appended.
        ListingView view;
        std::string bytes;
    };
    const Case cases[] = {
        {"walk order", rows, "Path/Names\t\r\n/data/\t\r\na.txt\t\r\nSub Total = 1500 Bytes\t\r\n"},
        {"an order", ListingView(rows, backwards),
         "Path/Names\t\r\nSub Total = 1500 Bytes\t\r\n/data/\t\r\n"},
        // A filter that keeps nothing: no row, not every row.
        {"an empty order", ListingView(rows, none), "Path/Names\t\r\n"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        EXPECT_EQ(writeListingFile(dir / "out", c.view, pathOnly, ExportType::Tab),
                  ExportResult::Written);
        EXPECT_EQ(test::readFile(dir / "out"), c.bytes) << c.what;
    }
}

TEST(Export, FieldsThatWouldBreakTheLineAreQuoted) {
    // The size field numbers the rows from 1 to 8, so a mismatch shows which name it belongs to.
    // Names with a line break, a quote, or a blank at either end are quoted in both formats; a
    // blank inside a name is not a reason to quote, and the byte 0xff passes through unchanged.
    ListingStore rows;
    rows.append({"a, b.txt", "", "", "", "", "", "1"});
    rows.append({"line\nbreak", "", "", "", "", "", "2"});
    rows.append({"say \"hi\"", "", "", "", "", "", "3"});
    rows.append({"tab\there", "", "", "", "", "", "4"});
    rows.append({"plain\xff", "", "", "", "", "", "5"});
    rows.append({" lead", "", "", "", "", "", "6"});
    rows.append({"trail ", "", "", "", "", "", "7"});
    rows.append({"in side", "", "", "", "", "", "8"});
    const auto flags = flagsWith({&FormatOptions::showCreationTime, &FormatOptions::showLastAccess,
                                  &FormatOptions::showWrittenLast, &FormatOptions::showAttributes,
                                  &FormatOptions::showSizeKB});
    // In the comma form the comma forces quotes and the tab does not. A quote inside a quoted
    // field is doubled: say "hi" becomes "say ""hi""".
    EXPECT_EQ(exported(rows, flags, ExportType::Comma),
              "Path/Names, File Size Bytes\r\n\"a, b.txt\", 1\r\n\"line\nbreak\", 2\r\n"
              "\"say \"\"hi\"\"\", 3\r\ntab\there, 4\r\nplain\xff, 5\r\n"
              "\" lead\", 6\r\n\"trail \", 7\r\nin side, 8\r\n");
    // The same rows with the roles exchanged: now the tab forces quotes and "a, b.txt" stays bare.
    EXPECT_EQ(exported(rows, flags, ExportType::Tab),
              "Path/Names\tFile Size Bytes\r\na, b.txt\t1\r\n\"line\nbreak\"\t2\r\n"
              "\"say \"\"hi\"\"\"\t3\r\n\"tab\there\"\t4\r\nplain\xff\t5\r\n"
              "\" lead\"\t6\r\n\"trail \"\t7\r\nin side\t8\r\n");
}

TEST(Export, ExtensionIsForcedByType) {
    struct Case {
        const char* name;
        const char* ext;
        const char* result;
    };
    // Only what follows the last dot of the file name is replaced, so a.b.c becomes a.b.csv. The
    // dot in /My.Dir belongs to a folder and must not be taken for the start of an extension.
    const Case cases[] = {
        {"/data/list", ".csv", "/data/list.csv"},
        {"/data/list.txt", ".csv", "/data/list.csv"},
        {"/data/report.csv", ".txt", "/data/report.txt"},
        {"/My.Dir/list", ".csv", "/My.Dir/list.csv"},
        {"/data/a.b.c", ".csv", "/data/a.b.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeFileExtension(c.name, c.ext), c.result) << c.name;
}

TEST(Export, ProgressCountsDownAndCancelKeepsWholeLines) {
    ListingStore rows;
    fill(rows);
    test::TempDir dir;
    Recorder all;
    ASSERT_EQ(writeListingFile(dir / "all", rows, {}, ExportType::Comma, [&] { return &all; }),
              ExportResult::Written);
    EXPECT_EQ(all.caption, "Writing to the file, please wait...");
    // The count includes the row being written, so three rows run from 3 down to 1. The title line
    // is not counted and sets no text.
    EXPECT_EQ(all.texts,
              (std::vector<std::string>{"Files left: 3 File: /data/", "Files left: 2 File: a.txt",
                                        "Files left: 1 File: Sub Total = 1500 Bytes"}));

    // Cancel is already requested once the first row's text is set, yet that row must still be
    // written in full.
    Recorder cancelFirst(1);
    ASSERT_EQ(
        writeListingFile(dir / "cut", rows, {}, ExportType::Comma, [&] { return &cancelFirst; }),
        ExportResult::Cancelled);
    const std::string full = test::readFile(dir / "all");
    const std::string cut = test::readFile(dir / "cut");
    // The first search finds the end of the title at 115, the second starts at 117 and finds the
    // end of the "/data/" row at 144; adding 2 keeps its line break, which gives 146.
    size_t secondLineEnd = full.find("\r\n", full.find("\r\n") + 2) + 2;
    EXPECT_EQ(cut, full.substr(0, secondLineEnd)); // title and first row, complete
}

TEST(Export, OpenAndWriteFailuresAreReported) {
    ListingStore rows;
    fill(rows);
    // Turns true only if the writer asks for its status window.
    bool opened = false;
    EXPECT_EQ(writeListingFile("/nonexistent-folder/x.csv", rows, {}, ExportType::Comma,
                               [&]() -> SearchStatus* {
                                   opened = true;
                                   return nullptr;
                               }),
              ExportResult::OpenFailed);
    EXPECT_FALSE(opened); // no status window for a file that never opened
    // Save As writes files only: a device is refused before anything is written.
    EXPECT_EQ(writeListingFile("/dev/full", rows, {}, ExportType::Comma), ExportResult::NotRegular);
}

TEST(JsonLines, StringsAreValidJsonWhateverTheBytes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"line\nbreak\ttab\r\x01\x1f\x7f", "\"line\\nbreak\\ttab\\r\\u0001\\u001f\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // Stray, overlong, surrogate and cut-off bytes: one U+FFFD each.
        {"a\xff"
         "b",
         "\"a\xef\xbf\xbd"
         "b\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"end\xe2\x82", "\"end\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        // A fresh string each time, as the function adds to the end of what it is given.
        std::string out;
        appendJsonString(out, c.in);
        EXPECT_EQ(out, c.out);
    }
    // Each three bytes give four characters. One byte left over ends in "==", two in "=":
    // "caf\xe9" is "Y2Fm" for the first three bytes and "6Q==" for the fourth.
    const struct {
        std::string in, out;
    } base64[] = {{"", ""},        {"f", "Zg=="},           {"fo", "Zm8="},
                  {"foo", "Zm9v"}, {"caf\xe9", "Y2Fm6Q=="}, {"\xff\xfe\xfd\xfc", "//79/A=="}};
    for (const auto& c : base64) {
        std::string out;
        appendBase64(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(JsonLines, EachShownColumnWritesItsValueOnceInColumnOrder) {
    DirEntry e;
    e.Name = "a.txt";
    e.Attributes = 0x21; // archive, readonly
    // An unknown time is expected as null, with its key still present.
    e.CreationTime = e.LastAccessTime = e.LastWriteTime = kFileTimeUnknown;
    e.Size = 1500;
    // Octal: 0100000 marks a regular file, shown as the leading "-", and 0640 gives "rw-r-----".
    e.Mode = 0100640;
    e.Links = 2;
    // Holds a pointer to e, which therefore has to stay alive while the rows are written.
    const RowFacts facts{RowKind::File, "/data/a.txt", e.Name, &e, 0};
    const std::string head = R"({"type":"file","path":"/data/a.txt","name":"a.txt")";
    // Whatever the options: the owner, the mode and the links.
    const std::string tail =
        R"(,"uid":0,"gid":0,"owner":"root","group":"root","mode":"-rw-r-----","nlink":2})";
    using F = bool FormatOptions::*;
    const F allColumns[] = {&FormatOptions::showCreationTime, &FormatOptions::showLastAccess,
                            &FormatOptions::showWrittenLast,  &FormatOptions::showAttributes,
                            &FormatOptions::showSizeKB,       &FormatOptions::showSizeBytes};
    struct Case {
        std::vector<F> on;
        // The part expected between head and tail, the only part that changes with the options.
        std::string rest;
    };
    const Case cases[] = {
        {std::vector<F>(std::begin(allColumns), std::end(allColumns)),
         R"(,"created":null,"accessed":null,"written":null,"attributes":["archive","readonly"],"size":1500)"},
        // Either size column shows the one size.
        {{&FormatOptions::showSizeKB}, R"(,"size":1500)"},
        {{&FormatOptions::showSizeBytes}, R"(,"size":1500)"},
        {{&FormatOptions::showWrittenLast, &FormatOptions::showAttributes},
         R"(,"written":null,"attributes":["archive","readonly"])"},
        {{}, ""},
        // The added columns write nothing twice.
        {{&FormatOptions::showOwner, &FormatOptions::showGroup, &FormatOptions::showMode,
          &FormatOptions::showLinkTarget},
         ""},
    };
    for (const auto& c : cases) {
        FormatOptions options;
        // All six are cleared first, so that a case shows just the columns it names and not those
        // that are on by default.
        for (F f : allColumns)
            options.*f = false;
        for (F f : c.on)
            options.*f = true;
        test::TempDir dir;
        const std::string file = dir / "out.json";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        JsonLinesWriter writer(fd, options);
        // The row of texts is empty, so the expected values can only come from the facts.
        writer.row(ListingRow{}, facts);
        // The writer outlives the close below, so this call has to put the line out while the
        // descriptor is still open.
        EXPECT_TRUE(writer.flush());
        ::close(fd);
        // A JSON line ends in a bare "\n", unlike the "\r\n" of the comma and tab forms.
        EXPECT_EQ(test::readFile(file), head + c.rest + tail + "\n");
    }
}

} // namespace
