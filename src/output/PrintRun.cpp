#include "output/PrintRun.h"

#include <charconv>

namespace pellex {

std::string_view PrintTitle(Column c) {
    switch (c) {
    case Column::Path:
        return "Path/File";
    case Column::Created:
        return "Created";
    case Column::Access:
        return "Last Access";
    case Column::Written:
        return "Written Last";
    case Column::Attribute:
        return "Attributes";
    case Column::SizeKB:
        return "Size/KB";
    case Column::SizeByte:
        return "Size/Bytes";
    }
    return {};
}

std::string PageLineText(int choice, std::string_view searchPath, int32_t pageNumber,
                         int32_t pageCount) {
    std::string text;
    if (choice == int(PageLine::Contents)) {
        text = "Contents of ";
        text += searchPath;
    } else {
        text = "Page " + std::to_string(pageNumber);
        if (choice != int(PageLine::Page))
            text += " of " + std::to_string(pageCount);
    }
    return text;
}

std::string RenderedText(size_t i, size_t n) {
    // to_chars: the decimal point must not follow the locale.
    char buf[64];
    double percent = n ? double(i) * 100.0 / double(n) : 0.0;
    auto end = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 2).ptr;
    std::string text = "Rendered: ";
    text.append(buf, end);
    text += '%';
    return text;
}

namespace {

// Takes the lines of a page without drawing them, to count what fits.
class NoCanvas : public PrintCanvas {
public:
    bool Begin() override { return true; }
    bool BeginPage(int32_t) override { return true; }
    void TextOut(int32_t, int32_t, std::string_view) override {}
    bool End() override { return true; }
    void Abort() override {}
};

} // namespace

int32_t RowsPerPage(const PageMetrics& metrics, bool headerOn, bool footerOn) {
    PrintSettings s;
    s.Metrics = metrics;
    s.HeaderChoice = headerOn ? int(PageLine::Page) : 0;
    s.FooterChoice = footerOn ? int(PageLine::Page) : 0;
    NoCanvas none;
    TrelmPrintRun probe(s, none);
    probe.LineOnPage = 1;
    probe.PageNumber = 1;
    probe.StartPage();
    // The line counter grows by one a row, so the page fills after at most
    // LinesPerPage rows, and always after at least one.
    int32_t rows = 1;
    while (!probe.EndRow())
        ++rows;
    return rows;
}

int32_t CountPages(size_t rows, const PageMetrics& metrics, bool headerOn, bool footerOn) {
    if (rows == 0)
        return 1;
    size_t perPage = size_t(RowsPerPage(metrics, headerOn, footerOn));
    size_t pages = (rows + perPage - 1) / perPage;
    return pages > INT32_MAX ? INT32_MAX : int32_t(pages);
}

TrelmPrintRun::TrelmPrintRun(const PrintSettings& settings, PrintCanvas& canvas)
    : s_(settings), canvas_(canvas) {}

PrintResult TrelmPrintRun::Print(const TrelmListings& rows, const StatusFn& status, int copies) {
    const size_t n = rows.Count();
    if (n == 0)
        return PrintResult::NothingToPrint;
    if (!canvas_.Begin())
        return PrintResult::Failed;
    for (int copy = 0; copy < copies; ++copy) {
        LineOnPage = 1;
        PageNumber = 1;
        if (!StartPage()) {
            canvas_.Abort();
            return PrintResult::Failed;
        }
        for (size_t i = 0; i < n; ++i) {
            if (status)
                status(RenderedText(i, n));
            PrintRow(rows[i]);
            // No page is begun after the last row, even when it filled its page.
            if (EndRow() && i + 1 < n) {
                if (s_.FooterOn())
                    PrintFooter();
                CurrentY = s_.Metrics.LineHeight;
                LineOnPage = 1;
                ++PageNumber;
                if (!StartPage()) {
                    canvas_.Abort();
                    return PrintResult::Failed;
                }
            }
        }
        if (s_.FooterOn())
            PrintFooter();
    }
    return canvas_.End() ? PrintResult::Printed : PrintResult::Failed;
}

bool TrelmPrintRun::StartPage() {
    if (!canvas_.BeginPage(PageNumber))
        return false;
    if (s_.HeaderOn())
        PrintHeader();
    PrintTitles();
    return true;
}

void TrelmPrintRun::PrintRow(const TrelmFileListing& row) {
    ColumnIndex = 0;
    SlotIndex = 0;
    canvas_.TextOut(s_.ColumnX[0], CurrentY, row.Path);
    PrintColumn(row.Created);
    PrintColumn(row.Access);
    PrintColumn(row.Written);
    PrintColumn(row.Attribute);
    PrintColumn(row.SizeKB);
    PrintColumn(row.SizeByte);
}

bool TrelmPrintRun::EndRow() {
    const PageMetrics& m = s_.Metrics;
    ++LineOnPage;
    CurrentY += m.LineHeight;
    // Leave the last two lines free for the footer.
    if (s_.FooterOn() && int64_t(CurrentY) + 2 * int64_t(m.LineHeight) > m.PageHeight)
        LineOnPage = m.LinesPerPage + 1;
    return LineOnPage > m.LinesPerPage;
}

void TrelmPrintRun::PrintColumn(std::string_view text) {
    ++ColumnIndex;
    if (s_.ColumnVisible[ColumnIndex]) {
        ++SlotIndex;
        canvas_.TextOut(s_.ColumnX[SlotIndex], CurrentY, text);
    }
}

void TrelmPrintRun::PrintTitles() {
    if (!s_.HeaderOn())
        CurrentY = s_.Metrics.LineHeight;
    canvas_.TextOut(s_.ColumnX[0], CurrentY, PrintTitle(Column::Path));
    int slot = 0;
    for (int c = 1; c < ColumnCount; ++c)
        if (s_.ColumnVisible[c])
            canvas_.TextOut(s_.ColumnX[++slot], CurrentY, PrintTitle(Column(c)));
    CurrentY += 2 * s_.Metrics.LineHeight;
    LineOnPage += 3;
}

void TrelmPrintRun::PrintHeader() {
    CurrentY = s_.Metrics.LineHeight;
    canvas_.TextOut(s_.ColumnX[0], CurrentY,
                    PageLineText(s_.HeaderChoice, s_.SearchPath, PageNumber, s_.PageCount));
    CurrentY *= 3;
    LineOnPage += 3;
}

void TrelmPrintRun::PrintFooter() {
    CurrentY = s_.Metrics.PageHeight - s_.Metrics.LineHeight;
    canvas_.TextOut(s_.ColumnX[0], CurrentY,
                    PageLineText(s_.FooterChoice, s_.SearchPath, PageNumber, s_.PageCount));
}

} // namespace pellex
