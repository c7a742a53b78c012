#pragma once

#include "search/ListingStore.h"

#include <QAbstractTableModel>

namespace pellex {

// How the list view shows one column, and where its width is stored.
struct ColumnInfo {
    const char* caption;
    Qt::Alignment alignment;
    int designedWidth;
    const char* widthValueName; // under the main window's settings key
};
const ColumnInfo& columnInfo(Column c);

// The list view's rows: the first shownRows() rows of the result store, read in
// place, so a million rows cost no more than the store already holds.
class ListingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListingModel(const ListingStore& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows the first n stored rows (never more than are stored). Growing adds
    // the new rows in one insertion, so the view updates once per batch.
    void showRows(size_t n);
    // Shows no rows. Call it before the store is cleared.
    void clear();
    size_t shownRows() const { return shown_; }

private:
    const ListingStore& rows_;
    size_t shown_ = 0;
};

} // namespace pellex
