// SPDX-License-Identifier: MIT
#pragma once

#include "search/FormatOptions.h"
#include "search/ListingStore.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;

namespace pellex {

// The format options window: fifteen check boxes, one per format option, and
// one for the folder totals, each named after its option with "Box" appended
// ("includeSubDirsBox"). The six column boxes also show and hide their list
// column at once. Every box starts as the options' defaults are (the fifteen
// ticked); there is no Cancel, so whatever the boxes show when the window closes
// is what the user chose.
class FormatWindow : public QDialog {
    Q_OBJECT

public:
    explicit FormatWindow(QWidget* owner = nullptr);

    // Ticks each box as its option says. A column box that changes state emits
    // columnShown, as a click on it would.
    void setOptions(const FormatOptions& options);
    FormatOptions options() const;

signals:
    // A column box was ticked or cleared: its list column should show or hide.
    void columnShown(pellex::Column column, bool shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct OptionBox {
        bool FormatOptions::*option;
        QCheckBox* box;
        std::optional<Column> column;
    };

    std::vector<OptionBox> boxes_; // in the order they show, row by row
    bool centred_ = false;
};

} // namespace pellex
