// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace pellex {

// Draws cells as usual, but always left to right: paths, names, times and sizes
// read that way in a mirrored layout too, and a path cut short loses its end.
// A cell whose text its column cuts short shows the whole text as its tool tip;
// a cell shown in full has none.
class CutTextTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // How a cell is drawn: its text left to right, placed where the layout puts it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace pellex
