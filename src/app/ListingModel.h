// SPDX-License-Identifier: MIT
#pragma once

#include "search/ListingStore.h"
#include "search/ListingView.h"
#include "search/Selection.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace pellex {

// How the list view shows one column, and where its width is stored; its title
// is in the column table.
struct ColumnInfo {
    Qt::Alignment alignment;
    int designedWidth;
    const char* widthValueName; // under the main window's settings key
};
const ColumnInfo& columnInfo(Column c);

// The list view's rows, read in place from the result store, so a million rows
// cost no more than the store already holds. In walk order (the default) the
// model shows the first stored rows, as many as showRows() says, and keeps no
// index; sorted or filtered, it keeps the store numbers of the rows it shows,
// four bytes a row.
class ListingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListingModel(const ListingStore& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows the first n stored rows (never more than are stored) in walk order.
    // Growing adds the new rows in one insertion, so the view updates once per batch.
    void showRows(size_t n);
    // Shows no rows and drops the order. Call it before the store is cleared.
    void clear();

    // Sorts the file rows within each directory by the column; a column < 0
    // returns to walk order. Applies to every stored row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // Keeps the rows the expression selects (see Selection and filteredRows());
    // a blank one keeps every row. An expression that does not parse changes
    // nothing: false, with where and why in error.
    bool setFilter(const QString& text, SelectionError* error = nullptr);
    // The folder the listing's paths are below (ending in "/"), for path: terms.
    void setRoot(const std::string& root);
    // Of a change report, keeps the rows whose status starts with status
    // ("Added", "Modified", ...) too; empty keeps every status.
    void setStatusFilter(const std::string& status);
    const std::string& statusFilter() const { return statusFilter_; }
    bool isFiltered() const { return !filterText_.isEmpty() || !statusFilter_.empty(); }
    // Orders the stored rows again as sort() and setFilter() asked; after a new
    // search has been shown.
    void reorder();

    // The checksum the rows carry, whose name titles its column.
    void setChecksum(DigestKind kind);
    DigestKind checksum() const { return checksum_; }

    // Sorted or filtered: the model keeps an order (and grows no rows in walk order).
    bool isOrdered() const { return sortColumn_ >= 0 || isFiltered(); }

    // The rows as shown, for the cells, the export, the print run and the clipboard.
    ListingView view() const;
    // The store number of a row of the model.
    size_t storeRow(int row) const;

private:
    const ListingStore& rows_;
    size_t shown_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString filterText_; // an expression that parses, not blank
    std::string root_;
    std::string statusFilter_;
    DigestKind checksum_ = DigestKind::None;
    std::vector<uint32_t> order_; // store numbers of the rows shown, when ordered()
};

} // namespace pellex
