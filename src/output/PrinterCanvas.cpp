// SPDX-License-Identifier: MIT
#include "output/PrinterCanvas.h"

#include "platform/ErrorText.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrinter>
#include <QRawFont>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

namespace pellex {

namespace {
// What the end of a PDF may take: the subsets of its fonts and their tables.
constexpr size_t kTailRoom = size_t(32) << 20;
} // namespace

namespace {

// The length is passed along because a string_view need not end in a zero byte; bytes that are not
// valid UTF-8 become replacement characters.
QString fromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Measures the printable area as portrait whatever the printer is set to, then lets
// applyOrientation turn the result, so takePageMetrics gets its width and height in one fixed
// sense. Only the local copy of the layout is changed, not the printer.
PageMetrics readPageMetrics(const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    const PageOrientation orientation = layout.orientation() == QPageLayout::Portrait
                                            ? PageOrientation::Portrait
                                            : PageOrientation::Landscape;
    layout.setOrientation(QPageLayout::Portrait);
    const QRect area = layout.paintRectPixels(printer.resolution());
    PageMetrics m =
        takePageMetrics(kCanvasPointSize, printer.resolution(), area.width(), area.height());
    applyOrientation(m, orientation);
    return m;
}

// out_ points at the caller's file or at ownFile_, so the later code writes and discards through
// one pointer; borrowed_ decides who opens and commits it.
PrinterCanvas::PrinterCanvas(QPrinter& printer, OutputFile* pdfFile)
    : printer_(printer), out_(pdfFile ? pdfFile : &ownFile_), borrowed_(pdfFile != nullptr),
      painter_(std::make_unique<QPainter>()) {}

// An active painter here means that neither endDocument nor abortDocument ran. After
// abandonDocument painter_ is null, so nothing more is asked of Qt.
PrinterCanvas::~PrinterCanvas() {
    if (painter_ && painter_->isActive())
        abortDocument();
}

bool PrinterCanvas::previewing() const {
    // A print preview puts a recording engine in place of the printer's own.
    const QPaintEngine* engine = printer_.paintEngine();
    // No engine at all counts as not previewing.
    return engine && engine->type() == QPaintEngine::Picture;
}

int PrinterCanvas::copiesToPrint() const {
    if (previewing())
        return 1;
    // A printer that makes copies itself gets one run, or the copies would multiply: with a copy
    // count of 3 it returns 1 for such a printer and 3 for one that cannot. A count below 1 still
    // prints once.
    return printer_.supportsMultipleCopies() ? 1 : std::max(1, printer_.copyCount());
}

bool PrinterCanvas::beginDocument(double pointSize) {
    failure_.clear();
    QPaintDevice* device = &printer_;
    // Only a real PDF run goes through file_ and pdf_; paper and previews paint on the printer
    // directly. Later methods tell the two cases apart by whether these pointers are set.
    if (printer_.outputFormat() == QPrinter::PdfFormat && !previewing()) {
        if (!borrowed_) {
            const QByteArray name = QFile::encodeName(printer_.outputFileName());
            if (name.isEmpty()) {
                failure_ = "no file name was given";
                return false;
            }
            // A FIFO nobody reads is an error now, not a window that hangs.
            if (ownFile_.open(name.toStdString(), OutputFile::NonRegular::StreamWithoutWait) !=
                OutputFile::Opened::Ok) {
                // errno is read right after the failed open, before another call can overwrite it.
                failure_ = errorText(errno);
                return false;
            }
        }
        file_ = std::make_unique<QFile>();
        // The QFile only borrows the descriptor: with DontCloseHandle its close() leaves the
        // descriptor open for out_, which still has to commit or discard the file.
        if (!out_->isOpen() ||
            !file_->open(out_->fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            failure_ = "the file could not be written";
            dropFile();
            return false;
        }
        pdf_ = std::make_unique<QPdfWriter>(file_.get());
        // The layout was computed in the printer's pixels, so the PDF must have the same
        // resolution and page layout or the text would land elsewhere. Both are set before the
        // painter begins, since that opens the first page.
        pdf_->setResolution(printer_.resolution());
        pdf_->setPageLayout(printer_.pageLayout());
        pdf_->setCreator(printer_.creator());
        pdf_->setTitle(printer_.docName());
        device = pdf_.get();
    }
    if (!painter_->begin(device)) {
        failure_ = "the printer could not be opened";
        // pdf_ writes into file_, so it goes first.
        pdf_.reset();
        dropFile();
        return false;
    }
    painter_->setFont(printFont(pointSize));
    // A font whose file cannot be read would be drawn as shapes, or not at all.
    if (QRawFont::fromFont(painter_->font()).fontTable("head").isEmpty()) {
        failure_ = "the print font cannot be loaded";
        abortDocument();
        return false;
    }
    // Kept for drawText, whose y is the top of the line while QPainter places text by its
    // baseline.
    ascent_ = painter_->fontMetrics().ascent();
    metrics_.emplace(painter_->font(), painter_->device());
    // Stays false although the painter has a sheet open, so that the first page drawn uses that
    // sheet instead of leaving it blank.
    pageStarted_ = false;
    return true;
}

bool PrinterCanvas::beginPage(int32_t pageNumber) {
    const int from = printer_.fromPage(), to = printer_.toPage();
    // A first page of 0 means no range is set. Pages outside the range still succeed but draw
    // nothing: with range 3 to 5, page 2 only clears drawing_, page 3 takes the sheet already open
    // and page 4 asks for a new one.
    drawing_ = previewing() || from == 0 || (pageNumber >= from && pageNumber <= to);
    if (!drawing_)
        return true;
    // Opening the painter started the first sheet.
    if (pageStarted_) {
        const bool ok = pdf_ ? pdf_->newPage() : printer_.newPage();
        // Asked before ok is looked at, so that a file error gives its own reason rather than the
        // general one below. It also catches a write that failed while newPage() reported success.
        if (failed())
            return false;
        if (!ok) {
            failure_ = "the printer could not start a new page";
            return false;
        }
    }
    pageStarted_ = true;
    return true;
}

void PrinterCanvas::drawText(int32_t x, int32_t y, std::string_view text, int32_t room) {
    if (!drawing_)
        return;
    QString s = fromBytes(text);
    if (room != kAnyWidth) {
        // Text wider than room loses its middle, so both ends of a long path stay readable.
        const QFontMetrics fm = painter_->fontMetrics();
        if (fm.horizontalAdvance(s) > room)
            s = fm.elidedText(s, Qt::ElideMiddle, room);
    }
    painter_->drawText(x, y + ascent_, s);
}

// Rounds up so the text fits the width returned, but forgives a tiny floating-point excess:
// 120.0000001 gives 120, while 120.2 gives 121. Before beginDocument has set the metrics the width
// is 0.
int32_t PrinterCanvas::textWidth(std::string_view text) const {
    return metrics_ ? int32_t(std::ceil(metrics_->horizontalAdvance(fromBytes(text)) - 1e-6)) : 0;
}

// Besides answering, this records the reason in failure_, unless an earlier one is there. Without
// file_, when painting on the printer itself, it is false.
bool PrinterCanvas::failed() {
    if (file_ && file_->error() != QFileDevice::NoError) {
        // A short write (a file size limit) leaves Qt without the system's reason.
        if (failure_.empty())
            failure_ = file_->errorString() == QFile().errorString()
                           ? "the file could not be written"
                           : file_->errorString().toStdString();
        return true;
    }
    return false;
}

bool PrinterCanvas::endDocument() {
    // Qt embeds the fonts and writes the document's tail without checking its
    // allocations: short of room for that, memory has run out here already.
    if (void* room = std::malloc(kTailRoom))
        std::free(room);
    else
        throw std::bad_alloc();
    // The painter ends first because that makes Qt write the rest of the document; only then can
    // the writer go and the file be flushed and checked.
    bool ok = painter_->end();
    pdf_.reset();
    if (file_) {
        const bool flushed = file_->flush();
        // failed() stands first so that it runs even when the flush or the painter has failed, and
        // before close() and reset() lose the error.
        ok = !failed() && flushed && ok; // failed() keeps the reason
        file_->close();
        file_.reset();
        // Only a whole document in our own file is committed. A borrowed file is left open for the
        // caller when all went well, but is discarded on failure just the same.
        if (ok && !borrowed_ && !ownFile_.commit()) {
            ok = false;
            failure_ = errorText(errno);
        }
        if (!ok)
            out_->discard();
    }
    if (!ok && failure_.empty())
        failure_ = printer_.printerState() == QPrinter::Error ? "the printer reported an error"
                                                              : "the document was not finished";
    return ok;
}

// The printer is told to abort only when it is the device being painted on. The painter then ends
// before the PDF writer it may be drawing on is destroyed.
void PrinterCanvas::abortDocument() {
    if (!pdf_ && !previewing())
        printer_.abort();
    painter_->end();
    pdf_.reset();
    dropFile();
}

// The pointers are released rather than reset, so no Qt destructor runs; the objects are leaked on
// purpose.
void PrinterCanvas::abandonDocument() {
    (void)painter_.release();
    (void)pdf_.release();
    (void)file_.release();
    out_->discard();
}

// Does nothing when no PDF file is set up, so abortDocument can call it for every kind of device.
void PrinterCanvas::dropFile() {
    if (!file_)
        return;
    failed(); // keep the reason before the file forgets it
    file_->close();
    file_.reset();
    // A half-written PDF is of no use; a device or pipe written to stays.
    out_->discard();
}

PrintSettings layOutPrintout(const QPrinter& printer, const ColumnTexts& texts,
                             const std::array<bool, ColumnCount>& visible,
                             const PrintRequest& request, const ListingView& rows) {
    PrintSettings s;
    s.metrics = readPageMetrics(printer);
    // fitColumns gets a callback that measures the texts at a point size it asks for, so the fit
    // rests on this printer's own font widths.
    const ColumnFit fit =
        fitColumns(visible, request.spacing, s.metrics.pageWidth,
                   [&](double pointSize) { return texts.measure(printer, pointSize); });
    s.slotX = fit.slotX;
    s.pathRoom = fit.pathRoom;
    s.statusRoom = fit.statusRoom;
    s.pointSize = fit.pointSize;
    s.rightEdge = fit.rightEdge;
    s.averageChar = fit.averageChar;
    s.visible = visible;
    s.checksum = texts.checksum();
    s.headerChoice = request.headerChoice;
    s.footerChoice = request.footerChoice;
    s.searchPath = request.searchPath;
    s.contentsLine = request.contentsLine;
    if (s.pathRoom != kAnyWidth)
        s.nameWidth = printWidth(printer, s.pointSize);
    // Comes last because the count is made from the settings filled in above.
    s.pageCount = countPages(rows, s);
    return s;
}

PrintResult printOn(QPrinter& printer, const PrintSettings& settings, const ListingView& rows,
                    const PrintRun::StatusFn& status, std::string* failure, PrintControl* control) {
    const std::string& title =
        settings.contentsLine.empty() ? settings.searchPath : settings.contentsLine;
    // Title and creator must be set before run.print, as beginDocument copies them from the
    // printer into the PDF writer.
    printer.setDocName(QString::fromUtf8(title.data(), qsizetype(title.size())));
    printer.setCreator(QStringLiteral("Trelm Pellex " PELLEX_VERSION));
    PrinterCanvas canvas(printer, control ? control->pdfFile : nullptr);
    PrintRun run(settings, canvas);
    PrintResult result = PrintResult::Failed;
    try {
        result = run.print(rows, status, canvas.copiesToPrint(),
                           control ? control->stopRequested : PrintRun::StopFn{});
    } catch (const std::bad_alloc&) {
        // Caught here, before the canvas is destroyed, so that nothing on the
        // way out allocates.
        canvas.abandonDocument();
        if (control)
            control->rowsPrinted = run.rowsPrinted();
        throw;
    }
    if (control)
        control->rowsPrinted = run.rowsPrinted();
    // Copied after a success too, which leaves the caller's string empty. When memory runs out it
    // is not touched.
    if (failure)
        *failure = canvas.failure();
    return result;
}

PrintResult printListing(QPrinter& printer, const ListingView& rows, const FormatOptions& flags,
                         uint32_t maxPathLength, const PrintRequest& request,
                         const PrintRun::StatusFn& status, std::string* failure,
                         PrintControl* control) {
    // An empty listing returns before the printer's settings are changed.
    if (rows.size() == 0)
        return PrintResult::NothingToPrint;
    // The orientation is set before anything is measured, since the column texts and the page
    // metrics are both taken from the printer as it stands.
    printer.setPageOrientation(request.orientation == PageOrientation::Portrait
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
    const ColumnTexts texts(rows, maxPathLength, printer, flags.checksum);
    const PrintSettings s = layOutPrintout(printer, texts, visibleColumns(flags), request, rows);
    return printOn(printer, s, rows, status, failure, control);
}

} // namespace pellex
