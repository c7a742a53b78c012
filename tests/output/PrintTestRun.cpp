// SPDX-License-Identifier: MIT
// Print runs: to PDF files read back with pdftotext, and onto a recording canvas
// where exact positions matter.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "output/PrinterCanvas.h"

#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

#include <regex>

using namespace pellex;
using test::readPdfPages;

namespace {

using Pages = std::vector<std::vector<std::string>>;

// Prints the listing through printListing into a PDF in a temporary directory and reads the text
// back page by page. The printer is declared after dir and so is destroyed first, while the
// directory still exists. The result is checked with EXPECT, so an unexpected one marks the test
// as failed but the function still goes on.
Pages PrintToPdf(const Search& options, const PrintRequest& request,
                 PrintResult expect = PrintResult::Printed) {
    test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    test::setUpPdfPrinter(printer, dir / "out.pdf");
    EXPECT_EQ(
        printListing(printer, options.rows, options.options, options.totals.maxPathLength, request),
        expect);
    // The choice follows the expected result, not the actual one. A caller that expects no print
    // gets an empty list and must not index into it.
    if (expect != PrintResult::Printed)
        return {};
    return readPdfPages(dir / "out.pdf");
}

// The row numbers printed on a page, in order.
std::vector<int> RowsOn(const std::vector<std::string>& page) {
    std::vector<int> rows;
    // Anchored to the line start and to four digits with a space after them, so headings, titles
    // and page lines give no number. In "row0047 Archived" the group is "0047", which stoi reads
    // as decimal 47. Being static, the pattern is built once.
    static const std::regex row("^row(\\d{4}) ");
    std::smatch m;
    for (const std::string& line : page)
        if (std::regex_search(line, m, row))
            rows.push_back(std::stoi(m[1]));
    return rows;
}

// Consecutive row numbers to compare with RowsOn: RowsFrom(46, 45) gives 46 to 90.
std::vector<int> RowsFrom(int first, int count) {
    std::vector<int> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = first + i;
    return rows;
}

} // namespace

// Prints the same 100 rows with four header and footer choices and checks that each page holds its
// share, that the rows run on across the breaks and that the extra lines stand in their places.
TEST(PrintRun, RowsPerPageHeaderFooterAndTitles) {
    Search options;
    test::fillRows(options, 100);
    struct Case {
        // As the checks below show, 0 prints nothing, 2 prints "Page N" and 3 prints "Page N of
        // M".
        int header, footer;
        int perPage;
    };
    // 51 lines per page.
    const std::regex titles("Path/File +Created +Last Access +Written Last +Attributes +"
                            "Size/KB +Size/Bytes");
    // Of the 51 lines, 48 are left for rows without header and footer and 47 with a footer alone.
    // With a header it is 45, whether or not there is a footer.
    const Case cases[] = {{0, 0, 48}, {0, 3, 47}, {2, 0, 45}, {3, 2, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.header << " footer " << c.footer);
        PrintRequest request;
        request.headerChoice = c.header;
        request.footerChoice = c.footer;
        const Pages pages = PrintToPdf(options, request);
        // Rounds up, so a part-filled last page counts: (100 + 47) / 48 = 3 pages at 48 rows each.
        const size_t count = (100 + c.perPage - 1) / c.perPage;
        ASSERT_EQ(pages.size(), count);
        // Carried over from page to page, so a row lost or printed twice at a page break shows up
        // as a wrong number.
        int next = 1;
        for (size_t p = 0; p < pages.size(); ++p) {
            const auto& lines = pages[p];
            const std::vector<int> rows = RowsOn(lines);
            // Each page but the last must be full and the last takes the remainder: at 48 rows a
            // page that is 100 - 2 * 48 = 4.
            ASSERT_EQ(rows.size(), p + 1 < count ? size_t(c.perPage) : 100 - p * c.perPage);
            for (int r : rows)
                EXPECT_EQ(r, next++);
            const std::string page = "Page " + std::to_string(p + 1);
            const std::string pageOf = page + " of " + std::to_string(count);
            // Index of the titles line: 0 without a header, 1 when the header stands above it.
            size_t first = 0;
            if (c.header) {
                EXPECT_EQ(lines[first], c.header == 2 ? page : pageOf);
                ++first;
            }
            EXPECT_TRUE(std::regex_match(lines[first], titles)) << lines[first];
            if (c.footer) {
                EXPECT_EQ(lines.back(), c.footer == 2 ? page : pageOf);
            }
        }
    }
}

// Names with a line break, a tab, non-ASCII letters and a byte that is not UTF-8 must each stay
// within one printed line, and the header and footer must show the search path unharmed.
TEST(PrintRun, ContentsHeaderAndAwkwardNames) {
    Search options;
    options.rows.append({"/data/Ünï/", "", "", "", "Directory", "", ""});
    options.rows.append({"two\nlines,\ttab", "t", "t", "t", "Archived", "1KB", "5"});
    options.rows.append({"bad\xff", "t", "t", "t", "Archived", "1KB", "5"});
    options.totals.maxPathLength = 13;
    PrintRequest request;
    request.headerChoice = 1;
    request.footerChoice = 1;
    request.searchPath = "/data/Ünï/";
    const Pages pages = PrintToPdf(options, request);
    ASSERT_EQ(pages.size(), 1u);
    const auto& lines = pages[0];
    // Header, titles, three rows and footer. A line break let through from the second name would
    // make a seventh line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Contents of /data/Ünï/");
    EXPECT_EQ(lines[5], "Contents of /data/Ünï/");
    // Every row stays on its own line.
    EXPECT_EQ(lines[2].rfind("/data/Ünï/", 0), 0u) << lines[2];
    // rfind with position 0 tests for a prefix. The attribute is then looked for on the same line,
    // which shows that the name's line break did not push the row's fields down.
    EXPECT_EQ(lines[3].rfind("two", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("Archived"), std::string::npos);
    // The byte 0xff cannot occur in UTF-8 and prints as the replacement character U+FFFD.
    EXPECT_EQ(lines[4].rfind("bad\uFFFD", 0), 0u) << lines[4];
}

TEST(PrintRun, LinePositionsAndHiddenColumnsOnTheCanvas) {
    Search options;
    test::fillRows(options, 50);
    // With the three time columns hidden, the attributes move up from slot 4 to slot 1. The flags
    // have to be set before visibleColumns reads them.
    options.options.showCreationTime = options.options.showLastAccess =
        options.options.showWrittenLast = false;
    PrintSettings s;
    s.metrics = takePageMetrics(8, 600, 4800, 6000);
    // Round numbers far apart, so that an x position tells at once which slot a text went to.
    s.slotX = {50, 1000, 2000, 3000, 4000, 5000, 6000};
    s.visible = visibleColumns(options.options);
    s.footerChoice = 3;
    // Set by hand because PrintRun is used directly here. The footer prints this number after
    // "of", and 50 rows at 47 a page do make 2 pages.
    s.pageCount = 2;
    test::RecordingCanvas canvas;
    ASSERT_EQ(PrintRun(s, canvas).print(options.rows), PrintResult::Printed);
    ASSERT_EQ(canvas.pages, (std::vector<int32_t>{1, 2}));

    using T = test::RecordingCanvas::Text;
    const auto page1 = canvas.onPage(0);
    // Titles at L, moved left into slots 1 to 3; the k-th row at (2 + k) L.
    const std::vector<T> head = {{0, 50, 93, "Path/File"}, {0, 1000, 93, "Attributes"},
                                 {0, 2000, 93, "Size/KB"}, {0, 3000, 93, "Size/Bytes"},
                                 {0, 50, 279, "row0001"},  {0, 1000, 279, "Archived"},
                                 {0, 2000, 279, "2KB"},    {0, 3000, 279, "1500"}};
    // Compares the first eight texts in the order they were drawn: four titles at 93, then the
    // four fields of the first row at 3 * 93 = 279. The line between them stays empty.
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(page1[i].x, head[i].x) << i;
        EXPECT_EQ(page1[i].y, head[i].y) << i;
        EXPECT_EQ(page1[i].text, head[i].text) << i;
    }
    // 47 rows, then the footer one line above the bottom, on both pages.
    EXPECT_EQ(page1[page1.size() - 2].y, (2 + 47) * 93);
    for (size_t p = 0; p < 2; ++p) {
        // The footer is the last text drawn on its page, so back() finds it. Its y is 4800 - 93 =
        // 4707, below the last row at 49 * 93 = 4557.
        const T footer = canvas.onPage(p).back();
        EXPECT_EQ(footer.y, 4800 - 93);
        EXPECT_EQ(footer.text, "Page " + std::to_string(p + 1) + " of 2");
    }
}

// When the last row exactly fills its page, the run must stop there instead of beginning an empty
// third page, and the "of 2" in the footer must agree with that.
TEST(PrintRun, NoPageAfterAFullLastPage) {
    Search options;
    test::fillRows(options, 90); // two full pages of 45
    PrintRequest request;
    request.footerChoice = 3;
    request.headerChoice = 3;
    const Pages pages = PrintToPdf(options, request);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].back(), "Page 2 of 2");
    EXPECT_EQ(RowsOn(pages[0]), RowsFrom(1, 45));
    EXPECT_EQ(RowsOn(pages[1]), RowsFrom(46, 45));
}

TEST(PrintRun, AFolderGoingOnToAPageRepeatsItsHeading) {
    // 48 rows a page: a heading and 47 files, the heading again and 47 more;
    // the next heading begins page 3 and is not repeated there, but on page 4.
    Search options;
    // The Directory kind marks a row as a folder heading, which is what a following page repeats
    // with "(continued)".
    options.rows.append({"/data/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    test::fillRows(options, 94);
    options.rows.append({"/data/sub/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    // fillRows numbers its rows from 1 again at each call, so the second folder also starts at
    // row0001. Altogether there are 1 + 94 + 1 + 48 = 144 rows.
    test::fillRows(options, 48);
    PrintSettings s;
    s.metrics = takePageMetrics(8, 600, 4800, 6000);
    s.slotX = {50, 1000, 2000, 3000, 4000, 5000, 6000};
    s.visible = visibleColumns(options.options);
    test::RecordingCanvas canvas;
    ASSERT_EQ(PrintRun(s, canvas).print(options.rows), PrintResult::Printed);
    ASSERT_EQ(canvas.pages.size(), 4u);
    // The repeated headings are counted: 144 rows alone would fill 3 pages.
    EXPECT_EQ(countPages(options.rows, s.metrics, false, false), 4);

    // The first text of a page's k-th row line, at (2 + k) L.
    const auto rowLine = [&](size_t page, int k) {
        for (const auto& t : canvas.onPage(page))
            if (t.y == (2 + k) * 93)
                return t.text;
        return std::string();
    };
    EXPECT_EQ(rowLine(0, 1), "/data/");
    EXPECT_EQ(rowLine(0, 48), "row0047");
    EXPECT_EQ(rowLine(1, 1), "/data/ (continued)");
    EXPECT_EQ(rowLine(1, 2), "row0048");
    EXPECT_EQ(rowLine(1, 48), "row0094");
    // Page 2 ends exactly with the first folder's last file, so page 3 opens with a new heading.
    // Repeating "/data/" above it would name a folder that has no more rows.
    EXPECT_EQ(rowLine(2, 1), "/data/sub/");
    EXPECT_EQ(rowLine(2, 48), "row0047");
    EXPECT_EQ(rowLine(3, 1), "/data/sub/ (continued)");
    EXPECT_EQ(rowLine(3, 2), "row0048");
}

// Progress is reported before a row is printed, from the rows already done: four rows give 0, 25,
// 50 and 75 percent and no final 100.
TEST(PrintRun, RenderedProgress) {
    Search options;
    test::fillRows(options, 4);
    PrintSettings s;
    s.metrics = takePageMetrics(8, 600, 4800, 6000);
    s.visible = visibleColumns(options.options);
    test::RecordingCanvas canvas;
    std::vector<std::string> texts;
    PrintRun(s, canvas).print(options.rows, [&](const std::string& t) { texts.push_back(t); });
    EXPECT_EQ(texts, (std::vector<std::string>{"Rendered: 0.00%", "Rendered: 25.00%",
                                               "Rendered: 50.00%", "Rendered: 75.00%"}));
    EXPECT_EQ(renderedText(1, 3), "Rendered: 33.33%");
}

// 120 rows at 47 a page make pages of 47, 47 and 26 rows. Choosing pages 2 to 3 twice must give
// the sheets 2, 3, 2, 3, still numbered as in the whole run.
TEST(PrintRun, RangeAndCopiesChosenInTheDialog) {
    Search options;
    test::fillRows(options, 120); // 3 pages
    test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    test::setUpPdfPrinter(printer, dir / "out.pdf");
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    PrintRequest request;
    request.footerChoice = 2;
    // Called directly and not through PrintToPdf, which makes its own printer and could not carry
    // the range and copy count set above.
    ASSERT_EQ(printListing(printer, options.rows, options.options, 9, request),
              PrintResult::Printed);
    const Pages pages = readPdfPages(dir / "out.pdf");
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pages[i].back(), i % 2 ? "Page 3" : "Page 2");
    // The third sheet is page 2 of the second copy, so its rows are 48 to 94 again.
    EXPECT_EQ(RowsOn(pages[2]), RowsFrom(48, 47)); // 47 rows a page with a footer
}

TEST(PrintRun, NothingToPrintAndPrinterFailures) {
    Search empty;
    test::TempDir dir;
    PrintToPdf(empty, {}, PrintResult::NothingToPrint);

    Search options;
    test::fillRows(options, 200);
    QPrinter printer(QPrinter::HighResolution);
    // Two ways to fail: a file in a directory that does not exist cannot be opened, while
    // /dev/full opens but reports a full device on every write.
    for (const std::string& target : {dir / "missing/out.pdf", std::string("/dev/full")}) {
        test::setUpPdfPrinter(printer, target);
        EXPECT_EQ(printListing(printer, options.rows, options.options, 9, {}), PrintResult::Failed)
            << target;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir / "missing/out.pdf")));
}

TEST(PrintRun, APagePrintedAloneIsThatPageOfTheRun) {
    // Folders going on over page breaks, one starting a page; pages of 2 rows,
    // and of 1, too short to repeat a heading; names too wide for their slot,
    // each on a line of its own above the row's fields.
    Search options;
    options.rows.append({"/data/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    test::fillRows(options, 60);
    options.rows.append({"/data/sub/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    test::fillRows(options, 20);
    std::vector<std::string> longNames;
    // Twelve names of 90 to 101 bytes, on both sides of the limit of 95. Each is made of its own
    // letter, so a search for its ending cannot find another name.
    for (char c = 'a'; c < 'a' + 12; ++c) {
        longNames.push_back("/data/sub/" + std::string(size_t(90 + c - 'a'), c));
        options.rows.append({longNames.back(), "c", "a", "w", "Archived", "2KB", "1500"});
    }
    test::fillRows(options, 20);
    options.rows.append({"Sub Total = 1 Bytes", "", "", "", "", "", ""});
    options.rows.append({"/data/other/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    test::fillRows(options, 3);
    struct Case {
        int32_t pageHeight; // printer pixels, 93 a line
        int header, footer;
    };
    // At 93 pixels a line these heights give pages of 51, 51, 15, 6 and 4 lines, from roomy pages
    // down to ones with hardly any space for rows.
    for (const Case c :
         {Case{4800, 0, 0}, Case{4800, 3, 2}, Case{1400, 1, 3}, Case{560, 0, 0}, Case{372, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.pageHeight << " " << c.header << " " << c.footer);
        PrintSettings s;
        s.metrics = takePageMetrics(8, 600, c.pageHeight, 6000);
        s.slotX = {50, 1000, 2000, 3000, 4000, 5000, 6000};
        s.visible = visibleColumns(options.options);
        s.headerChoice = c.header;
        s.footerChoice = c.footer;
        s.searchPath = "/data/";
        // Paths shortened to 900 pixels: the names from 95 characters on print apart.
        s.pathRoom = 900;
        // Ten pixels a byte, so widths follow from lengths: the shortest of the long names, 90
        // bytes, is exactly the 900 pixels of pathRoom.
        s.nameWidth = [](std::string_view t) { return 10 * int32_t(t.size()); };
        // Counted after the metrics, header, footer and name settings are in place, since the
        // count depends on them, and before printing, since "Page N of M" shows it.
        s.pageCount = countPages(options.rows, s);
        test::RecordingCanvas run;
        ASSERT_EQ(PrintRun(s, run).print(options.rows), PrintResult::Printed);
        // A page of fewer than three lines prints every row on one line.
        const bool apart = rowsPerPage(s.metrics, s.headerOn(), s.footerOn()) > 2;
        for (const std::string& name : apart ? longNames : std::vector<std::string>{}) {
            // Drops the ten bytes of "/data/sub/". A shortened path loses its folder part first,
            // so the name itself is what must turn up at the end of some text.
            const std::string_view own = std::string_view(name).substr(10);
            const auto at = std::find_if(run.texts.begin(), run.texts.end(),
                                         [&](const auto& t) { return t.text.ends_with(own); });
            ASSERT_NE(at, run.texts.end()) << "whole: " << name;
            // A line of its own holds the whole path; a slot of 950 pixels holds 95 bytes.
            const bool ownLine = own.size() >= 95;
            EXPECT_EQ(at->text == name, ownLine) << at->text;
            // The text drawn after the name must be the row's creation time "c": one line lower
            // when the name has a line of its own, at the same height otherwise.
            ASSERT_NE(at + 1, run.texts.end());
            EXPECT_EQ((at + 1)->text, "c");
            EXPECT_EQ((at + 1)->y - at->y, ownLine ? s.metrics.lineHeight : 0) << name;
        }

        // Walked a few rows at a time, as the preview does.
        PageIndex index(s);
        // advance returns true once the last row is reached. Steps of 7 rows stop in the middle of
        // pages and folders, so the index has to carry its state from one call to the next.
        while (!index.advance(options.rows, 7)) {
        }
        const std::vector<PageStart>& pages = index.pages();
        ASSERT_EQ(pages.size(), run.pages.size());
        ASSERT_EQ(int32_t(pages.size()), s.pageCount);
        for (size_t p = 0; p < pages.size(); ++p) {
            test::RecordingCanvas alone;
            // printPage draws one page into a document that is already open, so the document is
            // begun here first.
            alone.beginDocument(s.pointSize);
            ASSERT_TRUE(PrintRun(s, alone).printPage(options.rows, pages[p], int32_t(p + 1)));
            const auto expected = run.onPage(p);
            const auto got = alone.onPage(0);
            // An ASSERT, because the loop below uses the same index for both lists.
            ASSERT_EQ(got.size(), expected.size()) << "page " << p + 1;
            for (size_t t = 0; t < got.size(); ++t) {
                EXPECT_EQ(got[t].text, expected[t].text) << "page " << p + 1;
                EXPECT_EQ(got[t].x, expected[t].x) << got[t].text;
                EXPECT_EQ(got[t].y, expected[t].y) << got[t].text;
                EXPECT_EQ(got[t].room, expected[t].room) << got[t].text;
            }
        }
    }
}

TEST(PrintRun, AFolderTotalStartingAPageRepeatsOnlyItsOwnFolder) {
    // A walked tree: the start's heading, 2 files and their sub-total, then
    // sub/'s heading, its files and sub-total, sub/'s total and the start's.
    // 48 rows a page: with 42 files in sub/ its total begins page 2 and goes on
    // under sub/'s heading; with 41 the start's total begins it, and sub/'s
    // heading, the last one printed, is not its folder.
    for (const int files : {42, 41}) {
        SCOPED_TRACE(files);
        test::TempDir tree;
        test::makeDir(tree / "sub");
        for (const char* name : {"a", "b"})
            test::writeFile(tree / name, "x");
        // Every file holds one byte, so the byte totals equal the file counts: 42 in sub/ and 44
        // for the whole tree.
        for (int i = 0; i < files; ++i)
            test::writeFile(tree / ("sub/f" + std::to_string(i)), "x");
        Search walked;
        walked.options.folderTotals = true;
        walked.searchTree(tree.path() + "/");
        // Besides the files of sub/ there are eight rows: two headings, the files a and b, two
        // sub-totals and two folder totals.
        ASSERT_EQ(walked.rows.size(), size_t(files) + 8);
        const std::string subTotal = "Folder Total = " + std::to_string(files) + " Bytes in " +
                                     std::to_string(files) + " files, 0 folders";
        const std::string startTotal = "Folder Total = " + std::to_string(files + 2) +
                                       " Bytes in " + std::to_string(files + 2) +
                                       " files, 1 folders";
        ASSERT_EQ(walked.rows.path(walked.rows.size() - 2), subTotal);
        ASSERT_EQ(walked.rows.path(walked.rows.size() - 1), startTotal);

        PrintSettings s;
        s.metrics = takePageMetrics(8, 600, 4800, 6000);
        s.slotX = {50, 1000, 2000, 3000, 4000, 5000, 6000};
        s.visible = visibleColumns(walked.options);
        s.pageCount = countPages(walked.rows, s);
        test::RecordingCanvas run;
        ASSERT_EQ(PrintRun(s, run).print(walked.rows), PrintResult::Printed);
        ASSERT_EQ(run.pages.size(), 2u);
        EXPECT_EQ(s.pageCount, 2);
        const auto rowLine = [&](size_t page, int k) {
            // Matching x as well keeps to the path column, where headings and totals print. An
            // empty string means the page has no such row line.
            for (const auto& t : run.onPage(page))
                if (t.y == (2 + k) * 93 && t.x == 50)
                    return t.text;
            return std::string();
        };
        // With 42 files, page 1 ends at the sub-total of sub/: 5 rows up to its heading, 42 files
        // and 1 make 48. With 41, the folder total of sub/ still fits as row 48 and the start's
        // total is left alone on page 2.
        if (files == 42) {
            EXPECT_EQ(rowLine(1, 1), tree.path() + "/sub/ (continued)");
            EXPECT_EQ(rowLine(1, 2), subTotal);
            EXPECT_EQ(rowLine(1, 3), startTotal);
        } else {
            EXPECT_EQ(rowLine(0, 48), subTotal);
            EXPECT_EQ(rowLine(1, 1), startTotal);
            EXPECT_EQ(rowLine(1, 2), "");
        }

        // Each page alone, from where the index says it starts, as the run printed it.
        PageIndex index(s);
        // The whole listing in one step, where the test above walks it in small ones.
        ASSERT_TRUE(index.advance(walked.rows, SIZE_MAX));
        ASSERT_EQ(index.pages().size(), run.pages.size());
        for (size_t p = 0; p < index.pages().size(); ++p) {
            test::RecordingCanvas alone;
            alone.beginDocument(s.pointSize);
            ASSERT_TRUE(
                PrintRun(s, alone).printPage(walked.rows, index.pages()[p], int32_t(p + 1)));
            // Comparing the texts as whole lists also catches a heading that is printed in one of
            // the two and absent from the other.
            std::vector<std::string> got, expected;
            for (const auto& t : alone.onPage(0))
                got.push_back(t.text);
            for (const auto& t : run.onPage(p))
                expected.push_back(t.text);
            EXPECT_EQ(got, expected) << "page " << p + 1;
        }
    }
}
