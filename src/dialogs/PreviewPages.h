// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"

#include <QAbstractScrollArea>
#include <QRect>

#include <optional>
#include <vector>

class QPrinter;

namespace pellex {

// The pages of a printout one under the other, at a zoom. A page is drawn by
// running the print layout for its rows whenever it comes into view; nothing
// drawn is kept.
class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPages(QWidget* parent = nullptr);

    // Shows the pages of a run on the printer as it is set now; the printer and
    // the rows must outlive them.
    void setPages(const QPrinter& printer, const PrintSettings& settings, const ListingView& rows,
                  std::vector<PageStart> pages);
    void clearPages();
    int32_t pageCount() const { return int32_t(pages_.size()); }
    // The page nearest the top of the view, from 1; 0 for none.
    int32_t currentPage() const;
    // Scrolls page (from 1) to the top of the view.
    void showPage(int32_t page);

    void fitWidth();
    void fitPage();
    // Zooms by factor (within 10% and 800% of the paper's real size).
    void zoomBy(double factor);
    // Screen pixels per printer pixel.
    double scale() const { return scale_; }
    // Where page (from 1) is in the view's coordinates.
    QRect pageRect(int32_t page) const;

    // Draws page (from 1) on canvas, its document open, as the view draws it.
    void drawPage(int32_t page, PrintCanvas& canvas) const;

signals:
    void currentPageChanged(int32_t page);
    void pagePainted(int32_t page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { Width, Page, None };
    void setScale(double scale);
    void applyFit();
    void updateScrollBars();
    QSize pageSize() const; // on screen
    int32_t pageStride() const;
    void followCurrentPage();

    const QPrinter* printer_ = nullptr;
    PrintSettings settings_;
    std::optional<ListingView> rows_;
    std::vector<PageStart> pages_;
    QRect paper_;      // the whole sheet in printer pixels, printable area at 0,0
    double scale_ = 0; // screen pixels per printer pixel
    Fit fit_ = Fit::Width;
    int32_t current_ = 0;
};

} // namespace pellex
