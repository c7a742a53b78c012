// Page metrics, column slots, the spacing text and the rows a page holds.
#include "output/PrintRun.h"
#include "output/PrinterCanvas.h"

#include <QPrinter>
#include <gtest/gtest.h>

using namespace pellex;

TEST(PrintLayout, SlotsFollowTheSpacingText) {
    // Widths: path 240, time 100, size 60.
    struct Case {
        const char* spacing;
        ColumnSlots x;
    };
    const Case cases[] = {
        {"Default", {50, 290, 390, 490, 590, 650, 710}},
        {"0.0", {50, 290, 390, 490, 590, 650, 710}},
        {"0.00", {50, 290, 390, 490, 590, 650, 710}},
        {"1.00", {50, 320, 450, 580, 710, 800, 890}},
        {"1.50", {50, 350, 510, 670, 830, 950, 1070}},
        {"0.10", {50, 305, 420, 535, 650, 725, 800}},
        {"-1.00", {50, 260, 330, 400, 470, 500, 530}},
        {"-0.10", {50, 275, 360, 445, 530, 575, 620}},
        // 0.7 has no exact binary form; the text still means seven tenths: 3 * (100 / 13).
        {"0.70", {50, 311, 432, 553, 674, 755, 836}},
        {"-1.50", {50, 230, 270, 310, 350, 350, 350}},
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

    EXPECT_EQ(countPages(0, m, false, false), 1);
    EXPECT_EQ(countPages(1, m, false, false), 1);
    EXPECT_EQ(countPages(48, m, false, false), 1);
    EXPECT_EQ(countPages(49, m, false, false), 2);
    EXPECT_EQ(countPages(96, m, false, false), 2);
    EXPECT_EQ(countPages(120, m, true, false), 3);
    EXPECT_EQ(countPages(136, m, true, true), 4);
}

TEST(PrintLayout, OddPrinterDividesByNothing) {
    // A resolution that rounds the line height to 0.
    PageMetrics m = takePageMetrics(8, 1, 4800, 6000);
    EXPECT_EQ(m.lineHeight, 0);
    EXPECT_EQ(m.linesPerPage, 0);
    applyOrientation(m, PageOrientation::Portrait);
    EXPECT_EQ(m.linesPerPage, 0);
    // Each page then holds the one row printed before the break test.
    EXPECT_EQ(countPages(5, m, true, true), 5);
}

TEST(PrintLayout, MeasuredSlotsFromTheFirstRow) {
    QPrinter printer(QPrinter::HighResolution);
    auto measure = [&](std::string_view t, int32_t n) { return measurePrinterText(printer, t, n); };
    const int32_t time20 = measure("", 20);
    ASSERT_GT(time20, 0);
    // Characters a text lacks still take room: a short text spans its count.
    EXPECT_GT(measure("Unknown", 12), measure("Unknown", 7));
    EXPECT_EQ(measure("Unknown", 7), measure("Unknown and more", 7));

    Search options;
    // The creation time was not recorded, and no file row set MaxPathLength.
    options.rows.append({"/data/", "", "", "", "Directory", "", ""});
    const ColumnSlots x = computeLayout(options.rows, 0, "1.00", measure);
    const int32_t gap = 3 * (time20 / 10);
    EXPECT_EQ(x[1], 50 + gap);
    EXPECT_EQ(x[2] - x[1], time20 + gap);
    EXPECT_EQ(x[4] - x[3], time20 + gap);
    EXPECT_EQ(x[6] - x[5], measure("Unknown", 12) + gap);
}
