// SPDX-License-Identifier: MIT
// The main window: its parts, their layout, the hints, the switching of commands,
// and the commands that only open another window or close this one.
#include "app/MainWindow.h"

#include "app/Application.h"
#include "app/CutTextTips.h"
#include "app/ListingModel.h"
#include "app/MainWindowActions.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/Plural.h"
#include "dialogs/PrintWindow.h"
#include "dialogs/WindowGeometry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace pellex {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Trelm Pellex")); // the name, in every language
    actions_ = new MainWindowActions(this);
    buttonBar_ = actions_->createButtonBar(this);
    actions_->createMenus(menuBar());
    popupMenu_ = actions_->createPopupMenu(this);
    createListView();
    createFilterBar();
    createReportBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonBar_);
    layout->addWidget(reportBar_);
    layout->addWidget(filterBar_);
    layout->addWidget(listView_);
    setCentralWidget(central);

    statusBar_ = statusBar();
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    totalsLabel_ = new QLabel(statusBar_);
    totalsLabel_->setObjectName(QStringLiteral("totalsLabel"));
    statusBar_->addPermanentWidget(totalsLabel_);
    // A hint covers it while one shows.
    folderTotalsLabel_ = new QLabel(statusBar_);
    folderTotalsLabel_->setObjectName(QStringLiteral("folderTotalsLabel"));
    statusBar_->addWidget(folderTotalsLabel_, 1);

    search_ = std::make_unique<Search>(loadFormatOptions());
    // Kept for the status bar whether or not the listing has total rows.
    search_->keepFolderTotals = true;
    listingModel_ = new ListingModel(search_->rows, this);
    listView_->setModel(listingModel_);
    QHeaderView* header = listView_->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::cycleSort);
    // Enter or a double click opens the row's file.
    connect(listView_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { guarded([&] { openRow(index.row(), false); }); });
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::updateRowCommands);
    connect(listView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::updateRowCommands);
    connect(listingModel_, &QAbstractItemModel::modelReset, this, &MainWindow::updateRowCommands);
    connect(listView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::showFolderTotals);
    connect(listingModel_, &QAbstractItemModel::modelReset, this, &MainWindow::showFolderTotals);
    updateRowCommands();
    // A column resized by hand; the spare width of a view grown or shrunk.
    connect(header, &QHeaderView::sectionResized, this, &MainWindow::noteColumnResized);
    header->viewport()->installEventFilter(this);
    listView_->viewport()->installEventFilter(this);
    actions_->createHeaderMenu(header);
    for (int i = 0; i < ColumnCount; ++i)
        header->resizeSection(i, columnInfo(Column(i)).designedWidth);
    // Shown once a checksum, or an added column, is asked for.
    resizeColumn(Column::Checksum, 0);
    for (Column added : kAddedColumns)
        resizeColumn(added, 0);
    // Shown, first, by a change report only.
    header->moveSection(header->visualIndex(int(Column::Status)), 0);
    resizeColumn(Column::Status, 0);
    createSortMenu();

    // Small enough for any screen, big enough for the buttons, the menus, the
    // column titles and a few rows.
    listView_->setMinimumSize(40 * fontMetrics().averageCharWidth(),
                              2 * listView_->frameWidth() +
                                  listView_->horizontalHeader()->sizeHint().height() +
                                  6 * listView_->verticalHeader()->defaultSectionSize() +
                                  listView_->horizontalScrollBar()->sizeHint().height());

    setAcceptDrops(true);
    readSettings();
    readChecksumChoice();
    readFolderTotalsChoice();
    readColumnChoice();
}

MainWindow::~MainWindow() {
    // The widths stored are the listing's, not those of a report's columns.
    if (report_)
        showColumnsOf(search_->options);
    // Bounds and widths are stored before the engine stores its flags.
    writeSettings();
    // The view outlives this body and may still ask for rows while it closes: it
    // must not read the store after the engine is gone.
    listingModel_->clear();
    saveFormatOptions(search_->options);
    search_.reset();
}

void MainWindow::createListView() {
    // A table view keeps no more per row than the size in its row header (8
    // bytes); a tree view keeps 40, which ten million rows notice. Its rows get
    // the tree view's look: no grid, no row numbers, one text line high.
    listView_ = new QTableView(this);
    listView_->setObjectName(QStringLiteral("listView"));
    listView_->setAccessibleName(tr("Listing"));
    listView_->setItemDelegate(new CutTextTips(listView_));
    listView_->setShowGrid(false);
    listView_->setWordWrap(false);
    listView_->setCornerButtonEnabled(false);
    listView_->setTabKeyNavigation(false);
    QHeaderView* rowsHeader = listView_->verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setDefaultSectionSize(fontMetrics().height());
    listView_->setSortingEnabled(false);
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MainWindow::setResultCommandsEnabled(bool enabled) {
    // Sorting and filtering rebuild the order a writer may be reading.
    listView_->horizontalHeader()->setSectionsClickable(enabled);
    filterEdit_->setEnabled(enabled);
    statusFilterCombo_->setEnabled(enabled);
    actions_->setResultCommandsEnabled(enabled);
}

bool MainWindow::resultCommandsEnabled() const {
    return actions_->resultCommandsEnabled();
}

void MainWindow::print() {
    // Prints the rows as shown: sorted, filtered or in walk order.
    if (report_) {
        PrintWindow window(this, *search_, {}, listingModel_->view(), report_->options,
                           report_->heading);
        window.exec();
        return;
    }
    PrintWindow window(this, *search_, searchPath_, {}, listingModel_->view());
    window.exec();
}

// Help always shows the directory help; the print window opens the print help
// itself.
void MainWindow::showHelp() {
    HelpWindow help(this);
    help.loadHelpFile(0);
    help.exec();
}

void MainWindow::showAbout() {
    AboutWindow about(this);
    about.exec();
}

void MainWindow::quit() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The status windows of a running search keep the application alive, so ask
    // it to end: the search runs out (or is cancelled) and the program then ends.
    if (searching_)
        QCoreApplication::quit();
    QMainWindow::closeEvent(e);
}

void MainWindow::showHint(const QString& hint) {
    statusBar_->showMessage(hint);
}

void MainWindow::showTotals() {
    QString text;
    if (report_) {
        // The report's counts, whatever the filter shows of it.
        const InventoryCompare::Counts& n = report_->counts;
        // One count a text, each with its own plural form.
        text = QStringList{tr("%n added", nullptr, pluralCount(n.added)),
                           tr("%n removed", nullptr, pluralCount(n.removed)),
                           tr("%n modified", nullptr, pluralCount(n.modified)),
                           tr("%n moved", nullptr, pluralCount(n.moved)),
                           tr("%n attributes only", nullptr, pluralCount(n.attributes))}
                   .join(QLatin1String(", "));
    } else {
        text = tr("Total dirs: %n", nullptr, search_->totals.dirs) + QLatin1Char('\\') +
               tr("Total files: %n", nullptr, search_->totals.files);
        // Counts of a walk stopped early are no totals of the folder.
        if (cut_ == Cut::Cancelled)
            text += tr(" (cancelled, partial)");
        else if (cut_ == Cut::OutOfMemory)
            text += tr(" (out of memory, partial)");
    }
    // Filtered, or a display cancelled: fewer rows shown than stored.
    if (listingModel_->isFiltered() || size_t(listingModel_->rowCount()) < search_->rows.size())
        text += QLatin1Char('\\') +
                tr("Shown: %1 of %n rows", nullptr, pluralCount(search_->rows.size()))
                    .arg(listingModel_->rowCount());
    totalsLabel_->setText(text);
}

bool MainWindow::event(QEvent* e) {
    // Status tips arrive when the pointer enters or leaves a control with one, and
    // from menus; like the hint of the control under the pointer, only a change
    // of text reaches the status bar.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (tip != hint_) {
            hint_ = tip;
            showHint(tip);
        }
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* e) {
    // Controls without a menu of their own pass right clicks up to here.
    updateRowCommands();
    QPoint at = e->globalPos();
    // The menu key in the list opens the menu on the row it acts on, wherever
    // the pointer happens to be.
    if (e->reason() == QContextMenuEvent::Keyboard && listView_->hasFocus())
        if (const QRect row = currentRowRect(); !row.isEmpty())
            at = listView_->viewport()->mapToGlobal(QPoint(row.left(), row.center().y()));
    popupMenu_->exec(at);
    e->accept();
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!placedAsDesigned_ || e->spontaneous())
        return;
    placedAsDesigned_ = false;
    // The frame is known now: it goes on the screen too, not only the window.
    const QRect frame = frameGeometry();
    const QRect fitted = fitInto(frame, screen() ? screen()->availableGeometry() : availableArea());
    if (fitted != frame)
        setGeometry(geometry().adjusted(fitted.left() - frame.left(), fitted.top() - frame.top(),
                                        fitted.right() - frame.right(),
                                        fitted.bottom() - frame.bottom()));
}

} // namespace pellex
