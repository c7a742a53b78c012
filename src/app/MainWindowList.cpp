// SPDX-License-Identifier: MIT
// The list of the main window: sorting by a column and filtering by name.
#include "app/Application.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/WaitCursor.h"
#include "search/Selection.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace pellex {

namespace {

// The length goes along, so the text need not end in a null byte; bytes that are not valid UTF-8
// come out as replacement characters.
QString fromBytes(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Where and why an expression was refused, as the field's tool tip says it.
QString faultText(const SelectionError& error) {
    const QString subject = fromBytes(error.subject);
    QString reason;
    switch (error.fault) {
    case SelectionFault::UnclosedQuote:
        reason = MainWindow::tr("the quote is not closed");
        break;
    case SelectionFault::NoComparison:
        reason = MainWindow::tr("\"%1\" is followed by <, >, <= or >= and a value").arg(subject);
        break;
    case SelectionFault::MissingValue:
        reason = MainWindow::tr("a value is missing after \"%1\"").arg(subject);
        break;
    case SelectionFault::BadSize:
        reason =
            MainWindow::tr("\"%1\" is not a size (use a number with k, M, G or T)").arg(subject);
        break;
    case SelectionFault::BadTime:
        reason = MainWindow::tr("\"%1\" is not a date or an age (use YYYY-MM-DD, "
                                "YYYY-MM-DDTHH:MM, or a number with d, h or m)")
                     .arg(subject);
        break;
    case SelectionFault::TooLarge:
        reason = MainWindow::tr("\"%1\" is too large").arg(subject);
        break;
    case SelectionFault::BadType:
        reason = MainWindow::tr("\"%1\" is not a type (use f, d, l, p, s, c or b)").arg(subject);
        break;
    }
    // Both arguments go in with one call, which replaces the markers in a single pass: a "%1" the
    // user typed, quoted in the reason, stays as typed.
    return MainWindow::tr("Character %1: %2").arg(QString::number(error.column), reason);
}

// The field's own background mixed with red: pink on a light theme, dark red on
// a dark one, its text readable on either.
QPalette refusedPalette(const QWidget* field) {
    // Taken from the application, not from the field: the field may still wear the refused colour,
    // and mixing from that would redden it further with each refused keystroke.
    const QColor base = QApplication::palette(field).color(QPalette::Base);
    const QColor red(0xd0, 0x10, 0x10);
    // 65 parts background to 35 parts red, in whole numbers: white (255, 255, 255) gives (238,
    // 171, 171), and a dark (30, 30, 30) gives (92, 25, 25).
    const auto mix = [](int a, int b) { return (a * 65 + b * 35) / 100; };
    // Only Base is set; the roles left unset, the text colour among them, are still inherited.
    QPalette palette;
    palette.setColor(QPalette::Base,
                     QColor(mix(base.red(), red.red()), mix(base.green(), red.green()),
                            mix(base.blue(), red.blue())));
    return palette;
}

} // namespace

void MainWindow::createFilterBar() {
    filterBar_ = new QWidget(this);
    filterBar_->setObjectName(QStringLiteral("filterBar"));
    auto* layout = new QHBoxLayout(filterBar_);
    layout->setContentsMargins(4, 2, 2, 2);

    filterEdit_ = new QLineEdit(filterBar_);
    filterEdit_->setObjectName(QStringLiteral("filterEdit"));
    // Has to come before the loop below, since this call creates the button the loop looks for.
    filterEdit_->setClearButtonEnabled(true);
    // The edit's own clear button shows only a picture.
    for (QToolButton* clear : filterEdit_->findChildren<QToolButton*>())
        clear->setAccessibleName(tr("Clear filter"));
    filterEdit_->setPlaceholderText(tr("*.pdf, part of a name, -*.tmp size>1M written<30d type:l"));
    filterEdit_->setStatusTip(
        tr("Show the files for which every term holds, with their directories (F1: the terms)"));
    // Emitted for changes made by code as well as by typing, which closeFilter relies on to lift
    // the filter.
    connect(filterEdit_, &QLineEdit::textChanged, this, &MainWindow::filterChanged);
    auto* escape = new QAction(filterEdit_);
    escape->setShortcut(Qt::Key_Escape);
    // Escape closes the filter only while the edit itself has the focus; elsewhere in the window
    // the key keeps its other uses.
    escape->setShortcutContext(Qt::WidgetShortcut);
    connect(escape, &QAction::triggered, this, &MainWindow::closeFilter);
    filterEdit_->addAction(escape);

    auto* label = new QLabel(tr("Fi&lter:"), filterBar_);
    label->setBuddy(filterEdit_);

    auto* close = new QToolButton(filterBar_);
    close->setObjectName(QStringLiteral("closeFilterButton"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close the filter (Esc)"));
    close->setAccessibleName(tr("Close filter"));
    close->setStatusTip(tr("Show every row again"));
    connect(close, &QToolButton::clicked, this, &MainWindow::closeFilter);

    layout->addWidget(label);
    layout->addWidget(filterEdit_, 1);
    layout->addWidget(close);
    filterBar_->hide();
}

void MainWindow::showFilter() {
    filterBar_->show();
    filterEdit_->setFocus(Qt::ShortcutFocusReason);
    // If the bar was already open with an expression in it, typing replaces the whole of it.
    filterEdit_->selectAll();
}

void MainWindow::closeFilter() {
    // Clearing a field that holds text runs filterChanged with an empty expression, which also
    // takes away the refused colour and the tool tip. An already empty field emits nothing.
    filterEdit_->clear();
    filterBar_->hide();
    listView_->setFocus(Qt::OtherFocusReason);
}

// Runs on each change of the text and ends in one of three states: refused, with the rows
// untouched; applied with a warning border; or applied plainly. The selection parsed here serves
// the check and the warning only, as the model is handed the text itself.
void MainWindow::filterChanged(const QString& text) {
    WaitCursor wait;
    Selection selection;
    SelectionError error;
    if (!selection.parse(text.toStdString(), error)) {
        // Typing passes through expressions that do not parse yet ("size>"): the
        // rows stay as the last one that did left them, and the field says why.
        filterEdit_->setStyleSheet(QString());
        filterEdit_->setPalette(refusedPalette(filterEdit_));
        filterEdit_->setToolTip(faultText(error));
        return;
    }
    // A default palette sets no role, so the field inherits its colours again.
    filterEdit_->setPalette(QPalette());
    listingModel_->setFilter(text);
    // A pattern that cannot match as written says why in the field, once, not
    // by a silent "0 of N rows".
    const auto [from, to] = selection.backwardsRange();
    QString problem;
    // A zero here stands for no backwards range. With z and a, the message says that z-a runs
    // backwards and suggests a-z.
    if (from != 0)
        problem = tr("The range %1-%2 runs backwards and holds no character; write %2-%1.")
                      .arg(QString::fromUcs4(&from, 1), QString::fromUcs4(&to, 1));
    filterEdit_->setStyleSheet(
        problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #d01010; }"));
    // With no problem this is empty and so removes the tip an earlier refusal left.
    filterEdit_->setToolTip(problem);
    showTotals();
}

void MainWindow::createSortMenu() {
    // The menu bar must already hold a menu of this object name, and the list and its model must
    // exist, because the menu is filled at once below.
    sortMenu_ = menuBar()->findChild<QMenu*>(QStringLiteral("sortMenu"));
    // Built again each time it opens: columns come and go.
    connect(sortMenu_, &QMenu::aboutToShow, this, &MainWindow::fillSortMenu);
    fillSortMenu();
}

void MainWindow::fillSortMenu() {
    // Deletes the old items too, as the menu owns them, and their connections go with them.
    sortMenu_->clear();
    const QHeaderView* header = listView_->horizontalHeader();
    // Off with the headings while a search runs or a file is written.
    const bool enabled = header->sectionsClickable();
    // Goes by position on screen, so the items follow the headings even after columns were moved;
    // logicalIndex turns the position into the model's column number.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (columnWidth(Column(column)) <= 0)
            continue;
        QString title = listingModel_->headerData(column, Qt::Horizontal).toString();
        // A single ampersand would be taken as a mnemonic mark and vanish from the title.
        title.replace(u'&', QStringLiteral("&&"));
        const bool sorted = listingModel_->sortColumn() == column;
        if (sorted)
            title = listingModel_->sortOrder() == Qt::AscendingOrder
                        ? tr("%1 (ascending)").arg(title)
                        : tr("%1 (descending)").arg(title);
        QAction* item = sortMenu_->addAction(title);
        item->setCheckable(true);
        item->setChecked(sorted);
        item->setEnabled(enabled);
        // The column is captured by value because the loop variable is gone when the item is
        // chosen. The check mark that a click flips is set right when the menu next opens.
        connect(item, &QAction::triggered, this,
                [this, column] { guarded([&] { cycleSort(column); }); });
    }
}

// Choosing the same column repeatedly goes from ascending to descending to unsorted, then round
// again; choosing another column starts at ascending, whatever the order was before.
void MainWindow::cycleSort(int column) {
    const int current = listingModel_->sortColumn();
    const Qt::SortOrder order = listingModel_->sortOrder();
    WaitCursor wait;
    QHeaderView* header = listView_->horizontalHeader();
    if (column != current) {
        listingModel_->sort(column, Qt::AscendingOrder);
    } else if (order == Qt::AscendingOrder) {
        listingModel_->sort(column, Qt::DescendingOrder);
    } else {
        // Column -1 means no sorting. Returning here keeps the lines below from showing the arrow
        // again.
        listingModel_->sort(-1);
        header->setSortIndicatorShown(false);
        return;
    }
    // The order is asked of the model again, since the local one was read before the sort.
    header->setSortIndicator(column, listingModel_->sortOrder());
    header->setSortIndicatorShown(true);
}

} // namespace pellex
