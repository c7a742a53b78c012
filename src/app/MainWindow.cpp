// The main window: its parts, their wiring and the hints.
#include "app/MainWindow.h"

#include "app/Application.h"
#include "app/Glyphs.h"
#include "app/ListingModel.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace pellex {

MainWindow* theMainWindow = nullptr;

namespace {

using Handler = void (MainWindow::*)();

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Trelm Pellex"));
    BuildToolBar();
    BuildMenus();
    BuildListView();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(lvFileNames);
    setCentralWidget(central);

    sbShowHint = statusBar();

    searchPath_.clear();
    search_ = std::make_unique<Search>(loadFormatOptions());
    listingModel_ = new ListingModel(search_->rows, this);
    lvFileNames->setModel(listingModel_);
    QHeaderView* header = lvFileNames->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    for (int i = 0; i < ColumnCount; ++i)
        header->resizeSection(i, columnInfo(Column(i)).DesignedWidth);

    theMainWindow = this;
    FormCreate();
}

MainWindow::~MainWindow() {
    // Bounds and widths are stored before the engine stores its flags.
    FormDestroy();
    // The view outlives this body and may still ask for rows while it closes: it
    // must not read the store after the engine is gone.
    listingModel_->clear();
    saveFormatOptions(search_->options);
    search_.reset();
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void MainWindow::BuildToolBar() {
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(24);

    struct Button {
        QToolButton* MainWindow::*field;
        int left;
        Glyph glyph;
        const char* tip;
        const char* statusTip;
        Handler click;
    };
    const Button buttons[] = {
        {&MainWindow::btnChooseDir, 1, Glyph::ChooseDir, "Choose Directory",
         "Choose a Directory to Search", &MainWindow::btnChooseDirClick},
        {&MainWindow::btnFormat, 23, Glyph::Format, "Format Form", "Show the Format Form",
         &MainWindow::btnFormatClick},
        {&MainWindow::btnPrint, 45, Glyph::Print, "Print List", "Print the Contents of the Search",
         &MainWindow::btnPrintClick},
        {&MainWindow::btnSaveAs, 67, Glyph::SaveAs, "Save As",
         "Save as a comma delimited file, *.csv or text file, *.txt", &MainWindow::btnSaveAsClick},
        {&MainWindow::btnExit, 90, Glyph::Exit, "Close Application", "Close the Application",
         &MainWindow::btnExitClick},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(Panel1);
        button->setGeometry(b.left, 1, 23, 22);
        button->setIcon(glyphIcon(b.glyph));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setStatusTip(QString::fromLatin1(b.statusTip));
        const Handler click = b.click;
        connect(button, &QToolButton::clicked, this,
                [this, click] { guarded([&] { (this->*click)(); }); });
        this->*b.field = button;
    }
}

void MainWindow::BuildMenus() {
    // nullptr handler: the item does nothing.
    auto item = [this](QMenu* menu, const char* caption, Handler handler) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        if (handler)
            connect(action, &QAction::triggered, this,
                    [this, handler] { guarded([&] { (this->*handler)(); }); });
        return action;
    };

    mmPellex = menuBar();
    mmFile = mmPellex->addMenu(QStringLiteral("&File"));
    mmChooseDir = item(mmFile, "&Choose Dir.", &MainWindow::btnChooseDirClick);
    N1 = mmFile->addSeparator();
    mmSaveAs = item(mmFile, "&Save As...", &MainWindow::btnSaveAsClick);
    mmPrint = item(mmFile, "&Print", &MainWindow::btnPrintClick);
    mmExport = item(mmFile, "&Export", nullptr);
    dash = mmFile->addSeparator();
    mmExit = item(mmFile, "E&xit", &MainWindow::btnExitClick);

    mmMisc = mmPellex->addMenu(QStringLiteral("&Misc."));
    mmFormatting = item(mmMisc, "Format Form", &MainWindow::btnFormatClick);
    N2 = mmMisc->addSeparator();
    mmHelp = item(mmMisc, "&Help", &MainWindow::mmHelpClick);
    N3 = mmMisc->addSeparator();
    mmAbout = item(mmMisc, "&About", &MainWindow::mmAboutClick);

    pmPellex = new QMenu(this);
    pmChooseDir = item(pmPellex, "Choose Dir", &MainWindow::btnChooseDirClick);
    N4 = pmPellex->addSeparator();
    pmSaveAs = item(pmPellex, "Save As", &MainWindow::btnSaveAsClick);
    pmPrint = item(pmPellex, "Print", &MainWindow::btnPrintClick);
    pmExport = item(pmPellex, "Export", nullptr);
    N5 = pmPellex->addSeparator();
    pmExit = item(pmPellex, "Exit", &MainWindow::btnExitClick);
}

void MainWindow::BuildListView() {
    lvFileNames = new QTreeView(this);
    lvFileNames->setRootIsDecorated(false);
    lvFileNames->setItemsExpandable(false);
    lvFileNames->setUniformRowHeights(true); // keeps millions of rows cheap to lay out
    lvFileNames->setSortingEnabled(false);
    lvFileNames->setAllColumnsShowFocus(true);
    lvFileNames->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFileNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFileNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFileNames->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QFileDialog* LazySaveDialog::get() const {
    if (!dialog_) {
        dialog_ = new QFileDialog(owner_);
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setDefaultSuffix(QStringLiteral("csv"));
        dialog_->setNameFilters(
            {QStringLiteral("Comma Delimited (*.csv)"), QStringLiteral("Text Files (*.txt)")});
        dialog_->setSizeGripEnabled(true);
    }
    return dialog_;
}

std::array<QObject*, MainWindow::kResultCommandCount> MainWindow::ResultCommands() const {
    return {btnChooseDir, mmChooseDir, pmChooseDir, btnFormat, mmFormatting, btnPrint, mmPrint,
            pmPrint,      mmExport,    pmExport,    btnSaveAs, mmSaveAs,     pmSaveAs};
}

void MainWindow::EnableResultCommands(bool enable) {
    for (QObject* command : ResultCommands()) {
        if (auto* widget = qobject_cast<QWidget*>(command))
            widget->setEnabled(enable);
        else if (auto* action = qobject_cast<QAction*>(command))
            action->setEnabled(enable);
    }
}

void MainWindow::btnExitClick() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The status windows of a running search keep the application alive, so ask
    // it to end: the search runs out (or is cancelled) and the program then ends.
    if (searching_)
        QCoreApplication::quit();
    QMainWindow::closeEvent(e);
}

void MainWindow::ShowStatusBarText(const QString& text) {
    sbShowHint->showMessage(text);
}

void MainWindow::DisplayHint(const QString& hint) {
    ShowStatusBarText(hint);
}

bool MainWindow::event(QEvent* e) {
    // Status tips arrive when the pointer enters or leaves a control with one, and
    // from menus; like the hint of the control under the pointer, only a change
    // of text reaches the status bar, so it does not wipe the search totals.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (tip != hint_) {
            hint_ = tip;
            DisplayHint(tip);
        }
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* e) {
    // Controls without a menu of their own pass right clicks up to here.
    pmPellex->exec(e->globalPos());
    e->accept();
}

} // namespace pellex
