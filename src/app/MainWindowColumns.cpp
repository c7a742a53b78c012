// SPDX-License-Identifier: MIT
// The widths of the list's columns: fitted to the rows shown until the user sets
// them by hand, and fitted again after Reset Columns.
#include "app/ListingModel.h"
#include "app/MainWindow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace pellex {

namespace {

// The rows a fit measures: all of a short listing; of a long one the first and
// the last kEnds, and kStrided more spread evenly between them, so a million
// rows cost no more than twelve hundred.
std::vector<size_t> sampledRows(size_t count) {
    constexpr size_t kEnds = 300, kStrided = 600;
    std::vector<size_t> rows;
    if (count <= 2 * kEnds + kStrided) {
        rows.resize(count);
        std::iota(rows.begin(), rows.end(), size_t(0));
        return rows;
    }
    rows.reserve(2 * kEnds + kStrided);
    for (size_t i = 0; i < kEnds; ++i)
        rows.push_back(i);
    const size_t middle = count - 2 * kEnds;
    for (size_t k = 0; k < kStrided; ++k)
        rows.push_back(kEnds + middle * k / kStrided);
    for (size_t i = count - kEnds; i < count; ++i)
        rows.push_back(i);
    return rows;
}

} // namespace

void MainWindow::fitColumns() {
    if (columnsSetByUser_)
        return;
    // A column the options leave empty has nothing to fit.
    showColumnsOf(shownOptions());

    const QHeaderView* header = listView_->horizontalHeader();
    const QStyle* style = listView_->style();
    // The item delegate draws a cell's text between two such margins.
    const int margins =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listView_) + 1);
    // Room for the sort arrow, so a title still shows whole once sorted by.
    const int arrow = header->isSortIndicatorShown()
                          ? 0
                          : style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                                style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetricsF metrics(listView_->font());
    const ListingView rows = listingModel_->view();
    const std::vector<size_t> sample = sampledRows(size_t(listingModel_->rowCount()));
    for (int i = 0; i < ColumnCount; ++i) {
        if (header->isSectionHidden(i))
            continue;
        qreal widest = 0;
        for (size_t r : sample) {
            const std::string_view text = rows[r].field(Column(i));
            if (!text.empty())
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                              text.data(), qsizetype(text.size()))));
        }
        resizeColumn(Column(i), std::max(header->sectionSizeHint(i) + arrow,
                                         int(std::ceil(widest)) + margins));
    }
    fittedPathWidth_ = columnWidth(Column::Path);
    givePathColumnTheSpareWidth();
}

void MainWindow::givePathColumnTheSpareWidth() {
    if (columnsSetByUser_ || fittedPathWidth_ == 0)
        return;
    int others = 0;
    for (int i = 0; i < ColumnCount; ++i)
        if (Column(i) != Column::Path)
            others += columnWidth(Column(i));
    resizeColumn(Column::Path, std::max(fittedPathWidth_, listView_->viewport()->width() - others));
}

void MainWindow::resetColumns() {
    columnsSetByUser_ = false;
    fitColumns();
}

void MainWindow::noteColumnResized() {
    // The program sizes columns as well; only a drag on the titles is the user's.
    if (pressedOnHeader_)
        columnsSetByUser_ = true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == listView_->horizontalHeader()->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // on a border: the column fits its contents
            pressedOnHeader_ = true;
            break;
        case QEvent::MouseButtonRelease:
            pressedOnHeader_ = static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton;
            break;
        default:
            break;
        }
    } else if (watched == listView_->viewport() && e->type() == QEvent::Resize) {
        givePathColumnTheSpareWidth();
    }
    return QMainWindow::eventFilter(watched, e);
}

QRect MainWindow::currentRowRect() {
    QModelIndex index = listView_->currentIndex();
    if (!index.isValid()) {
        const QItemSelection selected = listView_->selectionModel()->selection();
        if (selected.isEmpty())
            return {};
        index = selected.first().topLeft();
    }
    listView_->scrollTo(index);
    const QRect cell = listView_->visualRect(index);
    return QRect(0, cell.top(), listView_->viewport()->width(), cell.height())
        .intersected(listView_->viewport()->rect());
}

} // namespace pellex
