#include "app/ListingModel.h"

#include <algorithm>
#include <climits>

namespace pellex {

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const ColumnInfo kColumns[ColumnCount] = {
    {"Path/File", kLeft, 150, "PathWidth"},         {"Created", kCentre, 100, "CreatedWidth"},
    {"Last Access", kCentre, 100, "AccessWidth"},   {"Written Last", kCentre, 100, "WrittenWidth"},
    {"Attributes", kCentre, 100, "AttributeWidth"}, {"Size KB/MB", kRight, 100, "SizeKBWidth"},
    {"Size Bytes", kRight, 100, "SizeByteWidth"},
};

// Qt counts rows in int.
constexpr size_t kMaxRows = INT_MAX;

} // namespace

const ColumnInfo& ColumnInfoOf(Column c) {
    return kColumns[int(c)];
}

TrelmListingModel::TrelmListingModel(const TrelmListings& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int TrelmListingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_);
}

int TrelmListingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrelmListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= std::min(shown_, rows_.Count()))
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        // Names that are not UTF-8 show with replacement characters; the store
        // keeps their bytes for the export.
        std::string_view text = rows_[size_t(index.row())].Field(column);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Qt::TextAlignmentRole:
        return int(ColumnInfoOf(column).Align);
    default:
        return {};
    }
}

QVariant TrelmListingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    const ColumnInfo& info = ColumnInfoOf(Column(section));
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(info.Caption);
    case Qt::TextAlignmentRole:
        return int(info.Align);
    default:
        return {};
    }
}

void TrelmListingModel::ShowRows(size_t n) {
    n = std::min({n, rows_.Count(), kMaxRows});
    if (n > shown_) {
        beginInsertRows(QModelIndex(), int(shown_), int(n - 1));
        shown_ = n;
        endInsertRows();
    } else if (n < shown_) {
        beginRemoveRows(QModelIndex(), int(n), int(shown_ - 1));
        shown_ = n;
        endRemoveRows();
    }
}

void TrelmListingModel::Clear() {
    if (shown_ == 0)
        return;
    beginResetModel();
    shown_ = 0;
    endResetModel();
}

} // namespace pellex
