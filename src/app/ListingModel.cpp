// SPDX-License-Identifier: MIT
#include "app/ListingModel.h"

#include "app/ListingOrder.h"
#include "search/ColumnTable.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace pellex {

namespace {

// Serves the stored rows to a Qt view in one of two modes. In walk order a row's number is its
// store number and only the count shown_ is kept; once a sort column or a filter is set, order_
// lists the store numbers to show. The sort and filter setters record the request and leave the
// rebuilding to reorder(), while rowCount(), view() and showRows() all ask isOrdered() which mode
// holds. The store is held by reference, so it must outlive the model.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Indexed by the Column value, so the entries must stand in the enum's order.
const ColumnInfo kListColumns[ColumnCount] = {
    {kLeft, 150, "PathWidth"},      {kCentre, 100, "CreatedWidth"},   {kCentre, 100, "AccessWidth"},
    {kCentre, 100, "WrittenWidth"}, {kCentre, 100, "AttributeWidth"}, {kRight, 100, "SizeKBWidth"},
    {kRight, 100, "SizeByteWidth"}, {kLeft, 100, "ChecksumWidth"},    {kLeft, 80, "OwnerWidth"},
    {kLeft, 80, "GroupWidth"},      {kLeft, 90, "ModeWidth"},         {kLeft, 150, "TargetWidth"},
    {kLeft, 150, "StatusWidth"},
};

// Qt counts rows in int.
constexpr size_t kMaxRows = INT_MAX;

// The list titles of the column table, marked for translation here, where they
// are shown; the check below keeps the two the same.
constexpr const char* kListTitles[ColumnCount] = {
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Path/File"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Created"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Last Access"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Written Last"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Attributes"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Size KB/MB"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Size Bytes"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Checksum"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Owner"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Group"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Mode"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Link Target"),
    QT_TRANSLATE_NOOP("pellex::ListingModel", "Status"),
};
// tr() in headerData() looks up the column table's text, but only the literals above are extracted
// for translators, so a difference between the two must stop the build.
constexpr bool listTitlesMarked() {
    for (int c = 0; c < ColumnCount; ++c)
        if (std::string_view(kListTitles[c]) != kColumnTable[size_t(c)].listTitle)
            return false;
    return true;
}
static_assert(listTitlesMarked(), "a list title of the column table is not marked above");

} // namespace

const ColumnInfo& columnInfo(Column c) {
    return kListColumns[int(c)];
}

ListingModel::ListingModel(const ListingStore& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int ListingModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The cast cannot overflow: showRows() and reorder() hold both counts to kMaxRows.
    return int(isOrdered() ? order_.size() : shown_);
}

int ListingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        // Names that are not UTF-8 show with replacement characters; the store
        // keeps their bytes for the export.
        std::string_view text = view()[size_t(index.row())].field(column);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Qt::TextAlignmentRole:
        return int(columnInfo(column).alignment);
    default:
        return {};
    }
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    const auto column = Column(section);
    switch (role) {
    case Qt::DisplayRole:
        // The digest's name is shown untranslated; without a digest the column keeps its
        // translated title.
        if (column == Column::Checksum && checksum_ != DigestKind::None) {
            const std::string_view name = digestName(checksum_);
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
        }
        return tr(columnDescriptor(column).listTitle);
    case Qt::TextAlignmentRole:
        return int(columnInfo(column).alignment);
    default:
        return {};
    }
}

void ListingModel::showRows(size_t n) {
    if (isOrdered())
        return; // rows are shown through the order, built by reorder()
    n = std::min({n, rows_.size(), kMaxRows});
    if (n > shown_) {
        // Qt takes the first and last new row, both inclusive: growing from 100 to 250 announces
        // rows 100 to 249. The count may change only between the begin and end calls.
        beginInsertRows(QModelIndex(), int(shown_), int(n - 1));
        shown_ = n;
        endInsertRows();
    } else if (n < shown_) {
        beginRemoveRows(QModelIndex(), int(n), int(shown_ - 1));
        shown_ = n;
        endRemoveRows();
    }
}

void ListingModel::clear() {
    beginResetModel();
    shown_ = 0;
    // The sort column and the filters stay set, so an ordered model shows no rows until reorder()
    // applies them to what is stored then.
    order_.clear();
    order_.shrink_to_fit();
    endResetModel();
}

void ListingModel::setChecksum(DigestKind kind) {
    if (kind == checksum_)
        return;
    checksum_ = kind;
    emit headerDataChanged(Qt::Horizontal, int(Column::Checksum), int(Column::Checksum));
}

void ListingModel::sort(int column, Qt::SortOrder order) {
    // Every column out of range becomes -1, so reorder() can cast any other value to Column.
    sortColumn_ = column >= 0 && column < ColumnCount ? column : -1;
    sortOrder_ = order;
    reorder();
}

bool ListingModel::setFilter(const QString& text, SelectionError* error) {
    Selection selection;
    SelectionError fault;
    if (!selection.parse(text.toStdString(), fault)) {
        if (error)
            *error = fault;
        return false;
    }
    // Blank text is stored as empty, since isFiltered() tests only for that; going from no filter
    // to spaces rebuilds nothing.
    const QString kept = selection.isEmpty() ? QString() : text;
    if (kept != filterText_) {
        filterText_ = kept;
        reorder();
    }
    return true;
}

void ListingModel::setRoot(const std::string& root) {
    // Rebuilds nothing: the new root counts from the next reorder() on.
    root_ = root;
}

void ListingModel::setStatusFilter(const std::string& status) {
    if (status == statusFilter_)
        return;
    statusFilter_ = status;
    reorder();
}

void ListingModel::reorder() {
    beginResetModel();
    // The old order goes first: a million rows need not be held twice.
    order_.clear();
    order_.shrink_to_fit();
    if (isOrdered()) {
        if (isFiltered()) {
            // Read again each time: an age counts back from now.
            Selection selection;
            SelectionError error;
            // The error goes unread because setFilter() stores only text that has parsed; the text
            // is empty when only a status is filtered.
            selection.parse(filterText_.toStdString(), error);
            order_ = filteredRows(rows_, selection, root_, statusFilter_);
        } else {
            order_ = allRows(rows_);
        }
        if (order_.size() > kMaxRows)
            order_.resize(kMaxRows);
        // Sorting follows filtering, so only kept rows are compared. With headings 0 and 3 and
        // files 1, 2 and 4, a sort can give 0, 2, 1, 3, 4: files never leave their heading.
        if (sortColumn_ >= 0)
            sortFileRows(rows_, order_, Column(sortColumn_), sortOrder_);
    } else {
        // Back in walk order every stored row is shown, whatever count showRows() set before.
        shown_ = std::min(rows_.size(), kMaxRows);
    }
    endResetModel();
}

ListingView ListingModel::view() const {
    return isOrdered() ? ListingView(rows_, order_) : ListingView(rows_);
}

size_t ListingModel::storeRow(int row) const {
    // The row must be below rowCount(). If order_ holds 0, 2, 1, row 1 gives store row 2.
    return view().storeIndex(size_t(row));
}

} // namespace pellex
