#pragma once

#include "output/PrintRun.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

class QPrinter;

namespace pellex {

// The printing font: the application's default font at 8 points.
QFont canvasFont();

// Page metrics of a printer from its resolution and the printable area of its
// portrait page, whatever orientation it is set to now; set up for landscape.
PageMetrics readPageMetrics(const QPrinter& printer);

// Width of the first `chars` characters of a UTF-8 text in the printing font on
// the printer; each character the text lacks counts as an average character.
int32_t measurePrinterText(const QPrinter& printer, std::string_view text, int32_t chars);

// Draws a run on a QPrinter. Only the pages in the printer's page range are put
// on paper. A PDF file is written through a file of our own, so a failed write
// (a full disk) is noticed; a failed PDF is removed.
class PrinterCanvas : public PrintCanvas {
public:
    explicit PrinterCanvas(QPrinter& printer);
    ~PrinterCanvas() override;

    bool beginDocument() override;
    bool beginPage(int32_t pageNumber) override;
    void drawText(int32_t x, int32_t y, std::string_view text) override;
    bool endDocument() override;
    void abortDocument() override;

    // Copies the run must print itself: those the printer cannot make.
    int copiesToPrint() const;

private:
    bool failed() const;
    void dropFile();

    QPrinter& printer_;
    QFile file_;
    std::unique_ptr<QPdfWriter> pdf_;
    QPainter painter_;
    int ascent_ = 0;
    bool removable_ = false;   // the PDF is a regular file
    bool pageStarted_ = false; // a sheet is open on the device
    bool drawing_ = false;     // the current page is in the range
};

// Everything a printout needs besides the rows.
struct PrintRequest {
    PageOrientation orientation = PageOrientation::Landscape;
    int headerChoice = 0;
    int footerChoice = 0;
    std::string spacing{kDefaultSpacing};
    std::string searchPath;
};

// Lays out and prints a whole listing on a printer, as the print window does:
// for callers without a window.
PrintResult printListing(QPrinter& printer, const ListingStore& rows, const FormatOptions& flags,
                         uint32_t maxPathLength, const PrintRequest& request,
                         const PrintRun::StatusFn& status = {});

} // namespace pellex
