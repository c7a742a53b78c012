// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ContentDigest.h"
#include "search/FormatOptions.h"

#include <QObject>
#include <array>

class QAction;
class QActionGroup;
class QFrame;
class QIcon;
class QMenu;
class QMenuBar;
class QWidget;

namespace pellex {

class MainWindow;

// The main window's commands, in the order of the command table.
enum class Command {
    Open,
    OpenFolder,
    Copy,
    ResetColumns,
    ChooseDir,
    ListAgain,
    Compare,
    SaveAs,
    Print,
    Export,
    Exit,
    Format,
    Filter,
    Help,
    About,
    // The content checksum of the next listing, one exclusive choice each.
    ChecksumNone,
    ChecksumSha256,
    ChecksumSha512,
    ChecksumSha1,
    ChecksumMd5,
    ChecksumXxh128,
    // The columns the next listing adds, each on or off.
    ColumnOwner,
    ColumnGroup,
    ColumnMode,
    ColumnTarget,
};
inline constexpr int kCommandCount = int(Command::ColumnTarget) + 1;

// One QAction per command of the main window. The main menu, the popup menu and
// the tool buttons show these actions, so a command's shortcut, enabled state and
// effect are held once. A new command is a row of the command table in
// MainWindowActions.cpp and an entry in the layout lists beside it.
class MainWindowActions : public QObject {
public:
    // Builds the actions, parented to this object, and connects each to its
    // command of window.
    explicit MainWindowActions(MainWindow* window);

    QAction* action(Command command) const { return actions_[size_t(command)]; }

    // The parts that show the actions, in the order the window builds them.
    QFrame* createButtonBar(QWidget* parent);
    void createMenus(QMenuBar* menuBar);
    QMenu* createPopupMenu(QWidget* parent);
    // The column titles' own menu, opened by a right click on them.
    void createHeaderMenu(QWidget* header);

    // Changes the picture of a command's tool button.
    void setButtonPicture(Command command, const QIcon& picture);

    // The commands that start a search or read its results, switched off together
    // while a search runs or a file is written.
    void setResultCommandsEnabled(bool enabled);
    bool resultCommandsEnabled() const;

    // The checksum the checked choice of the Checksum menu names, and checking one.
    DigestKind checksum() const;
    void setChecksum(DigestKind kind);
    // The added columns the Columns menu has checked, as the options that show
    // them; and checking them as options say.
    void takeChosenColumns(FormatOptions& options) const;
    void setChosenColumns(const FormatOptions& options);

private:
    class CommandButton;

    std::array<QAction*, kCommandCount> actions_{};
    std::array<CommandButton*, kCommandCount> buttons_{}; // null: no button
    QActionGroup* resultCommands_ = nullptr;
    QActionGroup* checksumChoices_ = nullptr;
};

} // namespace pellex
