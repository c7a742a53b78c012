// SPDX-License-Identifier: MIT
#include "dialogs/PreviewPages.h"

#include "output/PreviewCanvas.h"

#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pellex {

namespace {
// Room around and between the pages, in screen pixels.
constexpr int kGap = 12;
constexpr double kLeastZoom = 0.1, kMostZoom = 8.0; // of the paper's real size
} // namespace

PreviewPages::PreviewPages(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("previewPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void PreviewPages::setPages(const QPrinter& printer, const PrintSettings& settings,
                            const ListingView& rows, std::vector<PageStart> pages) {
    // Only the address is kept, and each zoom and paint reads the printer through it.
    printer_ = &printer;
    settings_ = settings;
    rows_.emplace(rows);
    pages_ = std::move(pages);
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(printer.resolution());
    const QRect paint = layout.paintRectPixels(printer.resolution());
    // Moves the sheet so that the printable area starts at 0,0: with margins of 100 pixels, paper_
    // starts at -100,-100.
    paper_ = QRect(full.topLeft() - paint.topLeft(), full.size());
    // Saved before current_ is cleared and cut to the new run: page 9 becomes 4 if only 4 pages
    // are left, and 0 becomes 1.
    const int32_t keep = std::clamp(current_, 1, std::max(1, pageCount()));
    current_ = 0;
    applyFit();
    showPage(keep);
    viewport()->update();
}

void PreviewPages::clearPages() {
    pages_.clear();
    // clear() alone keeps the vector's memory.
    pages_.shrink_to_fit();
    current_ = 0;
    updateScrollBars();
    viewport()->update();
    emit currentPageChanged(0);
}

// At least one pixel each way, even while scale_ is still 0, so pageStride() is never zero where
// it is a divisor.
QSize PreviewPages::pageSize() const {
    return QSize(std::max(1, int(std::lround(paper_.width() * scale_))),
                 std::max(1, int(std::lround(paper_.height() * scale_))));
}

int32_t PreviewPages::pageStride() const {
    return pageSize().height() + kGap;
}

QRect PreviewPages::pageRect(int32_t page) const {
    const QSize size = pageSize();
    // Centres a page narrower than the view and starts a wider one at the gap: in a view of 800, a
    // page of 600 starts at 100 and one of 1000 at 12, less the scroll.
    const int x =
        std::max(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    // Computed in 64 bits, as page number times stride can exceed an int. The clamp to half the
    // range leaves room to add the page's height.
    const int64_t y = kGap + int64_t(page - 1) * pageStride() - verticalScrollBar()->value();
    return QRect(QPoint(x, int(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2))), size);
}

void PreviewPages::updateScrollBars() {
    const QSize size = pageSize();
    const QSize view = viewport()->size();
    // Each page brings the gap below it, and one more gap lies above the first. Three pages 800
    // high make 3 * 812 + 12 = 2448, so a view 600 high scrolls from 0 to 1848.
    const int64_t height = pages_.empty() ? 0 : int64_t(pageCount()) * pageStride() + kGap;
    verticalScrollBar()->setRange(0,
                                  int(std::clamp<int64_t>(height - view.height(), 0, INT32_MAX)));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, size.width() + 2 * kGap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 20));
}

void PreviewPages::setScale(double scale) {
    // The part of the current page at the top stays there.
    const int32_t page = std::max(1, currentPage());
    // Taken before updateScrollBars(), whose new range can move the scroll bar. At stride 812 a
    // value of 1218 is 0.5 into page 2; at stride 1612 it becomes 1.5 * 1612 = 2418.
    const double into =
        double(verticalScrollBar()->value() - int64_t(page - 1) * pageStride()) / pageStride();
    scale_ = scale;
    updateScrollBars();
    verticalScrollBar()->setValue(
        int(std::lround((page - 1 + std::clamp(into, 0.0, 1.0)) * pageStride())));
    viewport()->update();
}

void PreviewPages::applyFit() {
    // Before the first setPages() the paper is empty, and the divisions below would be by zero.
    if (paper_.isEmpty())
        return;
    const QSize view = viewport()->size();
    const double width = double(std::max(1, view.width() - 2 * kGap)) / paper_.width();
    const double height = double(std::max(1, view.height() - 2 * kGap)) / paper_.height();
    if (fit_ == Fit::Width)
        setScale(width);
    else if (fit_ == Fit::Page)
        setScale(std::min(width, height));
    else
        setScale(scale_ > 0 ? scale_ : width);
}

void PreviewPages::fitWidth() {
    fit_ = Fit::Width;
    applyFit();
}

void PreviewPages::fitPage() {
    fit_ = Fit::Page;
    applyFit();
}

void PreviewPages::zoomBy(double factor) {
    if (!printer_)
        return;
    // The scale that shows the paper at its real size: 96 / 600 = 0.16 for a 600 dpi printer on a
    // 96 dpi screen, which limits scale_ to 0.016 to 1.28.
    const double real = double(logicalDpiX()) / printer_->resolution();
    // Leaving the fit modes makes a later resize keep this zoom.
    fit_ = Fit::None;
    setScale(std::clamp(scale_ * factor, kLeastZoom * real, kMostZoom * real));
}

int32_t PreviewPages::currentPage() const {
    if (pages_.empty())
        return 0;
    // A page set by showPage() holds until the view scrolls.
    if (current_ > 0)
        return current_;
    // Otherwise the page half a view down counts, or half a stride down if that is less. At stride
    // 812 in a view 600 high, a scroll of 600 gives 900 / 812 + 1 = page 2.
    const int64_t y =
        verticalScrollBar()->value() + std::min(viewport()->height(), pageStride()) / 2;
    return int32_t(std::clamp<int64_t>(y / pageStride() + 1, 1, pageCount()));
}

void PreviewPages::showPage(int32_t page) {
    if (pages_.empty())
        return;
    page = std::clamp(page, 1, pageCount());
    // Moving the scroll bar runs scrollContentsBy(), which clears current_, so current_ has to be
    // set after this.
    verticalScrollBar()->setValue(
        int(std::min<int64_t>(int64_t(page - 1) * pageStride(), INT32_MAX)));
    // Near the end the view may not scroll that far: the page asked for is current.
    current_ = page;
    emit currentPageChanged(page);
}

void PreviewPages::followCurrentPage() {
    // The old page is read before current_ is cleared, so the signal goes out only when the page
    // really changes.
    const int32_t before = currentPage();
    current_ = 0;
    if (currentPage() != before)
        emit currentPageChanged(currentPage());
}

void PreviewPages::scrollContentsBy(int dx, int dy) {
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    followCurrentPage();
}

void PreviewPages::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
}

void PreviewPages::drawPage(int32_t page, PrintCanvas& canvas) const {
    if (page < 1 || page > pageCount() || !canvas.beginDocument(settings_.pointSize))
        return;
    PrintRun run(settings_, canvas);
    run.printPage(*rows_, pages_[size_t(page - 1)], page);
    canvas.endDocument();
}

void PreviewPages::paintEvent(QPaintEvent* event) {
    if (pages_.empty() || !printer_)
        return;
    QPainter painter(viewport());
    // The first page reaching into the exposed strip: at stride 812, scrolled to 2000 with the
    // strip at the top, 1988 / 812 + 1 = 3.
    const int32_t first = std::max<int64_t>(
        1, (int64_t(verticalScrollBar()->value()) + event->rect().top() - kGap) / pageStride() + 1);
    for (int32_t page = first; page <= pageCount(); ++page) {
        const QRect rect = pageRect(page);
        if (rect.top() > event->rect().bottom())
            break;
        const QRect exposed = rect.intersected(event->rect());
        if (exposed.isEmpty())
            continue;
        painter.fillRect(rect, Qt::white);
        painter.setPen(palette().color(QPalette::Shadow));
        // An outline is drawn one pixel past its rectangle's size, so this one is made smaller to
        // stay on the page.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.save();
        painter.setClipRect(exposed);
        // The last transform applies first: the sheet's corner goes to 0,0, is scaled, then moves
        // to the page's place. With margins of 100 at scale 0.16, the printable area starts 16
        // pixels inside the page.
        painter.translate(rect.topLeft());
        painter.scale(scale_, scale_);
        painter.translate(-paper_.topLeft());
        painter.setPen(Qt::black);
        PreviewCanvas canvas(painter, *printer_);
        drawPage(page, canvas);
        painter.restore();
        emit pagePainted(page);
    }
}

} // namespace pellex
