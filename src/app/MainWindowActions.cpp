// The main window's commands: the tool buttons, the main menu and the popup menu.
#include "app/Application.h"
#include "app/Glyphs.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace pellex {

namespace {

using Command = void (MainWindow::*)();

// The shortcuts, shared by a menu item and the tool tip of its button.
const QKeySequence kChooseDirKey(Qt::CTRL | Qt::Key_O);
const QKeySequence kListAgainKey(Qt::Key_F5);
const QKeySequence kSaveAsKey(Qt::CTRL | Qt::Key_S);
const QKeySequence kPrintKey(Qt::CTRL | Qt::Key_P);
const QKeySequence kQuitKey(Qt::CTRL | Qt::Key_Q);
const QKeySequence kHelpKey(Qt::Key_F1);
const QKeySequence kFilterKey(Qt::CTRL | Qt::Key_F);
const QKeySequence kCopyKey(Qt::CTRL | Qt::Key_C);

// Runs the command on the signal; what it throws is shown in the error box.
template <class Sender, class Signal>
void connectCommand(MainWindow* window, Sender* sender, Signal signal, Command command) {
    QObject::connect(sender, signal, window,
                     [window, command] { guarded([&] { (window->*command)(); }); });
}

} // namespace

void MainWindow::createButtonBar() {
    buttonBar_ = new QFrame(this);
    buttonBar_->setObjectName(QStringLiteral("buttonBar"));
    buttonBar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    buttonBar_->setFixedHeight(24);
    auto* layout = new QHBoxLayout(buttonBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    struct Button {
        QToolButton* MainWindow::*member;
        const char* name;
        Glyph glyph;
        const char* toolTip;
        const char* statusTip;
        const QKeySequence& key;
        Command command;
    };
    static const QKeySequence none;
    const Button buttons[] = {
        {&MainWindow::chooseDirButton_, "chooseDirButton", Glyph::ChooseDir,
         QT_TR_NOOP("Choose Directory"), QT_TR_NOOP("Choose a Directory to Search"), kChooseDirKey,
         &MainWindow::chooseDirectory},
        {&MainWindow::formatButton_, "formatButton", Glyph::Format, QT_TR_NOOP("Format Form"),
         QT_TR_NOOP("Show the Format Form"), none, &MainWindow::showFormatWindow},
        {&MainWindow::printButton_, "printButton", Glyph::Print, QT_TR_NOOP("Print List"),
         QT_TR_NOOP("Print the Contents of the Search"), kPrintKey, &MainWindow::print},
        {&MainWindow::saveAsButton_, "saveAsButton", Glyph::SaveAs, QT_TR_NOOP("Save As"),
         QT_TR_NOOP("Save as a comma delimited file, *.csv or text file, *.txt"), kSaveAsKey,
         &MainWindow::saveAs},
        {&MainWindow::exitButton_, "exitButton", Glyph::Exit, QT_TR_NOOP("Close Application"),
         QT_TR_NOOP("Close the Application"), kQuitKey, &MainWindow::quit},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(buttonBar_);
        button->setObjectName(QLatin1String(b.name));
        button->setFixedSize(23, 22);
        button->setIcon(glyphIcon(b.glyph));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        QString tip = tr(b.toolTip);
        if (!b.key.isEmpty())
            tip += QStringLiteral(" (%1)").arg(b.key.toString(QKeySequence::NativeText));
        button->setToolTip(tip);
        button->setStatusTip(tr(b.statusTip));
        connectCommand(this, button, &QToolButton::clicked, b.command);
        layout->addWidget(button);
        this->*b.member = button;
    }
    layout->addStretch();
}

void MainWindow::createMenus() {
    // A null command: the item does nothing.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, Command command,
                       const QKeySequence& key = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        if (command)
            connectCommand(this, action, &QAction::triggered, command);
        return action;
    };

    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    chooseDirAction_ = item(fileMenu_, "chooseDirAction", tr("&Choose Dir."),
                            &MainWindow::chooseDirectory, kChooseDirKey);
    listAgainAction_ = item(fileMenu_, "listAgainAction", tr("&List Again"), &MainWindow::listAgain,
                            kListAgainKey);
    fileMenu_->addSeparator();
    saveAsAction_ =
        item(fileMenu_, "saveAsAction", tr("&Save As..."), &MainWindow::saveAs, kSaveAsKey);
    printAction_ = item(fileMenu_, "printAction", tr("&Print"), &MainWindow::print, kPrintKey);
    exportAction_ = item(fileMenu_, "exportAction", tr("&Export"), nullptr);
    fileMenu_->addSeparator();
    exitAction_ = item(fileMenu_, "exitAction", tr("E&xit"), &MainWindow::quit, kQuitKey);

    miscMenu_ = menuBar()->addMenu(tr("&Misc."));
    miscMenu_->setObjectName(QStringLiteral("miscMenu"));
    formatAction_ =
        item(miscMenu_, "formatAction", tr("&Format Form"), &MainWindow::showFormatWindow);
    filterAction_ =
        item(miscMenu_, "filterAction", tr("F&ilter"), &MainWindow::showFilter, kFilterKey);
    miscMenu_->addSeparator();
    helpAction_ = item(miscMenu_, "helpAction", tr("&Help"), &MainWindow::showHelp, kHelpKey);
    miscMenu_->addSeparator();
    aboutAction_ = item(miscMenu_, "aboutAction", tr("&About"), &MainWindow::showAbout);

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("popupMenu"));
    openAction_ = item(popupMenu_, "openAction", tr("Open"), &MainWindow::openCurrent);
    openFolderAction_ = item(popupMenu_, "openFolderAction", tr("Open Containing Folder"),
                             &MainWindow::openContainingFolder);
    copyAction_ = item(popupMenu_, "copyAction", tr("Copy"), &MainWindow::copy, kCopyKey);
    // The window holds Copy too, so Ctrl+C works while the menu is closed.
    addAction(copyAction_);
    popupMenu_->addSeparator();
    popupChooseDirAction_ =
        item(popupMenu_, "popupChooseDirAction", tr("Choose Dir"), &MainWindow::chooseDirectory);
    popupMenu_->addSeparator();
    popupSaveAsAction_ = item(popupMenu_, "popupSaveAsAction", tr("Save As"), &MainWindow::saveAs);
    popupPrintAction_ = item(popupMenu_, "popupPrintAction", tr("Print"), &MainWindow::print);
    popupExportAction_ = item(popupMenu_, "popupExportAction", tr("Export"), nullptr);
    popupMenu_->addSeparator();
    popupExitAction_ = item(popupMenu_, "popupExitAction", tr("Exit"), &MainWindow::quit);
}

} // namespace pellex
