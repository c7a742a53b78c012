#include "output/PrinterCanvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinter>

#include <sys/stat.h>

namespace pellex {

QFont canvasFont() {
    QFont font = QApplication::font();
    font.setPointSize(kCanvasPointSize);
    return font;
}

PageMetrics readPageMetrics(const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    const QRect area = layout.paintRectPixels(printer.resolution());
    return takePageMetrics(kCanvasPointSize, printer.resolution(), area.width(), area.height());
}

int32_t measurePrinterText(const QPrinter& printer, std::string_view text, int32_t chars) {
    if (chars <= 0)
        return 0;
    const QFontMetrics fm(canvasFont(), &printer);
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Take whole code points, so a surrogate pair is never split.
    qsizetype end = 0;
    int32_t taken = 0;
    while (end < s.size() && taken < chars) {
        end += s.at(end).isHighSurrogate() && end + 1 < s.size() ? 2 : 1;
        ++taken;
    }
    return fm.horizontalAdvance(s.left(end)) + (chars - taken) * fm.averageCharWidth();
}

PrinterCanvas::PrinterCanvas(QPrinter& printer) : printer_(printer) {}

PrinterCanvas::~PrinterCanvas() {
    if (painter_.isActive())
        abortDocument();
}

int PrinterCanvas::copiesToPrint() const {
    return printer_.supportsMultipleCopies() ? 1 : std::max(1, printer_.copyCount());
}

bool PrinterCanvas::beginDocument() {
    QPaintDevice* device = &printer_;
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        file_.setFileName(printer_.outputFileName());
        if (printer_.outputFileName().isEmpty() || !file_.open(QIODevice::WriteOnly))
            return false;
        struct stat st;
        removable_ = fstat(file_.handle(), &st) == 0 && S_ISREG(st.st_mode);
        pdf_ = std::make_unique<QPdfWriter>(&file_);
        pdf_->setResolution(printer_.resolution());
        pdf_->setPageLayout(printer_.pageLayout());
        pdf_->setCreator(printer_.creator());
        pdf_->setTitle(printer_.docName());
        device = pdf_.get();
    }
    if (!painter_.begin(device)) {
        pdf_.reset();
        dropFile();
        return false;
    }
    painter_.setFont(canvasFont());
    ascent_ = painter_.fontMetrics().ascent();
    pageStarted_ = false;
    return true;
}

bool PrinterCanvas::beginPage(int32_t pageNumber) {
    const int from = printer_.fromPage(), to = printer_.toPage();
    drawing_ = from == 0 || (pageNumber >= from && pageNumber <= to);
    if (!drawing_)
        return true;
    // Opening the painter started the first sheet.
    if (pageStarted_) {
        const bool ok = pdf_ ? pdf_->newPage() : printer_.newPage();
        if (!ok || failed())
            return false;
    }
    pageStarted_ = true;
    return true;
}

void PrinterCanvas::drawText(int32_t x, int32_t y, std::string_view text) {
    if (drawing_)
        painter_.drawText(x, y + ascent_, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

bool PrinterCanvas::failed() const {
    return file_.isOpen() && file_.error() != QFileDevice::NoError;
}

bool PrinterCanvas::endDocument() {
    bool ok = painter_.end();
    pdf_.reset();
    if (file_.isOpen()) {
        ok = file_.flush() && ok && !failed();
        if (ok)
            file_.close();
        else
            dropFile();
    }
    return ok;
}

void PrinterCanvas::abortDocument() {
    if (!pdf_)
        printer_.abort();
    painter_.end();
    pdf_.reset();
    dropFile();
}

void PrinterCanvas::dropFile() {
    if (!file_.isOpen())
        return;
    file_.close();
    // A half-written PDF is of no use; a device or pipe written to stays.
    if (removable_)
        file_.remove();
}

PrintResult printListing(QPrinter& printer, const ListingStore& rows, const FormatOptions& flags,
                         uint32_t maxPathLength, const PrintRequest& request,
                         const PrintRun::StatusFn& status) {
    if (rows.size() == 0)
        return PrintResult::NothingToPrint;
    PrintSettings s;
    s.metrics = readPageMetrics(printer);
    applyOrientation(s.metrics, request.orientation);
    printer.setPageOrientation(request.orientation == PageOrientation::Portrait
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
    s.slotX = computeLayout(rows, maxPathLength, request.spacing,
                            [&](std::string_view text, int32_t chars) {
                                return measurePrinterText(printer, text, chars);
                            });
    s.visible = visibleColumns(flags);
    s.headerChoice = request.headerChoice;
    s.footerChoice = request.footerChoice;
    s.searchPath = request.searchPath;
    s.pageCount = countPages(rows.size(), s.metrics, s.headerOn(), s.footerOn());
    PrinterCanvas canvas(printer);
    return PrintRun(s, canvas).print(rows, status, canvas.copiesToPrint());
}

} // namespace pellex
