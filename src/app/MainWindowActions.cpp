// SPDX-License-Identifier: MIT
// The main window's commands: their actions, and the tool buttons, main menu and
// popup menu that show them.
#include "app/MainWindowActions.h"

#include "app/Application.h"
#include "app/Glyphs.h"
#include "app/MainWindow.h"
#include "search/ColumnTable.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <optional>
#include <span>
#include <utility>

namespace pellex {

namespace {

using Slot = void (MainWindow::*)();

// One row per command, in the order of Command.
struct CommandRow {
    Command command;
    const char* name;  // the action's object name
    const char* text;  // its caption, with its mnemonic
    const char* key;   // its shortcut in portable text; "" for none
    Slot slot;         // null: the command does nothing
    bool needsResults; // off while a search runs or a file is written
};

constexpr CommandRow kCommands[] = {
    {Command::Open, "openAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Open"), "",
     &MainWindow::openCurrent, true},
    {Command::OpenFolder, "openFolderAction",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Open Containing Folder"), "",
     &MainWindow::openContainingFolder, true},
    {Command::Copy, "copyAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Copy"), "Ctrl+C",
     &MainWindow::copy, true},
    {Command::ResetColumns, "resetColumnsAction",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "&Reset Columns"), "", &MainWindow::resetColumns,
     false},
    {Command::ChooseDir, "chooseDirAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Choose Dir."),
     "Ctrl+O", &MainWindow::chooseDirectory, true},
    {Command::ListAgain, "listAgainAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&List Again"),
     "F5", &MainWindow::listAgain, true},
    {Command::Compare, "compareAction",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Co&mpare with Snapshot..."), "",
     &MainWindow::compareWithSnapshot, true},
    {Command::SaveAs, "saveAsAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Save As..."),
     "Ctrl+S", &MainWindow::saveAs, true},
    {Command::Print, "printAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Print"), "Ctrl+P",
     &MainWindow::print, true},
    {Command::Export, "exportAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Export"), "",
     nullptr, true},
    {Command::Exit, "exitAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "E&xit"), "Ctrl+Q",
     &MainWindow::quit, false},
    {Command::Format, "formatAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Format Form"), "",
     &MainWindow::showFormatWindow, true},
    {Command::Filter, "filterAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "F&ilter"), "Ctrl+F",
     &MainWindow::showFilter, true},
    {Command::Help, "helpAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Help"), "F1",
     &MainWindow::showHelp, false},
    {Command::About, "aboutAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&About"), "",
     &MainWindow::showAbout, false},
    {Command::ChecksumNone, "checksumNoneAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&None"),
     "", &MainWindow::chooseChecksum, false},
    {Command::ChecksumSha256, "checksumSha256Action",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "SHA-&256"), "", &MainWindow::chooseChecksum, false},
    {Command::ChecksumSha512, "checksumSha512Action",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "SHA-&512"), "", &MainWindow::chooseChecksum, false},
    {Command::ChecksumSha1, "checksumSha1Action", QT_TRANSLATE_NOOP("pellex::MainWindow", "SHA-&1"),
     "", &MainWindow::chooseChecksum, false},
    {Command::ChecksumMd5, "checksumMd5Action", QT_TRANSLATE_NOOP("pellex::MainWindow", "&MD5"), "",
     &MainWindow::chooseChecksum, false},
    {Command::ChecksumXxh128, "checksumXxh128Action",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "&XXH128"), "", &MainWindow::chooseChecksum, false},
    {Command::ColumnOwner, "columnOwnerAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Owner"),
     "", &MainWindow::chooseColumns, false},
    {Command::ColumnGroup, "columnGroupAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Group"),
     "", &MainWindow::chooseColumns, false},
    {Command::ColumnMode, "columnModeAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Mode"), "",
     &MainWindow::chooseColumns, false},
    {Command::ColumnTarget, "columnTargetAction",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "&Link Target"), "", &MainWindow::chooseColumns,
     false},
};
static_assert(std::size(kCommands) == kCommandCount);

// The checksum each choice of the Checksum menu stands for.
struct ChecksumChoice {
    Command command;
    DigestKind kind;
};
constexpr ChecksumChoice kChecksumChoices[] = {
    {Command::ChecksumNone, DigestKind::None},     {Command::ChecksumSha256, DigestKind::Sha256},
    {Command::ChecksumSha512, DigestKind::Sha512}, {Command::ChecksumSha1, DigestKind::Sha1},
    {Command::ChecksumMd5, DigestKind::Md5},       {Command::ChecksumXxh128, DigestKind::Xxh128},
};

// The column each item of the Columns menu adds.
struct ColumnChoice {
    Command command;
    Column column;
};
constexpr ColumnChoice kColumnChoices[] = {
    {Command::ColumnOwner, Column::Owner},
    {Command::ColumnGroup, Column::Group},
    {Command::ColumnMode, Column::Mode},
    {Command::ColumnTarget, Column::Target},
};

// The tool buttons, left to right. The tool tip, with the shortcut added, is set
// on the command's action.
struct ButtonRow {
    Command command;
    const char* name;
    Glyph glyph;
    const char* toolTip;
    const char* hint;
};

constexpr ButtonRow kButtons[] = {
    {Command::ChooseDir, "chooseDirButton", Glyph::ChooseDir,
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Choose Directory"),
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Choose a Directory to Search")},
    {Command::Format, "formatButton", Glyph::Format,
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Format Form"),
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Show the Format Form")},
    {Command::Print, "printButton", Glyph::Print,
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Print List"),
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Print the Contents of the Search")},
    {Command::SaveAs, "saveAsButton", Glyph::SaveAs,
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Save As"),
     QT_TRANSLATE_NOOP("pellex::MainWindow",
                       "Save as a comma delimited file, *.csv or text file, *.txt")},
    {Command::Exit, "exitButton", Glyph::Exit,
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Close Application"),
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Close the Application")},
};

// A place in a menu: a command's action, or a separator where there is no
// command. With a name and a caption, the place is an item of its own that
// stands for the command under a shorter caption, without the shortcut.
// With a name and no command, the place is a submenu of that name and caption,
// holding its items; one without items the window fills.
struct MenuItem {
    std::optional<Command> command;
    const char* name = nullptr;
    const char* text = nullptr;
    std::span<const MenuItem> items{};
};

const MenuItem kFileMenu[] = {
    {Command::ChooseDir}, {Command::ListAgain}, {Command::Compare}, {},
    {Command::SaveAs},    {Command::Print},     {Command::Export},  {},
    {Command::Exit},
};

const MenuItem kChecksumMenu[] = {
    {Command::ChecksumNone},   {},
    {Command::ChecksumSha256}, {Command::ChecksumSha512},
    {Command::ChecksumSha1},   {Command::ChecksumMd5},
    {Command::ChecksumXxh128},
};

const MenuItem kColumnsMenu[] = {
    {Command::ColumnOwner},
    {Command::ColumnGroup},
    {Command::ColumnMode},
    {Command::ColumnTarget},
};

const MenuItem kMiscMenu[] = {
    {Command::Format},
    {Command::Filter},
    {std::nullopt, "sortMenu", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Sort by")},
    {std::nullopt, "checksumMenu", QT_TRANSLATE_NOOP("pellex::MainWindow", "&Checksum"),
     kChecksumMenu},
    {std::nullopt, "columnsMenu", QT_TRANSLATE_NOOP("pellex::MainWindow", "C&olumns"),
     kColumnsMenu},
    {},
    {Command::Help},
    {},
    {Command::About},
};

const MenuItem kPopupMenu[] = {
    {Command::Open},
    {Command::OpenFolder},
    {Command::Copy},
    {},
    {Command::ChooseDir, "popupChooseDirAction",
     QT_TRANSLATE_NOOP("pellex::MainWindow", "Choose Dir")},
    {},
    {Command::SaveAs, "popupSaveAsAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Save As")},
    {Command::Print, "popupPrintAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Print")},
    {Command::Export, "popupExportAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Export")},
    {},
    {Command::Exit, "popupExitAction", QT_TRANSLATE_NOOP("pellex::MainWindow", "Exit")},
};

const MenuItem kHeaderMenu[] = {
    {Command::ResetColumns},
};

// A caption as a menu shows it, without the mnemonic marks.
QString withoutMnemonic(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&&" stands for one "&"
        plain += caption[i];
    }
    return plain;
}

} // namespace

// A tool button showing a command's action: its tool tip, its enabled state and
// its click. Caption, picture and long hint are the button's own: it shows no
// caption, a picture on the action would widen the menus by an icon column, and
// a status tip on the action would show in the status bar from the menu items
// as well. Screen readers name it by the command's caption in the menus.
class MainWindowActions::CommandButton final : public QToolButton {
public:
    CommandButton(QAction* action, QIcon picture, QString hint, QWidget* parent)
        : QToolButton(parent), picture_(std::move(picture)), hint_(std::move(hint)) {
        setDefaultAction(action);
        keepOwnParts();
    }

    void setPicture(const QIcon& picture) {
        picture_ = picture;
        setIcon(picture_);
    }

protected:
    void actionEvent(QActionEvent* e) override {
        // Each change of the action copies its caption, picture and status tip.
        QToolButton::actionEvent(e);
        keepOwnParts();
    }

private:
    void keepOwnParts() {
        setText(QString());
        setIcon(picture_);
        setStatusTip(hint_);
        if (QAction* command = defaultAction())
            setAccessibleName(withoutMnemonic(command->text()));
    }

    QIcon picture_;
    QString hint_;
};

MainWindowActions::MainWindowActions(MainWindow* window) : QObject(window) {
    resultCommands_ = new QActionGroup(this);
    resultCommands_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (const CommandRow& row : kCommands) {
        Q_ASSERT(&row - kCommands == int(row.command));
        auto* action = new QAction(MainWindow::tr(row.text), this);
        action->setObjectName(QLatin1String(row.name));
        action->setShortcut(QKeySequence(QLatin1String(row.key), QKeySequence::PortableText));
        if (row.slot)
            connect(action, &QAction::triggered, window, [window, slot = row.slot] {
                // What the command throws is shown in the error box.
                guarded([&] { (window->*slot)(); });
            });
        if (row.needsResults)
            resultCommands_->addAction(action);
        actions_[size_t(row.command)] = action;
    }
    checksumChoices_ = new QActionGroup(this);
    checksumChoices_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const ChecksumChoice& choice : kChecksumChoices) {
        QAction* a = action(choice.command);
        a->setCheckable(true);
        checksumChoices_->addAction(a);
    }
    action(Command::ChecksumNone)->setChecked(true);
    for (const ColumnChoice& choice : kColumnChoices) {
        QAction* a = action(choice.command);
        a->setCheckable(true);
        a->setStatusTip(MainWindow::tr("Applies from the next listing on (List Again, F5)"));
    }
}

QFrame* MainWindowActions::createButtonBar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("buttonBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setFixedHeight(24);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonRow& row : kButtons) {
        QAction* command = action(row.command);
        QString tip = MainWindow::tr(row.toolTip);
        if (!command->shortcut().isEmpty())
            tip +=
                QStringLiteral(" (%1)").arg(command->shortcut().toString(QKeySequence::NativeText));
        command->setToolTip(tip);

        auto* button =
            new CommandButton(command, glyphIcon(row.glyph), MainWindow::tr(row.hint), bar);
        button->setObjectName(QLatin1String(row.name));
        button->setFixedSize(23, 22);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        buttons_[size_t(row.command)] = button;
    }
    layout->addStretch();
    return bar;
}

namespace {

void fillMenu(QMenu* menu, std::span<const MenuItem> items, const MainWindowActions& actions) {
    for (const MenuItem& item : items) {
        if (!item.command && item.name) {
            QMenu* sub = menu->addMenu(MainWindow::tr(item.text));
            sub->setObjectName(QLatin1String(item.name));
            fillMenu(sub, item.items, actions);
            continue;
        }
        if (!item.command) {
            menu->addSeparator();
            continue;
        }
        QAction* command = actions.action(*item.command);
        if (!item.name) {
            menu->addAction(command);
            continue;
        }
        QAction* own = menu->addAction(MainWindow::tr(item.text));
        own->setObjectName(QLatin1String(item.name));
        own->setEnabled(command->isEnabled());
        QObject::connect(command, &QAction::enabledChanged, own, &QAction::setEnabled);
        QObject::connect(own, &QAction::triggered, command, &QAction::trigger);
    }
}

} // namespace

void MainWindowActions::createMenus(QMenuBar* menuBar) {
    QMenu* file = menuBar->addMenu(MainWindow::tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    fillMenu(file, kFileMenu, *this);
    QMenu* misc = menuBar->addMenu(MainWindow::tr("&Misc."));
    misc->setObjectName(QStringLiteral("miscMenu"));
    fillMenu(misc, kMiscMenu, *this);
}

QMenu* MainWindowActions::createPopupMenu(QWidget* parent) {
    auto* popup = new QMenu(parent);
    popup->setObjectName(QStringLiteral("popupMenu"));
    fillMenu(popup, kPopupMenu, *this);
    // Copy has no item in the main menu: the window holds it, so Ctrl+C works
    // while the popup is closed.
    parent->addAction(action(Command::Copy));
    return popup;
}

void MainWindowActions::createHeaderMenu(QWidget* header) {
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const MenuItem& item : kHeaderMenu)
        header->addAction(action(*item.command));
}

void MainWindowActions::setButtonPicture(Command command, const QIcon& picture) {
    buttons_[size_t(command)]->setPicture(picture);
}

void MainWindowActions::setResultCommandsEnabled(bool enabled) {
    resultCommands_->setEnabled(enabled);
}

bool MainWindowActions::resultCommandsEnabled() const {
    return resultCommands_->isEnabled();
}

DigestKind MainWindowActions::checksum() const {
    for (const ChecksumChoice& choice : kChecksumChoices)
        if (action(choice.command)->isChecked())
            return choice.kind;
    return DigestKind::None;
}

void MainWindowActions::setChecksum(DigestKind kind) {
    for (const ChecksumChoice& choice : kChecksumChoices)
        if (choice.kind == kind)
            action(choice.command)->setChecked(true);
}

void MainWindowActions::takeChosenColumns(FormatOptions& options) const {
    for (const ColumnChoice& choice : kColumnChoices)
        options.*columnDescriptor(choice.column).option = action(choice.command)->isChecked();
}

void MainWindowActions::setChosenColumns(const FormatOptions& options) {
    for (const ColumnChoice& choice : kColumnChoices)
        action(choice.command)->setChecked(options.*columnDescriptor(choice.column).option);
}

} // namespace pellex
