// SPDX-License-Identifier: MIT
#pragma once

#include "output/PageLayout.h"
#include "search/ListingView.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellex {

// A text's room on paper when it has no limit.
inline constexpr int32_t kAnyWidth = 0;

// Where a printout is drawn. Texts are placed by their top-left point.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    // Opens the document, printing in the font of that size; false when the
    // printer cannot be used.
    virtual bool beginDocument(double pointSize) = 0;
    // Starts page pageNumber of the run (1 right after begin()). A new copy starts
    // again at 1. False when the printer failed.
    virtual bool beginPage(int32_t pageNumber) = 0;
    // A text wider than room (when room is not kAnyWidth) loses its middle to "…".
    virtual void drawText(int32_t x, int32_t y, std::string_view text, int32_t room) = 0;
    // How wide a text prints in the document's font.
    virtual int32_t textWidth(std::string_view text) const = 0;
    // Finishes the document; false when it could not be completed.
    virtual bool endDocument() = 0;
    // Drops a document that failed half way.
    virtual void abortDocument() = 0;
};

// Header and footer choices, by their index in the print window's lists.
enum class PageLine : int { None = 0, Contents = 1, Page = 2, PageOf = 3 };

// Everything a run prints with, computed beforehand.
struct PrintSettings {
    PageMetrics metrics;
    ColumnSlots slotX{};
    int32_t pathRoom = kAnyWidth;   // paths wider than this are shortened (fitPath)
    int32_t statusRoom = kAnyWidth; // a change report's status loses its middle
    double pointSize = kCanvasPointSize;
    std::array<int32_t, ColumnCount> rightEdge{}; // see ColumnFit
    int32_t averageChar = 0;
    std::array<bool, ColumnCount> visible{};
    DigestKind checksum = DigestKind::None; // names the checksum column's title
    int headerChoice = 0;
    int footerChoice = 0;
    std::string searchPath;
    // The header or footer line of the Contents choice in place of "Contents of "
    // and the folder: "Changes in FOLDER since DATE" for a change report.
    std::string contentsLine;
    int32_t pageCount = 1;
    // The width of a file's name in the print font, set when paths may be
    // shortened (pathRoom): a name wider than its room in the row prints whole
    // on a line of its own, the row's other fields on the line below.
    TextWidth nameWidth;
    bool headerOn() const { return headerChoice != 0; }
    bool footerOn() const { return footerChoice != 0; }
};

// A column's title on paper; the checksum column's is its algorithm's name.
std::string_view printTitle(Column column, DigestKind checksum);

// The text of a header or footer choice on a page.
std::string pageLineText(int choice, std::string_view searchPath, int32_t pageNumber,
                         int32_t pageCount);
// "Rendered: " i * 100 / n with two decimals, then "%".
std::string renderedText(size_t i, size_t n);

// What follows a folder's heading at the top of a page its files continue onto.
inline constexpr std::string_view kContinued = " (continued)";

// Lines a page holds for rows under the page-break rule of the run, at least 1.
int32_t rowsPerPage(const PageMetrics& metrics, bool headerOn, bool footerOn);
// Pages a run of the rows prints, the repeated headings and the names on lines
// of their own counted; 1 for no rows.
int32_t countPages(const ListingView& rows, const PrintSettings& settings);
int32_t countPages(const ListingView& rows, const PageMetrics& metrics, bool headerOn,
                   bool footerOn);

// The lines row i of rows takes on paper: 2 for a file whose name is wider than
// its room in the row (when a page holds three lines or more), else 1.
int32_t rowLines(const PrintSettings& settings, const ListingView& rows, size_t i, int32_t perPage);

// Where a page of a run starts: its first row and the folder heading in force
// there, by their places in the view; enough to print that page alone.
struct PageStart {
    static constexpr size_t kNoHeading = SIZE_MAX;
    size_t firstRow = 0;
    size_t headingRow = kNoHeading;
};

// Finds where each page of a run starts, walking the rows once, in steps of as
// many rows as the caller likes. Breaks fall by the line counter alone; only a
// name that may be too wide for its row is measured. settings must outlive it.
class PageIndex {
public:
    explicit PageIndex(const PrintSettings& settings);
    // Walks on over at most count rows of rows; true once every row is placed.
    bool advance(const ListingView& rows, size_t count);
    size_t rowsPlaced() const { return next_; }
    // The pages found so far; the last may grow until done.
    const std::vector<PageStart>& pages() const { return pages_; }
    std::vector<PageStart> takePages() { return std::move(pages_); }
    bool repeatsHeadings() const { return perPage_ > 1; }

private:
    const PrintSettings& s_;
    size_t perPage_;
    size_t next_ = 0;
    size_t used_ = 0;
    size_t heading_ = PageStart::kNoHeading;
    std::vector<PageStart> pages_;
};

enum class PrintResult { Printed, NothingToPrint, Failed, Stopped };

// One print run: rows in the view's order, titles on every page, the optional header
// and footer, page breaks by the line counter. A page that goes on with a folder's
// rows starts with its heading again, " (continued)" after it (when a page holds
// more than one row). It measures only the texts it shortens or aligns.
class PrintRun {
public:
    using StatusFn = std::function<void(const std::string&)>;
    using StopFn = std::function<bool()>;

    PrintRun(const PrintSettings& settings, PrintCanvas& canvas);

    // Prints every row `copies` times, each copy from page 1. status, when set,
    // gets the "Rendered: " text before each row; stop, when set, is asked before
    // each page, and a yes drops the document (Stopped).
    PrintResult print(const ListingView& rows, const StatusFn& status = {}, int copies = 1,
                      const StopFn& stop = {});
    // Rows of the current copy printed so far.
    size_t rowsPrinted() const { return rowsPrinted_; }

    // Prints page pageNumber (from 1) alone, as print() prints it, from where
    // PageIndex says it starts. The canvas document must be open. False when
    // the canvas failed to begin the page.
    bool printPage(const ListingView& rows, const PageStart& start, int32_t pageNumber);

private:
    friend int32_t rowsPerPage(const PageMetrics&, bool, bool);

    // Begins the page whose first row is first: header, titles, and the heading
    // of a folder going on. False when the canvas failed.
    bool startPageAt(const ListingView& rows, size_t first, bool repeatHeadings);
    // Prints rows from first to the last that fits, then the footer; returns the
    // row after them.
    size_t printPageRows(const ListingView& rows, size_t first, const StatusFn& status);

    bool startPage();
    // ownLine: the path on a line of its own, the other fields on the next.
    void printRow(const ListingRow& row, bool ownLine);
    void printPath(std::string_view path, int32_t room);
    void printContinued();
    // Moves below the row just printed; true when the page is full.
    bool endRow();
    void printColumn(std::string_view text);
    // Draws a text of the column in the slot: from its left, or to its right edge.
    void drawInSlot(Column column, int slot, std::string_view text);
    void printTitles();
    void printHeader();
    void printFooter();
    int32_t pageLineRoom() const;
    std::string pageLine(int choice) const;

    const PrintSettings& s_;
    PrintCanvas& canvas_;
    int32_t perPage_ = 1; // lines a page holds for rows
    // Run state, in printer pixels and lines.
    int32_t y_ = 0;            // top of the next line
    int32_t lineOnPage_ = 0;   // line counter of the page
    int32_t rowLinesUsed_ = 0; // lines of the page's rows printed
    int32_t pageNumber_ = 0;
    int32_t column_ = 0; // column of the row being printed
    int32_t slot_ = 0;   // slot of the last visible column printed
    size_t rowsPrinted_ = 0;
    std::string_view heading_; // path of the last folder heading printed, if any
    bool hasHeading_ = false;
};

} // namespace pellex
