// SPDX-License-Identifier: MIT
// Page metrics, column slots, the spacing text, the rows a page holds and the
// path as it prints in its room.
#include "PrintTestSupport.h"
#include "output/PrintRun.h"
#include "output/PrinterCanvas.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>

using namespace pellex;

TEST(PrintLayout, SlotsFollowTheSpacingText) {
    // Widths: path 240, time 100, size 60.
    struct Case {
        const char* spacing;
        ColumnSlots x;
    };
    const Case cases[] = {
        {"Default", {50, 290, 390, 490, 590, 650, 710, 770, 830, 890, 950, 1010}},
        {"0.0", {50, 290, 390, 490, 590, 650, 710, 770, 830, 890, 950, 1010}},
        {"0.00", {50, 290, 390, 490, 590, 650, 710, 770, 830, 890, 950, 1010}},
        {"1.00", {50, 320, 450, 580, 710, 800, 890, 980, 1070, 1160, 1250, 1340}},
        {"1.50", {50, 350, 510, 670, 830, 950, 1070, 1190, 1310, 1430, 1550, 1670}},
        {"0.10", {50, 305, 420, 535, 650, 725, 800, 875, 950, 1025, 1100, 1175}},
        {"-1.00", {50, 260, 330, 400, 470, 500, 530, 560, 590, 620, 650, 680}},
        {"-0.10", {50, 275, 360, 445, 530, 575, 620, 665, 710, 755, 800, 845}},
        // 0.7 has no exact binary form; the text still means seven tenths: 3 * (100 / 13).
        {"0.70", {50, 311, 432, 553, 674, 755, 836, 917, 998, 1079, 1160, 1241}},
        {"-1.50", {50, 230, 270, 310, 350, 350, 350, 350, 350, 350, 350, 350}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computeSlots(240, 100, 60, spacingGap(c.spacing, 100)), c.x) << c.spacing;
}

TEST(PrintLayout, SpacingTextSteps) {
    auto steps = [](std::string text, bool up, int n) {
        for (int i = 0; i < n; ++i)
            text = stepSpacing(text, up);
        return text;
    };
    EXPECT_EQ(steps("0.0", true, 1), "0.10");
    EXPECT_EQ(steps("0.0", false, 1), "-0.10");
    EXPECT_EQ(steps("0.00", true, 15), "1.50");
    EXPECT_EQ(steps("0.00", true, 16), "1.50");
    EXPECT_EQ(steps("0.00", false, 15), "-1.50");
    EXPECT_EQ(steps("0.00", false, 40), "-1.50");
    EXPECT_EQ(steps(steps("0.00", true, 1), false, 1), "0.00");
    EXPECT_EQ(steps(steps("0.00", false, 3), true, 3), "0.00");
    EXPECT_EQ(steps("-1.50", true, 8), "-0.70");
}

TEST(PrintLayout, PageMetricsAndOrientation) {
    PageMetrics m = takePageMetrics(8, 600, 4800, 6000);
    EXPECT_EQ(m.lineHeight, 93);
    EXPECT_EQ(m.pageHeight, 4800);
    EXPECT_EQ(m.linesPerPage, 51);
    EXPECT_EQ(takePageMetrics(8, 300, 2400, 3000).lineHeight, 46);
    applyOrientation(m, PageOrientation::Portrait);
    EXPECT_EQ(m.pageHeight, 6000);
    EXPECT_EQ(m.linesPerPage, 64);
    applyOrientation(m, PageOrientation::Landscape);
    EXPECT_EQ(m.pageHeight, 4800);
    EXPECT_EQ(m.linesPerPage, 51);
}

TEST(PrintLayout, RowsPerPageByTheBreakRule) {
    const PageMetrics m = takePageMetrics(8, 600, 4800, 6000); // 51 lines
    EXPECT_EQ(rowsPerPage(m, false, false), 48);
    EXPECT_EQ(rowsPerPage(m, false, true), 47);
    EXPECT_EQ(rowsPerPage(m, true, false), 45);
    EXPECT_EQ(rowsPerPage(m, true, true), 45);
    // A page height just short of the next line: the footer rule still gives N - 4.
    const PageMetrics odd = takePageMetrics(8, 600, 51 * 93 + 92, 6000);
    EXPECT_EQ(rowsPerPage(odd, false, true), 47);

    // Rows without folder headings: the page count is the rows over the rows a page holds.
    const auto pagesOf = [&](int rows, bool header, bool footer) {
        Search search;
        test::fillRows(search, rows);
        return countPages(search.rows, m, header, footer);
    };
    EXPECT_EQ(pagesOf(0, false, false), 1);
    EXPECT_EQ(pagesOf(1, false, false), 1);
    EXPECT_EQ(pagesOf(48, false, false), 1);
    EXPECT_EQ(pagesOf(49, false, false), 2);
    EXPECT_EQ(pagesOf(96, false, false), 2);
    EXPECT_EQ(pagesOf(120, true, false), 3);
    EXPECT_EQ(pagesOf(136, true, true), 4);
}

TEST(PrintLayout, OddPrinterDividesByNothing) {
    // A resolution that rounds the line height to 0.
    PageMetrics m = takePageMetrics(8, 1, 4800, 6000);
    EXPECT_EQ(m.lineHeight, 0);
    EXPECT_EQ(m.linesPerPage, 0);
    applyOrientation(m, PageOrientation::Portrait);
    EXPECT_EQ(m.linesPerPage, 0);
    // Each page then holds the one row printed before the break test, and a
    // folder's heading is not repeated where it would take the page's only line.
    Search search;
    search.rows.append({"/data/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    test::fillRows(search, 4);
    EXPECT_EQ(countPages(search.rows, m, true, true), 5);
}

namespace {

// Texts that fit their designed slots: path 240, times 100, sizes 60, an average
// character 10, "Path/File" 50 wide.
ColumnMeasures fittingTexts() {
    ColumnMeasures m;
    m.pathWidth = 240;
    m.timeWidth = 100;
    m.sizeWidth = 60;
    m.widest = {200, 80, 80, 80, 50, 40, 40};
    m.pathTitle = 50;
    m.averageChar = 10;
    return m;
}

// Every width in proportion to the font size, as a real font's nearly are.
MeasureAt scaled(const ColumnMeasures& at8) {
    return [at8](double size) {
        auto scale = [size](int32_t w) { return int32_t(w * size / 8 + 0.5); };
        ColumnMeasures m = at8;
        m.pathWidth = scale(at8.pathWidth);
        m.timeWidth = scale(at8.timeWidth);
        m.sizeWidth = scale(at8.sizeWidth);
        for (int32_t& w : m.widest)
            w = scale(w);
        m.pathTitle = scale(at8.pathTitle);
        m.averageChar = scale(at8.averageChar);
        m.shortestPath = scale(at8.shortestPath);
        return m;
    };
}

constexpr std::array<bool, ColumnCount> kAllColumns = {true, true, true, true,
                                                       true, true, true, false};

// The right end of the widest text of every visible column from the path on.
int32_t rowEnd(const ColumnFit& fit, const std::array<bool, ColumnCount>& visible,
               const ColumnMeasures& m) {
    int32_t end = 0;
    int slot = 0;
    for (int c = 0; c < kSlotCount; ++c)
        if (visible[c])
            end = std::max(end, fit.slotX[slot++] +
                                    (c == 0 && fit.pathRoom ? fit.pathRoom : m.widest[c]));
    return end;
}

} // namespace

TEST(PrintLayout, SlotsAsDesignedWhereTheTextsFit) {
    const char* spacings[] = {"Default", "1.00", "1.50", "0.10", "-1.00"};
    for (const char* spacing : spacings) {
        const ColumnFit fit = fitColumns(kAllColumns, spacing, 100000, scaled(fittingTexts()));
        EXPECT_EQ(fit.slotX, computeSlots(240, 100, 60, spacingGap(spacing, 100))) << spacing;
        EXPECT_EQ(fit.pathRoom, 0);
        EXPECT_EQ(fit.pointSize, 8);
    }
}

TEST(PrintLayout, SlotsWidenForTheWidestTextOfTheirColumn) {
    struct Case {
        const char* what;
        std::array<bool, ColumnCount> visible;
        std::array<int32_t, ColumnCount> widest;
        int32_t pathWidth;
        ColumnSlots x; // "1.00" spacing: a gap of 30
    };
    const Case cases[] = {
        // A time of 130 takes 140 with its average character; a size of 55 takes 65.
        {"wide times",
         kAllColumns,
         {200, 130, 80, 95, 50, 55, 40},
         240,
         {50, 320, 490, 620, 755, 845, 940, 1030, 1120, 1210, 1300, 1390}},
        // Attributes of 120 in slot 1, designed 100 wide; the hidden columns take no slot.
        {"hidden times",
         {true, false, false, false, true, true, true},
         {200, 0, 0, 0, 120, 40, 40},
         240,
         {50, 320, 480, 610, 740, 830, 920, 1010, 1100, 1190, 1280, 1370}},
        // No file row set the path length: "Path/File" (50) still keeps its slot.
        {"no file rows",
         kAllColumns,
         {50, 80, 80, 80, 50, 40, 40},
         0,
         {50, 140, 270, 400, 530, 620, 710, 800, 890, 980, 1070, 1160}},
    };
    for (const Case& c : cases) {
        ColumnMeasures m = fittingTexts();
        m.widest = c.widest;
        m.pathWidth = c.pathWidth;
        const ColumnFit fit = fitColumns(c.visible, "1.00", 100000, scaled(m));
        EXPECT_EQ(fit.slotX, c.x) << c.what;
    }
}

TEST(PrintLayout, TheRowStaysOnThePage) {
    ColumnMeasures m = fittingTexts();
    m.widest[0] = 1500; // a long path
    // At 8 points the columns after the path need 3 * 100 + 2 * 60 + 40 = 460, the
    // path at least its title and an average character, 60, beside the margin: 570.
    for (int32_t page : {1200, 800, 570}) {
        SCOPED_TRACE(page);
        const ColumnFit fit = fitColumns(kAllColumns, "Default", page, scaled(m));
        EXPECT_EQ(fit.pointSize, 8);
        EXPECT_LE(rowEnd(fit, kAllColumns, m), page);
        EXPECT_EQ(fit.pathRoom, fit.slotX[1] - fit.slotX[0] - m.averageChar);
        EXPECT_GE(fit.pathRoom, m.pathTitle);
    }
    // Narrower still: the font shrinks, just enough.
    for (int32_t page : {560, 400}) {
        SCOPED_TRACE(page);
        const ColumnFit fit = fitColumns(kAllColumns, "Default", page, scaled(m));
        const ColumnMeasures at = scaled(m)(fit.pointSize);
        EXPECT_LT(fit.pointSize, 8);
        EXPECT_LE(rowEnd(fit, kAllColumns, at), page);
        EXPECT_GE(fit.pathRoom, at.pathTitle);
        EXPECT_LE(fit.pathRoom, at.pathTitle + at.averageChar);
        const ColumnMeasures big = scaled(m)(fit.pointSize * 1.03);
        EXPECT_GT(50 + big.pathTitle + big.averageChar + 3 * big.timeWidth + 2 * big.sizeWidth +
                      big.widest[6],
                  page);
    }
    // The path alone: it runs to the edge of the page.
    const std::array<bool, ColumnCount> pathOnly = {true, false, false, false, false, false, false};
    const ColumnFit alone = fitColumns(pathOnly, "Default", 1000, scaled(m));
    EXPECT_EQ(alone.pathRoom, 1000 - 50);
    EXPECT_EQ(alone.pointSize, 8);
}

TEST(PrintLayout, TheFontShrinksForNamesDownToSixPoints) {
    ColumnMeasures m = fittingTexts();
    m.widest[0] = 1500;   // a long path
    m.shortestPath = 300; // its name after "…/"
    // At 8 points the row needs 50 + 300 + 10 + 460 = 820 to keep every name whole.
    struct Case {
        int32_t page;
        double least, most; // the point size
        bool namesWhole;
    };
    const Case cases[] = {
        {1000, 8, 8, true},      // the path slot narrows, the names stay whole
        {700, 6.01, 7.99, true}, // the font shrinks for the names
        {600, 6, 6, false},      // not below 6 points for them: the longest are shortened
        {400, 1, 5.99, false},   // below 6 only to keep the row on the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const ColumnFit fit = fitColumns(kAllColumns, "Default", c.page, scaled(m));
        const ColumnMeasures at = scaled(m)(fit.pointSize);
        EXPECT_GE(fit.pointSize, c.least);
        EXPECT_LE(fit.pointSize, c.most);
        EXPECT_LE(rowEnd(fit, kAllColumns, at), c.page);
        EXPECT_EQ(fit.pathRoom >= at.shortestPath, c.namesWhole) << fit.pathRoom;
        EXPECT_GE(fit.pathRoom, at.pathTitle);
    }
}

// A change report's status prints at the margin and moves the row right by its
// width, a fifth of the page at most, and the row still ends on the page.
TEST(PrintLayout, StatusComesFirstAndTakesAFifthOfThePageAtMost) {
    std::array<bool, ColumnCount> visible = kAllColumns;
    visible[size_t(Column::Status)] = true;
    struct Case {
        int32_t status; // its widest text
        int32_t page;
        int32_t pathStart;
        int32_t statusRoom;
    };
    const Case cases[] = {
        {90, 100000, 50 + 100, 0},          // as wide as its text and an average character
        {30000, 100000, 50 + 19990, 19980}, // a fifth of what lies right of the margin
        {400, 1050, 50 + 200, 190},         // on a narrow page too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ColumnMeasures m = fittingTexts();
        m.widest[size_t(Column::Status)] = c.status;
        const ColumnFit fit = fitColumns(visible, "Default", c.page, scaled(m));
        EXPECT_EQ(fit.pointSize, 8);
        EXPECT_EQ(fit.slotX[0], c.pathStart);
        EXPECT_EQ(fit.statusRoom, c.statusRoom);
        EXPECT_LE(rowEnd(fit, visible, m), c.page);
        // Without the status the slots are where they were, only further left.
        const ColumnFit plain = fitColumns(kAllColumns, "Default", 100000, scaled(m));
        if (c.page == 100000) {
            for (int s = 0; s < kSlotCount; ++s)
                EXPECT_EQ(fit.slotX[s] - plain.slotX[s], c.pathStart - 50) << s;
        }
    }
}

TEST(PrintLayout, MeasuredTextsOnThePrinter) {
    QPrinter printer(QPrinter::HighResolution);
    auto measure = [&](std::string_view t, int32_t n) {
        return measurePrinterText(printer, 8, t, n);
    };
    const int32_t time20 = measure("", 20);
    ASSERT_GT(time20, 0);
    // Characters a text lacks still take room: a short text spans its count.
    EXPECT_GT(measure("Unknown", 12), measure("Unknown", 7));
    EXPECT_EQ(measure("Unknown", 7), measure("Unknown and more", 7));

    // The widest text by its printed width, not its length, and not only ASCII.
    const QFontMetricsF fm(printFont(), &printer);
    auto width = [&](const char* text) {
        return int32_t(std::ceil(fm.horizontalAdvance(QString::fromUtf8(text)) - 1e-6));
    };
    Search options;
    options.rows.append({"/data/", "", "", "", "Directory", "", ""});
    options.rows.append({"iiiiiiiiiiiiiiii", "1", "2", "3", "Archived", "1KB", "1"});
    options.rows.append({"WWWWWWWWW", "1", "2", "3", "Hidden/Archived", "1KB", "1"});
    options.rows.append({"ÄÄÄÄÄÄÄÄ", "1", "2", "3", "Archived", "1KB", "123456"});
    for (int i = 0; i < 500; ++i)
        options.rows.append({"mm", "1", "2", "3", "Archived", "1KB", "1"});
    const ColumnTexts texts(options.rows, 16, printer);
    const ColumnMeasures m = texts.measure(printer, 8);
    EXPECT_EQ(m.widest[0],
              std::max({width("WWWWWWWWW"), width("ÄÄÄÄÄÄÄÄ"), width("iiiiiiiiiiiiiiii")}));
    EXPECT_EQ(m.widest[4], width("Hidden/Archived"));
    EXPECT_EQ(m.widest[1], width("Created")); // the title is wider than the texts
    EXPECT_EQ(m.pathWidth, measure("/data/", 16));
    EXPECT_EQ(m.timeWidth, time20); // the first row has no creation time
    EXPECT_EQ(m.sizeWidth, measure("Unknown", 12));
    // Half the size, half the width, near enough.
    EXPECT_NEAR(texts.measure(printer, 4).widest[4], m.widest[4] / 2, m.averageChar);
}

TEST(PrintLayout, PathsGiveUpTheirFolderPartBeforeTheName) {
    // Ten pixels a UTF-16 unit, as Qt counts the text it draws.
    const TextWidth width = [](std::string_view t) {
        return int32_t(10 * QString::fromUtf8(t.data(), qsizetype(t.size())).size());
    };
    struct Case {
        const char* path;
        int32_t room; // in units
        const char* printed;
    };
    const Case cases[] = {
        {"/home/ann/docs/report.txt", 25, "/home/ann/docs/report.txt"},
        // The folder part goes from the front, a folder at a time.
        {"/home/ann/docs/report.txt", 24, "…/ann/docs/report.txt"},
        {"/home/ann/docs/report.txt", 17, "…/docs/report.txt"},
        {"/home/ann/docs/report.txt", 16, "…/report.txt"},
        // Then the name stands alone while it fits.
        {"/home/ann/docs/report.txt", 11, "report.txt"},
        // A name longer than its room keeps its start and its extension.
        {"/home/ann/a-very-long-file-name.txt", 12, "a-very-….txt"},
        {"report-final-version.txt", 10, "repor….txt"}, // no folder part
        {"abcdefghijklmnop", 8, "abcde…op"},            // no extension: its last third
        {"a.verylongextension", 8, "a.ver…on"},         // an extension over half the room
        {".bashrc-and-more", 6, ".bas…e"},              // a leading dot starts no extension
        {"abcdef", 2, "a…"},                            // room for the start only
        // A folder's own path keeps its last folder.
        {"/a/b/c/", 4, "…/c/"},
        {"/data/reports/2024/", 9, "…/2024/"},
        // Characters stay whole: two-byte letters, a letter and its accent,
        // a character outside the BMP, and bytes that are not UTF-8.
        {"/x/ÄÖÜäöüßÄÖÜäöü.txt", 10, "ÄÖÜäö….txt"},
        {"e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81.txt",
         10,
         "e\xcc\x81"
         "e\xcc\x81….txt"},
        {"😀😀😀😀😀😀.txt", 10, "😀😀….txt"},
        {"ab\xff\xfe"
         "cdefghij.txt",
         20,
         "ab\xff\xfe"
         "cdefghij.txt"},
        {"ab\xff\xfe"
         "cdefghij.txt",
         9, "ab\xff\xfe….txt"},
        {"ab\xff\xfe"
         "cdefghij.txt",
         5, "ab…t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (" in " + std::to_string(c.room)));
        const std::string printed = fitPath(c.path, c.room * 10, width);
        EXPECT_EQ(printed, c.printed);
        EXPECT_LE(width(printed), c.room * 10);
    }
}
