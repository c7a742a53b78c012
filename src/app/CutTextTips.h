// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace pellex {

// Draws cells as usual; a cell whose text its column cuts short shows the whole
// text as its tool tip. A cell shown in full has none.
class CutTextTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace pellex
