// SPDX-License-Identifier: MIT
// What a screen reader finds in each window: every control a user can act on
// has a name to say.
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "controls/UiDriver.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "dialogs/FormatWindow.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/PrintPreview.h"
#include "dialogs/PrintWindow.h"
#include "dialogs/StatusWindow.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QPrinter>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellex {
namespace {

// Opens the program's windows one after another and walks the tree of accessible objects in each,
// collecting the controls whose name is blank. isControl picks the roles that count, Walk does the
// recursion and placeOf turns a finding into a readable location for the failure message. The main
// window is created first, with a listing and the filter bar showing, because the other windows
// are built on it and some take its search results. At the end the tool buttons are compared with
// their menu commands.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Where a control lies: the object names from the window down.
std::string placeOf(const QAccessibleInterface& control) {
    std::string place;
    // Climbs through the parents and puts each in front, with the class name standing in for an
    // empty object name, as in "buttonBar/QToolButton". It ends at the first window, so the owner
    // of a dialog is not part of the place. An interface without a widget behind it gives an empty
    // string.
    for (QObject* o = control.object(); o && o->isWidgetType(); o = o->parent()) {
        const auto* w = static_cast<QWidget*>(o);
        place = (o->objectName().isEmpty() ? std::string(o->metaObject()->className())
                                           : o->objectName().toStdString()) +
                (place.empty() ? "" : "/" + place);
        if (w->isWindow())
            break;
    }
    return place;
}

struct Walk {
    int controls = 0;
    std::vector<std::string> unnamed;

    void visit(QAccessibleInterface* node) {
        // queryAccessibleInterface and child can both return null, so the check here covers the
        // root as well as the children.
        if (!node || !node->isValid())
            return;
        const QAccessible::Role role = node->role();
        if (isControl(role)) {
            ++controls;
            // trimmed makes a name of blanks count as no name.
            if (node->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.push_back(placeOf(*node) + " (role " + std::to_string(int(role)) + ")");
        }
        // The items of lists and tables are named by their own texts; a combo
        // box's drop-down list is a part of the box, which has a name.
        if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree ||
            role == QAccessible::ComboBox)
            return;
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    }
};

// A window to check and how to build it. make returns null when the main window itself is meant.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(MainWindow&)> make;
};

TEST(AccessibleNames, EveryControlOfEveryWindowHasOne) {
    // Declared before the main window, so the window starts with the fresh settings folder and is
    // destroyed before the old one is put back.
    test::TempSettings settings;
    test::TempDir tree;
    test::writeFile(tree / "a.txt", "a");
    test::makeDir(tree / "Old");
    MainWindow main;
    main.listDirectory(tree.path());
    main.showFilter(); // the filter bar and its buttons

    // The preview and its layout function refer to this printer, so it must outlive the windows
    // made in the loop.
    QPrinter previewPrinter;
    const WindowCase windows[] = {
        {"main window", [](MainWindow&) { return std::unique_ptr<QWidget>(); }},
        {"directory chooser",
         [&](MainWindow& m) {
             auto chooser = std::make_unique<DirectoryChooser>(&m);
             chooser->setDirectory(tree.path());
             return chooser;
         }},
        {"print window",
         [](MainWindow& m) {
             return std::make_unique<PrintWindow>(&m, m.search(), m.searchPath(),
                                                  std::make_unique<QPrinter>());
         }},
        {"print preview",
         [&](MainWindow& m) {
             const ListingView rows = m.search().rows;
             const ColumnTexts texts(rows, m.search().totals.maxPathLength, previewPrinter);
             // rows and texts are captured by copy because the preview is handed this function and
             // may call it after make has returned and its locals are gone. The printer and the
             // main window, captured by reference, live until the end of the test.
             const auto layOut = [&, rows, texts] {
                 return layOutPrintout(previewPrinter, texts, visibleColumns(m.search().options),
                                       {}, rows);
             };
             return std::make_unique<PrintPreview>(&m, previewPrinter, rows, layOut(), layOut);
         }},
        {"format window", [](MainWindow& m) { return std::make_unique<FormatWindow>(&m); }},
        {"about window", [](MainWindow& m) { return std::make_unique<AboutWindow>(&m); }},
        {"status window", [](MainWindow& m) { return std::make_unique<StatusWindow>(&m); }},
        {"help window",
         [](MainWindow& m) {
             auto help = std::make_unique<HelpWindow>(&m);
             help->loadHelpFile(0);
             return help;
         }},
    };
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        // Owned by this pass: the window is destroyed before the next one is made, and before
        // main, its parent.
        std::unique_ptr<QWidget> window = c.make(main);
        QWidget* shown = window ? window.get() : &main;
        shown->show();
        Walk walk;
        walk.visit(QAccessible::queryAccessibleInterface(shown));
        // Without this a window whose tree could not be read would pass, having no unnamed
        // controls either.
        EXPECT_GT(walk.controls, 0);
        std::string list;
        for (const std::string& u : walk.unnamed)
            list += "\n  " + u;
        EXPECT_TRUE(walk.unnamed.empty()) << "controls without a name:" << list;
        shown->hide();
    }

    // A tool button of pictures only is named as its command is in the menus.
    const auto buttons = test::part<QWidget>(main, "buttonBar")->findChildren<QToolButton*>();
    // An empty result would let the loop below pass without checking a button.
    EXPECT_FALSE(buttons.isEmpty());
    for (const QToolButton* button : buttons) {
        // ASSERT rather than EXPECT, as the next statement dereferences the action.
        ASSERT_NE(button->defaultAction(), nullptr);
        // The '&' in an action's text marks its keyboard mnemonic and is not part of the name:
        // "&Print" is compared as "Print".
        EXPECT_EQ(button->accessibleName().toStdString(),
                  QString(button->defaultAction()->text()).remove(u'&').toStdString());
    }
}

} // namespace
} // namespace pellex
