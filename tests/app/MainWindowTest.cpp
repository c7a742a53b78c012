// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindowSaveAs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace pellex {
namespace {

using test::action;
using test::BoxRecorder;
using test::button;
using test::listView;
using test::part;
using test::statusText;
using test::TempSettings;

// A window's place, size and column widths in Column order. A width of 0 stands for a hidden
// column.
struct Layout {
    int left, top, width, height;
    std::array<int, ColumnCount> widths;
};

// x() and y() include the window frame while width() and height() do not. move() and resize() take
// the same measures, so a layout can be set with them and read back unchanged.
Layout layoutOf(const MainWindow& w) {
    Layout l{w.x(), w.y(), w.width(), w.height(), {}};
    for (int i = 0; i < ColumnCount; ++i)
        l.widths[i] = w.columnWidth(Column(i));
    return l;
}

// Compares field by field, so a failure names the value that differs. It also checks that the
// header really hides the columns whose width is 0, not just that the window reports 0 for them.
void expectLayout(const MainWindow& w, const Layout& want) {
    const Layout got = layoutOf(w);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.widths, want.widths);
    for (int i = 0; i < ColumnCount; ++i)
        EXPECT_EQ(listView(w)->horizontalHeader()->isSectionHidden(i), want.widths[i] == 0) << i;
}

// The layout expected when nothing is stored. The stored form is hexadecimal, so 124 is 7c, 480 is
// 1e0 and 795 is 31b in the texts below.
const Layout kDesigned{154, 124, 795, 480, {150, 100, 100, 100, 100, 100, 100}};

// Builds settings text holding just the MainForm key. The caller passes complete value lines, each
// with its own line end, in the order they should appear.
std::string mainFormKey(const std::string& values) {
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n" +
           values;
}

TEST(MainWindow, NewUserOpensAtDesignedLayoutAndStoresItBeforeTheFlags) {
    TempSettings settings;
    // The designed place, moved left as far as a narrow screen needs to hold it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Layout designed = kDesigned;
    // On a screen 800 wide starting at 0 this gives min(154, 800 - 795) = 5; on one of 949 or more
    // the designed 154 stands.
    designed.left = std::min(kDesigned.left, screen.x() + screen.width() - kDesigned.width);
    {
        // The window lives in its own block, so its destruction has stored the layout before the
        // settings are read below.
        MainWindow w;
        EXPECT_EQ(w.windowTitle(), "Trelm Pellex");
        EXPECT_TRUE(w.searchPath().empty());
        expectLayout(w, designed);
    }

    // Every flag is expected as 1 for a new user, in the order of kFormatFlags, and after the
    // MainForm key.
    std::string flags = "\n[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]\n";
    for (const auto& f : kFormatFlags)
        flags += std::string("\"") + f.valueName + "\"=dword:00000001\n";
    char left[40];
    // Left is the one value that depends on the screen. The cast lets a negative position print as
    // its 32-bit pattern, as a dword holds it.
    std::snprintf(left, sizeof left, "\"Left\"=dword:%08x\n", unsigned(designed.left));
    // No widths: until the user sets them, the columns fit each listing.
    EXPECT_EQ(settings.read(), mainFormKey("\"Top\"=dword:0000007c\n" + std::string(left) +
                                           "\"Height\"=dword:000001e0\n"
                                           "\"Width\"=dword:0000031b\n") +
                                   flags);
}

// Values are read in a fixed order, and reading ends at the first one that is missing or of the
// wrong type. What was read before it is kept; everything after it takes the designed value, even
// if a good value is stored.
TEST(MainWindow, RestoresStoredValuesUpToTheFirstBadOne) {
    struct Case {
        const char* name;
        std::string values;
        Layout want;
    };
    // Top is 30, Left 40 and Height 400, the three values read first.
    const std::string top = "\"Top\"=dword:0000001e\n", left = "\"Left\"=dword:00000028\n",
                      height = "\"Height\"=dword:00000190\n";
    // In the second case Width is stored as 640 but follows the missing Height, so 795 is
    // expected. In the last, PathWidth gives 220, CreatedWidth is text, and the stored AccessWidth
    // of 90 is passed over for 100.
    const Case cases[] = {
        {"all eleven, one column hidden",
         top + left + height +
             "\"Width\"=dword:00000280\n\"PathWidth\"=dword:000000dc\n"
             "\"CreatedWidth\"=dword:00000000\n\"AccessWidth\"=dword:0000005a\n"
             "\"WrittenWidth\"=dword:00000050\n\"AttributeWidth\"=dword:00000046\n"
             "\"SizeKBWidth\"=dword:0000003c\n\"SizeByteWidth\"=dword:00000082\n",
         {40, 30, 640, 400, {220, 0, 90, 80, 70, 60, 130}}},
        {"Height missing",
         top + left + "\"Width\"=dword:00000280\n",
         {40, 30, 795, 480, kDesigned.widths}},
        {"Width stored as text",
         top + left + height + "\"Width\"=\"640\"\n",
         {40, 30, 795, 400, kDesigned.widths}},
        {"a column width stored as text",
         top + left + height +
             "\"Width\"=dword:00000280\n\"PathWidth\"=dword:000000dc\n"
             "\"CreatedWidth\"=\"x\"\n\"AccessWidth\"=dword:0000005a\n",
         {40, 30, 640, 400, {220, 100, 100, 100, 100, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so nothing that an earlier window saved on its way out can
        // leak in. It must be filled before the window is built, as the layout is read then.
        TempSettings settings;
        settings.write(mainFormKey(c.values));
        MainWindow w;
        expectLayout(w, c.want);
    }
}

TEST(MainWindow, StoredLayoutComesBackAsItWasWithHiddenColumns) {
    TempSettings settings;
    // Every value differs from the designed layout except one width, so a value that was not
    // stored shows up. Two columns are hidden, one of them between visible ones near the start.
    const Layout stored{37, 21, 701, 333, {260, 0, 95, 100, 0, 64, 120}};
    {
        // The first window only has to be changed and destroyed; it is never shown or closed by
        // hand.
        MainWindow w;
        w.move(stored.left, stored.top);
        w.resize(stored.width, stored.height);
        for (int i = 0; i < ColumnCount; ++i)
            w.setColumnWidth(Column(i), stored.widths[i]);
    }
    // A second window on the same settings must come up with what the first one left.
    MainWindow w;
    expectLayout(w, stored);
    // A hidden column can come back.
    w.setColumnWidth(Column::Created, 120);
    EXPECT_EQ(w.columnWidth(Column::Created), 120);
    EXPECT_FALSE(listView(w)->horizontalHeader()->isSectionHidden(int(Column::Created)));
}

TEST(MainWindow, ButtonHintsGoToToolTipAndStatusBar) {
    TempSettings settings;
    MainWindow w;
    w.show();
    // The hints depend on mouse events, so the test waits until the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    struct Hint {
        const char* button;
        const char* tip;
        const char* status;
    };
    const Hint hints[] = {
        {"chooseDirButton", "Choose Directory (Ctrl+O)", "Choose a Directory to Search"},
        {"formatButton", "Format Form", "Show the Format Form"},
        {"printButton", "Print List (Ctrl+P)", "Print the Contents of the Search"},
        {"saveAsButton", "Save As (Ctrl+S)",
         "Save as a comma delimited file, *.csv or text file, *.txt"},
        {"exitButton", "Close Application (Ctrl+Q)", "Close the Application"},
    };
    for (const Hint& h : hints) {
        SCOPED_TRACE(h.tip);
        // Moves the pointer to the middle of the button, which triggers the hint without a click.
        QTest::mouseMove(button(w, h.button));
        EXPECT_EQ(button(w, h.button)->toolTip(), h.tip);
        EXPECT_EQ(statusText(w), h.status);
    }

    // Leaving the last button for the list must clear its hint.
    QTest::mouseMove(listView(w)->viewport());
    EXPECT_EQ(statusText(w), "");
    // Moving about where there is no hint leaves other status texts alone.
    w.statusBar()->showMessage("Total dirs: 1\\Total files: 2");
    // Two moves without a hint involved, within the list and then onto the bar itself, must not
    // wipe a message that another part of the program has put there.
    QTest::mouseMove(listView(w)->viewport(), QPoint(5, 5));
    QTest::mouseMove(part<QFrame>(w, "buttonBar"), QPoint(200, 10));
    EXPECT_EQ(statusText(w), "Total dirs: 1\\Total files: 2");
}

// A menu's items as "name|caption|shortcut", "-" for a separator.
QStringList items(const QMenu* menu) {
    // Puts name, caption and shortcut in one string per item, so a single comparison covers the
    // contents and the order of a menu. The portable form keeps the shortcut text the same on
    // every platform.
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->objectName() + "|" + a->text() + "|" +
                                       a->shortcut().toString(QKeySequence::PortableText));
    return out;
}

TEST(MainWindow, MenusHoldTheirItemsInOrder) {
    TempSettings settings;
    MainWindow w;
    auto* file = part<QMenu>(w, "fileMenu");
    auto* misc = part<QMenu>(w, "miscMenu");
    // Compares the actions themselves, so there can be no further menu on the bar.
    EXPECT_EQ(w.menuBar()->actions(), (QList<QAction*>{file->menuAction(), misc->menuAction()}));
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(misc->title(), "&Misc.");
    EXPECT_EQ(items(file),
              (QStringList{"chooseDirAction|&Choose Dir.|Ctrl+O", "listAgainAction|&List Again|F5",
                           "compareAction|Co&mpare with Snapshot...|", "-",
                           "saveAsAction|&Save As...|Ctrl+S", "printAction|&Print|Ctrl+P",
                           "exportAction|&Export|", "-", "exitAction|E&xit|Ctrl+Q"}));
    auto* checksum = part<QMenu>(w, "checksumMenu");
    // Submenu entries have no object name, so their strings start with the bar. The checks by
    // position below tie these entries to the right menus.
    EXPECT_EQ(items(misc), (QStringList{"formatAction|&Format Form|", "filterAction|F&ilter|Ctrl+F",
                                        "|&Sort by|", "|&Checksum|", "|C&olumns|", "-",
                                        "helpAction|&Help|F1", "-", "aboutAction|&About|"}));
    // Positions count from 0 and include the items above: Format Form is 0, Filter is 1, and the
    // three submenus follow at 2, 3 and 4.
    EXPECT_EQ(misc->actions().at(2), part<QMenu>(w, "sortMenu")->menuAction());
    EXPECT_EQ(misc->actions().at(3), checksum->menuAction());
    EXPECT_EQ(items(checksum),
              (QStringList{"checksumNoneAction|&None|", "-", "checksumSha256Action|SHA-&256|",
                           "checksumSha512Action|SHA-&512|", "checksumSha1Action|SHA-&1|",
                           "checksumMd5Action|&MD5|", "checksumXxh128Action|&XXH128|"}));
    auto* columns = part<QMenu>(w, "columnsMenu");
    EXPECT_EQ(misc->actions().at(4), columns->menuAction());
    EXPECT_EQ(items(columns),
              (QStringList{"columnOwnerAction|&Owner|", "columnGroupAction|&Group|",
                           "columnModeAction|&Mode|", "columnTargetAction|&Link Target|"}));
    EXPECT_EQ(items(part<QMenu>(w, "popupMenu")),
              (QStringList{"openAction|Open|", "openFolderAction|Open Containing Folder|",
                           "copyAction|Copy|Ctrl+C", "-", "popupChooseDirAction|Choose Dir|", "-",
                           "popupSaveAsAction|Save As|", "popupPrintAction|Print|",
                           "popupExportAction|Export|", "-", "popupExitAction|Exit|"}));
}

TEST(MainWindow, ShortcutsReachTheirCommands) {
    TempSettings settings;
    MainWindow w;
    int dialogsRun = 0;
    // Replaces the file dialog with a function that counts the calls and answers false, so no file
    // is chosen. The former prompts are kept to be put back.
    const SaveAsPrompts old = setSaveAsPrompts({[&](QFileDialog&) {
                                                    ++dialogsRun;
                                                    return false;
                                                },
                                                {}});
    struct Case {
        QKeySequence key;
        const char* opens; // the class of the modal window the command shows
    };
    const Case cases[] = {
        {QKeySequence("Ctrl+O"), "pellex::DirectoryChooser"},
        {QKeySequence("F1"), "pellex::HelpWindow"},
        {QKeySequence("Ctrl+P"), "pellex::PrintWindow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        // Repeated for each key, because the window closed in the round before may have left no
        // window active.
        ASSERT_TRUE(test::activate(w));
        QString opened;
        // Queued before the key press, since the command blocks in its modal window. The timer
        // then runs inside it, notes the class and closes it so that keySequence() can return.
        QTimer::singleShot(0, &w, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->metaObject()->className();
                modal->close();
            }
        });
        QTest::keySequence(&w, c.key);
        // Lets a timer that is still waiting run while opened exists; if the key opened nothing,
        // the string stays empty and the check below fails.
        QApplication::processEvents();
        EXPECT_EQ(opened, c.opens);
    }
    ASSERT_TRUE(test::activate(w));
    QTest::keySequence(&w, QKeySequence("Ctrl+S"));
    EXPECT_EQ(dialogsRun, 1);
    // The replacement refers to the local dialogsRun, so it has to go before this test ends.
    setSaveAsPrompts(old);
    ASSERT_TRUE(test::activate(w));
    // Comes last because it closes the window the other shortcuts need.
    QTest::keySequence(&w, QKeySequence("Ctrl+Q"));
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, EveryExitClosesTheWindow) {
    TempSettings settings;
    // The lambdas capture nothing, which lets them be stored as plain function pointers.
    const std::pair<const char*, void (*)(MainWindow&)> exits[] = {
        {"tool button", [](MainWindow& w) { button(w, "exitButton")->click(); }},
        {"main menu", [](MainWindow& w) { action(w, "exitAction")->trigger(); }},
        {"popup menu", [](MainWindow& w) { action(w, "popupExitAction")->trigger(); }},
        {"close box", [](MainWindow& w) { w.close(); }},
    };
    for (const auto& [name, exit] : exits) {
        SCOPED_TRACE(name);
        // Each way out gets a new window, as the one before has been closed.
        MainWindow w;
        w.show();
        ASSERT_TRUE(w.isVisible());
        exit(w);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(MainWindow, RightClickAnywhereOpensThePopupMenu) {
    TempSettings settings;
    MainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The targets cover the list, its column titles, the bar, a button on it and the status bar,
    // since a child widget could take the event for itself. For the scrolling widgets the viewport
    // is the part that receives it.
    QWidget* targets[] = {listView(w)->viewport(), listView(w)->horizontalHeader()->viewport(),
                          part<QFrame>(w, "buttonBar"), button(w, "saveAsButton"), w.statusBar()};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->metaObject()->className());
        QMenu* opened = nullptr;
        // Copied while the menu is open. After that, opened is only compared and never followed,
        // so it does not matter if the menu was a temporary one.
        QList<QAction*> items;
        // An open popup menu blocks the call that shows it, so the timer that looks at it and
        // closes it is queued first.
        QTimer::singleShot(0, &w, [&] {
            opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (opened) {
                items = opened->actions();
                opened->close();
            }
        });
        // The event carries the same point twice, in the target's own coordinates and on the
        // screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
        // Runs the timer here if no menu opened; opened is then still null and the check fails
        // instead of hanging.
        QApplication::processEvents();
        // The column titles have a menu of their own.
        if (target == listView(w)->horizontalHeader()->viewport())
            EXPECT_EQ(items, QList<QAction*>{action(w, "resetColumnsAction")});
        else
            EXPECT_EQ(opened, part<QMenu>(w, "popupMenu"));
    }
}

// However small the user makes it, the window keeps its buttons, its menus, the
// column titles and a few rows in sight.
TEST(MainWindow, ShrinksNoFurtherThanItsPartsNeed) {
    TempSettings settings;
    MainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Asks for far less than possible, so the window ends up at its minimum size, which the checks
    // below measure.
    w.resize(1, 1);
    QApplication::processEvents();
    const QRect window = w.rect();
    // Button positions are relative to their parent, so they are mapped to the window before
    // testing that each lies wholly inside it.
    for (QToolButton* b : part<QFrame>(w, "buttonBar")->findChildren<QToolButton*>())
        EXPECT_TRUE(window.contains(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())))
            << b->objectName().toStdString();
    for (QAction* menu : w.menuBar()->actions())
        EXPECT_TRUE(w.menuBar()->rect().contains(w.menuBar()->actionGeometry(menu)))
            << menu->text().toStdString();
    const QTableView* list = listView(w);
    // Room for at least five rows at the default height.
    EXPECT_GE(list->viewport()->height(), 5 * list->verticalHeader()->defaultSectionSize());
    EXPECT_TRUE(list->horizontalHeader()->isVisible());
    // The first column must fit without scrolling sideways.
    EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->sectionSize(0));
    // Still small enough for a small screen.
    EXPECT_LE(w.width(), 640);
    // The upper limits guard the other side: a minimum that grows too large would satisfy all the
    // checks above.
    EXPECT_LE(w.height(), 360);
}

TEST(MainWindow, ExportItemsDoNothing) {
    TempSettings settings;
    BoxRecorder boxes;
    MainWindow w;
    w.show();
    w.statusBar()->showMessage("unchanged");
    // The items are tried both enabled and disabled, and neither state may have any effect.
    for (bool enabled : {true, false}) {
        // Counting the top-level windows catches a dialog of any kind, while the recorder catches
        // message boxes.
        const auto windowsBefore = QApplication::topLevelWidgets().size();
        for (QAction* item : {action(w, "exportAction"), action(w, "popupExportAction")}) {
            item->setEnabled(enabled);
            item->trigger();
            QApplication::processEvents();
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
        EXPECT_EQ(statusText(w), "unchanged");
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

} // namespace
} // namespace pellex
