// SPDX-License-Identifier: MIT
#pragma once

#include "output/ColumnTexts.h"
#include "output/PrintRun.h"
#include "platform/OutputFile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <optional>

class QPrinter;

namespace pellex {

// Page metrics of a printer from its resolution and printable area, set up for
// the orientation and paper it has now.
PageMetrics readPageMetrics(const QPrinter& printer);

// Draws a run on a QPrinter. Only the pages in the printer's page range are put
// on paper. A PDF file is written through a file of our own, so a failed write
// (a full disk) is noticed: by the printer's file name through a temporary that
// replaces the file when the PDF is whole, or to pdfFile, opened already, which
// the caller commits. A failed PDF is removed. A printer that a print preview
// paints on gets every page, once.
class PrinterCanvas : public PrintCanvas {
public:
    explicit PrinterCanvas(QPrinter& printer, OutputFile* pdfFile = nullptr);
    ~PrinterCanvas() override;

    bool beginDocument(double pointSize) override;
    bool beginPage(int32_t pageNumber) override;
    void drawText(int32_t x, int32_t y, std::string_view text, int32_t room) override;
    int32_t textWidth(std::string_view text) const override;
    bool endDocument() override;
    void abortDocument() override;
    // After memory ran out: lets go of the document without asking anything
    // more of Qt, which would allocate and may hold it half updated, and removes
    // the PDF file. What Qt holds of the document stays allocated.
    void abandonDocument();

    // Copies the run must print itself: those the printer cannot make.
    int copiesToPrint() const;
    // Why the document failed, as a person reads it; empty while nothing failed.
    const std::string& failure() const { return failure_; }

private:
    bool previewing() const;
    bool failed();
    void dropFile();

    QPrinter& printer_;
    OutputFile ownFile_;
    OutputFile* out_;
    bool borrowed_; // out_ is the caller's
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
    int ascent_ = 0;
    std::optional<QFontMetricsF> metrics_; // of the document's font on its device
    bool pageStarted_ = false;             // a sheet is open on the device
    bool drawing_ = false;                 // the current page is in the range
    std::string failure_;
};

// Everything a printout needs besides the rows and the printer.
struct PrintRequest {
    PageOrientation orientation = PageOrientation::Landscape; // for printListing
    int headerChoice = 0;
    int footerChoice = 0;
    std::string spacing{kDefaultSpacing};
    std::string searchPath;
    std::string contentsLine; // see PrintSettings
};

// The page metrics of the printer as it is set now (orientation, paper), the
// slots fitted to its printable width and the page count of the rows.
PrintSettings layOutPrintout(const QPrinter& printer, const ColumnTexts& texts,
                             const std::array<bool, ColumnCount>& visible,
                             const PrintRequest& request, const ListingView& rows);

// What a caller without a window adds to a run, and learns of it.
struct PrintControl {
    OutputFile* pdfFile = nullptr;  // the PDF goes here, opened already; the caller commits
    PrintRun::StopFn stopRequested; // asked before each page
    size_t rowsPrinted = 0;         // set also when memory runs out
};

// Prints the rows on the printer with the settings; on failure, failure (when
// given) says why. The document is titled with what it lists and names this
// program as its creator. When memory runs out the document is abandoned and
// std::bad_alloc goes on to the caller.
PrintResult printOn(QPrinter& printer, const PrintSettings& settings, const ListingView& rows,
                    const PrintRun::StatusFn& status = {}, std::string* failure = nullptr,
                    PrintControl* control = nullptr);

// Lays out and prints a whole listing on a printer in the request's orientation,
// as the print window does: for callers without a window.
PrintResult printListing(QPrinter& printer, const ListingView& rows, const FormatOptions& flags,
                         uint32_t maxPathLength, const PrintRequest& request,
                         const PrintRun::StatusFn& status = {}, std::string* failure = nullptr,
                         PrintControl* control = nullptr);

} // namespace pellex
