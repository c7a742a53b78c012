// SPDX-License-Identifier: MIT
#include "output/PrintRun.h"

#include "platform/DirListing.h"
#include "search/ColumnTable.h"

#include <charconv>

namespace pellex {

std::string_view printTitle(Column column, DigestKind checksum) {
    if (column == Column::Checksum && checksum != DigestKind::None)
        return digestName(checksum);
    return columnDescriptor(column).printTitle;
}

std::string pageLineText(int choice, std::string_view searchPath, int32_t pageNumber,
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

std::string renderedText(size_t i, size_t n) {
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
    bool beginDocument(double) override { return true; }
    bool beginPage(int32_t) override { return true; }
    void drawText(int32_t, int32_t, std::string_view, int32_t) override {}
    int32_t textWidth(std::string_view) const override { return 0; }
    bool endDocument() override { return true; }
    void abortDocument() override {}
};

// Whether a page that starts with row first goes on with the folder of the
// heading in force: not when it starts with a heading of its own, nor with the
// total of another folder, which under that heading would read as its total.
bool continuesHeading(const ListingView& rows, size_t first, std::string_view heading) {
    switch (rows.kind(first)) {
    case RowKind::Directory:
        return false;
    case RowKind::FolderTotal: {
        RowFacts facts;
        DirEntry entry;
        std::string path;
        return rows.store().facts(rows.storeIndex(first), facts, entry, path) &&
               facts.path == heading;
    }
    default:
        return true;
    }
}

} // namespace

int32_t rowsPerPage(const PageMetrics& metrics, bool headerOn, bool footerOn) {
    PrintSettings s;
    s.metrics = metrics;
    s.headerChoice = headerOn ? int(PageLine::Page) : 0;
    s.footerChoice = footerOn ? int(PageLine::Page) : 0;
    NoCanvas none;
    PrintRun probe(s, none);
    probe.lineOnPage_ = 1;
    probe.pageNumber_ = 1;
    probe.startPage();
    // The line counter grows by one a row, so the page fills after at most
    // linesPerPage rows, and always after at least one.
    int32_t rows = 1;
    while (!probe.endRow())
        ++rows;
    return rows;
}

int32_t countPages(const ListingView& rows, const PrintSettings& settings) {
    if (rows.empty())
        return 1;
    PageIndex index(settings);
    index.advance(rows, SIZE_MAX);
    const size_t pages = index.pages().size();
    return pages > INT32_MAX ? INT32_MAX : int32_t(pages);
}

int32_t countPages(const ListingView& rows, const PageMetrics& metrics, bool headerOn,
                   bool footerOn) {
    PrintSettings s;
    s.metrics = metrics;
    s.headerChoice = headerOn ? int(PageLine::Page) : 0;
    s.footerChoice = footerOn ? int(PageLine::Page) : 0;
    return countPages(rows, s);
}

namespace {

// The room of a row's path: its slot, and on over the empty cells after it, as
// a folder's heading runs up to its "Directory".
int32_t pathRoom(const PrintSettings& s, const ListingRow& row) {
    int slot = 0;
    for (int c = 1; c < kSlotCount; ++c) {
        if (!s.visible[c])
            continue;
        ++slot;
        if (!row.field(Column(c)).empty())
            return std::max(s.pathRoom, s.slotX[slot] - s.averageChar - s.slotX[0]);
    }
    return std::max(s.pathRoom, s.metrics.pageWidth - s.slotX[0]);
}

// Clear of what the canvas measures, which rounds on its own.
constexpr int32_t kNameSlack = 2;

} // namespace

int32_t rowLines(const PrintSettings& s, const ListingView& rows, size_t i, int32_t perPage) {
    // A page of two lines could not hold the pair after a repeated heading.
    if (!s.nameWidth || s.pathRoom == kAnyWidth || perPage < 3 || rows.kind(i) != RowKind::File)
        return 1;
    const ListingRow row = rows[i];
    const std::string_view name = row.path.substr(pathNameStart(row.path));
    return s.nameWidth(name) + kNameSlack > pathRoom(s, row) ? 2 : 1;
}

PageIndex::PageIndex(const PrintSettings& settings)
    : s_(settings),
      perPage_(size_t(rowsPerPage(settings.metrics, settings.headerOn(), settings.footerOn()))) {}

bool PageIndex::advance(const ListingView& rows, size_t count) {
    // The run's rule: a page after a break repeats the heading when the next
    // row goes on with its folder (continuesHeading) and the page has more
    // than that line.
    const size_t n = rows.size();
    const size_t end = n - next_ > count ? next_ + count : n;
    for (; next_ < end; ++next_) {
        const bool isHeading = rows.kind(next_) == RowKind::Directory;
        const auto lines = size_t(rowLines(s_, rows, next_, int32_t(perPage_)));
        if (pages_.empty() || used_ + lines > perPage_) {
            const bool continued =
                !pages_.empty() && heading_ != PageStart::kNoHeading && perPage_ > 1 &&
                continuesHeading(rows, next_, rows.store().path(rows.storeIndex(heading_)));
            used_ = continued ? 1 : 0;
            pages_.push_back({next_, heading_});
        }
        used_ += lines;
        if (isHeading)
            heading_ = next_;
    }
    return next_ == n;
}

PrintRun::PrintRun(const PrintSettings& settings, PrintCanvas& canvas)
    : s_(settings), canvas_(canvas) {}

PrintResult PrintRun::print(const ListingView& rows, const StatusFn& status, int copies,
                            const StopFn& stop) {
    const size_t n = rows.size();
    if (n == 0)
        return PrintResult::NothingToPrint;
    if (!canvas_.beginDocument(s_.pointSize))
        return PrintResult::Failed;
    perPage_ = rowsPerPage(s_.metrics, s_.headerOn(), s_.footerOn());
    const bool repeatHeadings = perPage_ > 1;
    for (int copy = 0; copy < copies; ++copy) {
        rowsPrinted_ = 0;
        hasHeading_ = false;
        // No page is begun after the last row, even when it filled its page.
        for (size_t i = 0; i < n;) {
            pageNumber_ = i == 0 ? 1 : pageNumber_ + 1;
            if (stop && stop()) {
                canvas_.abortDocument();
                return PrintResult::Stopped;
            }
            if (!startPageAt(rows, i, repeatHeadings)) {
                canvas_.abortDocument();
                return PrintResult::Failed;
            }
            i = printPageRows(rows, i, status);
        }
    }
    return canvas_.endDocument() ? PrintResult::Printed : PrintResult::Failed;
}

bool PrintRun::printPage(const ListingView& rows, const PageStart& start, int32_t pageNumber) {
    pageNumber_ = pageNumber;
    hasHeading_ = start.headingRow != PageStart::kNoHeading;
    if (hasHeading_)
        heading_ = rows[start.headingRow].path;
    perPage_ = rowsPerPage(s_.metrics, s_.headerOn(), s_.footerOn());
    const bool repeatHeadings = perPage_ > 1;
    if (!startPageAt(rows, start.firstRow, repeatHeadings))
        return false;
    printPageRows(rows, start.firstRow, {});
    return true;
}

bool PrintRun::startPageAt(const ListingView& rows, size_t first, bool repeatHeadings) {
    y_ = s_.metrics.lineHeight;
    lineOnPage_ = 1;
    rowLinesUsed_ = 0;
    if (!startPage())
        return false;
    if (first > 0 && hasHeading_ && repeatHeadings && continuesHeading(rows, first, heading_)) {
        printContinued();
        endRow();
        ++rowLinesUsed_;
    }
    return true;
}

size_t PrintRun::printPageRows(const ListingView& rows, size_t first, const StatusFn& status) {
    // The page ends by the line count PageIndex keeps, which is where endRow()
    // finds it full.
    const size_t n = rows.size();
    size_t i = first;
    while (i < n && rowLinesUsed_ < perPage_) {
        const int32_t lines = rowLines(s_, rows, i, perPage_);
        if (rowLinesUsed_ + lines > perPage_)
            break;
        if (status)
            status(renderedText(i, n));
        const ListingRow row = rows[i];
        printRow(row, lines == 2);
        if (rows.kind(i) == RowKind::Directory) {
            heading_ = row.path;
            hasHeading_ = true;
        }
        rowsPrinted_ = ++i;
        endRow();
        rowLinesUsed_ += lines;
    }
    if (s_.footerOn())
        printFooter();
    return i;
}

bool PrintRun::startPage() {
    if (!canvas_.beginPage(pageNumber_))
        return false;
    if (s_.headerOn())
        printHeader();
    printTitles();
    return true;
}

void PrintRun::printRow(const ListingRow& row, bool ownLine) {
    column_ = 0;
    slot_ = 0;
    if (s_.visible[size_t(Column::Status)])
        canvas_.drawText(kLeftMargin, y_, row.status, s_.statusRoom);
    if (ownLine) {
        printPath(row.path, s_.metrics.pageWidth - s_.slotX[0]);
        endRow();
    } else {
        printPath(row.path, s_.pathRoom == kAnyWidth ? kAnyWidth : pathRoom(s_, row));
    }
    for (int c = 1; c < kSlotCount; ++c)
        printColumn(row.field(Column(c)));
}

void PrintRun::printPath(std::string_view path, int32_t room) {
    if (room == kAnyWidth) {
        canvas_.drawText(s_.slotX[0], y_, path, kAnyWidth);
        return;
    }
    const std::string text =
        fitPath(path, room, [this](std::string_view t) { return canvas_.textWidth(t); });
    canvas_.drawText(s_.slotX[0], y_, text, kAnyWidth);
}

void PrintRun::printContinued() {
    const int32_t room = s_.metrics.pageWidth - s_.slotX[0] - canvas_.textWidth(kContinued);
    std::string text =
        fitPath(heading_, room, [this](std::string_view t) { return canvas_.textWidth(t); });
    text += kContinued;
    canvas_.drawText(s_.slotX[0], y_, text, kAnyWidth);
}

bool PrintRun::endRow() {
    const PageMetrics& m = s_.metrics;
    ++lineOnPage_;
    y_ += m.lineHeight;
    // Leave the last two lines free for the footer.
    if (s_.footerOn() && int64_t(y_) + 2 * int64_t(m.lineHeight) > m.pageHeight)
        lineOnPage_ = m.linesPerPage + 1;
    return lineOnPage_ > m.linesPerPage;
}

void PrintRun::printColumn(std::string_view text) {
    ++column_;
    if (s_.visible[column_])
        drawInSlot(Column(column_), ++slot_, text);
}

void PrintRun::drawInSlot(Column column, int slot, std::string_view text) {
    const int32_t right = s_.rightEdge[size_t(column)];
    const int32_t x = right ? right - canvas_.textWidth(text) : s_.slotX[slot];
    canvas_.drawText(x, y_, text, kAnyWidth);
}

void PrintRun::printTitles() {
    if (!s_.headerOn())
        y_ = s_.metrics.lineHeight;
    if (s_.visible[size_t(Column::Status)])
        canvas_.drawText(kLeftMargin, y_, columnDescriptor(Column::Status).printTitle, kAnyWidth);
    canvas_.drawText(s_.slotX[0], y_, columnDescriptor(Column::Path).printTitle, kAnyWidth);
    int slot = 0;
    for (int c = 1; c < kSlotCount; ++c)
        if (s_.visible[c])
            drawInSlot(Column(c), ++slot, printTitle(Column(c), s_.checksum));
    y_ += 2 * s_.metrics.lineHeight;
    lineOnPage_ += 3;
}

void PrintRun::printHeader() {
    y_ = s_.metrics.lineHeight;
    canvas_.drawText(kLeftMargin, y_, pageLine(s_.headerChoice), pageLineRoom());
    y_ *= 3;
    lineOnPage_ += 3;
}

void PrintRun::printFooter() {
    y_ = s_.metrics.pageHeight - s_.metrics.lineHeight;
    canvas_.drawText(kLeftMargin, y_, pageLine(s_.footerChoice), pageLineRoom());
}

int32_t PrintRun::pageLineRoom() const {
    // A header or footer runs as far as the page, not off it.
    return s_.metrics.pageWidth > kLeftMargin ? s_.metrics.pageWidth - kLeftMargin : kAnyWidth;
}

std::string PrintRun::pageLine(int choice) const {
    if (choice == int(PageLine::Contents) && !s_.contentsLine.empty())
        return s_.contentsLine;
    return pageLineText(choice, s_.searchPath, pageNumber_, s_.pageCount);
}

} // namespace pellex
