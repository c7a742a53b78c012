// The main window's commands: the tool buttons, the main menu and the popup menu.
#include "app/Application.h"
#include "app/Glyphs.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace pellex {

namespace {

using Command = void (MainWindow::*)();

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
        Command command;
    };
    const Button buttons[] = {
        {&MainWindow::chooseDirButton_, "chooseDirButton", Glyph::ChooseDir, "Choose Directory",
         "Choose a Directory to Search", &MainWindow::chooseDirectory},
        {&MainWindow::formatButton_, "formatButton", Glyph::Format, "Format Form",
         "Show the Format Form", &MainWindow::showFormatWindow},
        {&MainWindow::printButton_, "printButton", Glyph::Print, "Print List",
         "Print the Contents of the Search", &MainWindow::print},
        {&MainWindow::saveAsButton_, "saveAsButton", Glyph::SaveAs, "Save As",
         "Save as a comma delimited file, *.csv or text file, *.txt", &MainWindow::saveAs},
        {&MainWindow::exitButton_, "exitButton", Glyph::Exit, "Close Application",
         "Close the Application", &MainWindow::quit},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(buttonBar_);
        button->setObjectName(QLatin1String(b.name));
        button->setFixedSize(23, 22);
        button->setIcon(glyphIcon(b.glyph));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(b.toolTip));
        button->setStatusTip(QString::fromLatin1(b.statusTip));
        connectCommand(this, button, &QToolButton::clicked, b.command);
        layout->addWidget(button);
        this->*b.member = button;
    }
    layout->addStretch();
}

void MainWindow::createMenus() {
    // A null command: the item does nothing.
    auto item = [this](QMenu* menu, const char* name, const char* caption, Command command) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        if (command)
            connectCommand(this, action, &QAction::triggered, command);
        return action;
    };

    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    chooseDirAction_ =
        item(fileMenu_, "chooseDirAction", "&Choose Dir.", &MainWindow::chooseDirectory);
    fileMenu_->addSeparator();
    saveAsAction_ = item(fileMenu_, "saveAsAction", "&Save As...", &MainWindow::saveAs);
    printAction_ = item(fileMenu_, "printAction", "&Print", &MainWindow::print);
    exportAction_ = item(fileMenu_, "exportAction", "&Export", nullptr);
    fileMenu_->addSeparator();
    exitAction_ = item(fileMenu_, "exitAction", "E&xit", &MainWindow::quit);

    miscMenu_ = menuBar()->addMenu(QStringLiteral("&Misc."));
    miscMenu_->setObjectName(QStringLiteral("miscMenu"));
    formatAction_ = item(miscMenu_, "formatAction", "Format Form", &MainWindow::showFormatWindow);
    miscMenu_->addSeparator();
    helpAction_ = item(miscMenu_, "helpAction", "&Help", &MainWindow::showHelp);
    miscMenu_->addSeparator();
    aboutAction_ = item(miscMenu_, "aboutAction", "&About", &MainWindow::showAbout);

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("popupMenu"));
    popupChooseDirAction_ =
        item(popupMenu_, "popupChooseDirAction", "Choose Dir", &MainWindow::chooseDirectory);
    popupMenu_->addSeparator();
    popupSaveAsAction_ = item(popupMenu_, "popupSaveAsAction", "Save As", &MainWindow::saveAs);
    popupPrintAction_ = item(popupMenu_, "popupPrintAction", "Print", &MainWindow::print);
    popupExportAction_ = item(popupMenu_, "popupExportAction", "Export", nullptr);
    popupMenu_->addSeparator();
    popupExitAction_ = item(popupMenu_, "popupExitAction", "Exit", &MainWindow::quit);
}

} // namespace pellex
