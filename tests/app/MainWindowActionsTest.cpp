// SPDX-License-Identifier: MIT
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/StatusWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace pellex {
namespace {

using test::action;
using test::button;
using test::isEnabled;

// Every place a command shows, and the row commands, which only the popup has.
constexpr const char* kEntries[] = {
    "chooseDirButton",   "chooseDirAction",   "popupChooseDirAction",
    "listAgainAction",   "compareAction",     "formatButton",
    "formatAction",      "filterAction",      "printButton",
    "printAction",       "popupPrintAction",  "saveAsButton",
    "saveAsAction",      "popupSaveAsAction", "exportAction",
    "popupExportAction", "openAction",        "openFolderAction",
    "copyAction"};
// These stay enabled in both expected maps, whatever the result commands do.
constexpr const char* kAlwaysOn[] = {"exitButton", "exitAction", "popupExitAction", "helpAction",
                                     "aboutAction"};

// Reads the state of each listed entry into a map keyed by name, so that one comparison with
// allEntries covers them all and a failure prints the names.
std::map<std::string, bool> enabledStates(const MainWindow& w) {
    std::map<std::string, bool> states;
    for (const char* name : kEntries)
        states[name] = isEnabled(w, name);
    for (const char* name : kAlwaysOn)
        states[name] = isEnabled(w, name);
    return states;
}

// The expected counterpart of enabledStates: the argument sets the entries of kEntries, and those
// of kAlwaysOn are true regardless.
std::map<std::string, bool> allEntries(bool resultCommands) {
    std::map<std::string, bool> states;
    for (const char* name : kEntries)
        states[name] = resultCommands;
    for (const char* name : kAlwaysOn)
        states[name] = true;
    return states;
}

// The tool buttons as one sees them: tool tip, hint, caption and picture.
std::map<std::string, std::string> buttonLooks(const MainWindow& w) {
    std::map<std::string, std::string> looks;
    // The icon's cache key stands for the picture, so a button given a different icon gives a
    // different string even when its texts are the same.
    for (QToolButton* b : w.findChild<QWidget*>("buttonBar")->findChildren<QToolButton*>())
        looks[b->objectName().toStdString()] =
            (b->toolTip() + "|" + b->statusTip() + "|" + b->text() + "|" +
             QString::number(b->icon().cacheKey()))
                .toStdString();
    return looks;
}

// Calls back when a widget is shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void(QObject*)> onShow) : onShow_(std::move(onShow)) {
        // A filter on the application object sees the events of every widget, including windows
        // created later. QObject's destructor takes the filter off again.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show)
            onShow_(watched);
        // False lets the event go on to its receiver, so watching does not change what is shown.
        return false;
    }

private:
    std::function<void(QObject*)> onShow_;
};

// The open and copy commands follow the current row and the selection; while a
// file is written they are off with the other result commands, and on again after.
TEST(MainWindowActions, EveryEntryFollowsItsCommandThroughAWriteAndAClearedList) {
    test::TempSettings settings;
    test::TempDir dir;
    test::BoxRecorder boxes;
    MainWindow w;
    w.show();
    // The rows go straight into the window's own store, with no search run; showSearchResults then
    // puts them on screen.
    auto& rows = w.search().rows;
    rows.append({"/d/", "", "", "", "Directory", "", ""});
    rows.append({"/d/a.txt", "t", "t", "t", "Archived/File", "2KB", "1500"});
    w.showSearchResults();
    QTableView* list = test::listView(w);
    // Row 1 is the file, below its directory line. The current row and the selection are set
    // separately because the commands depend on both.
    list->setCurrentIndex(w.listingModel()->index(1, 0));
    list->selectionModel()->select(list->currentIndex(),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(enabledStates(w), allEntries(true));
    const auto looks = buttonLooks(w);
    ASSERT_EQ(looks.size(), 5u);

    // Answers the file dialog from code by choosing x.csv in the temporary directory. The previous
    // prompts are kept and put back after the save, since the lambda refers to this test's locals.
    const SaveAsPrompts old =
        setSaveAsPrompts({[&](QFileDialog& d) {
                              d.selectFile(QString::fromStdString(dir / "x.csv"));
                              return true;
                          },
                          {}});
    // The write's status window shows once the commands are off.
    std::optional<std::map<std::string, bool>> whileWriting;
    {
        // The states are taken at the moment the status window is shown, while saveAs is still
        // running; after it returns they would be on again. The inner block ends the watcher
        // before the later steps.
        ShowWatcher watcher([&](QObject* shown) {
            if (qobject_cast<StatusWindow*>(shown))
                whileWriting = enabledStates(w);
        });
        w.saveAs();
    }
    setSaveAsPrompts(old);
    // Must hold before the optional is dereferenced; it is empty if no status window was shown.
    ASSERT_TRUE(whileWriting.has_value());
    EXPECT_EQ(*whileWriting, allEntries(false));
    EXPECT_EQ(enabledStates(w), allEntries(true));
    EXPECT_EQ(buttonLooks(w), looks);
    EXPECT_TRUE(boxes.boxes.empty());

    // A new search clears the list: nothing is current, nothing selected.
    w.listDirectory(dir.path() + "/");
    // Only the three commands that need a row go off. The other entries stay enabled although the
    // list was cleared.
    auto cleared = allEntries(true);
    cleared["openAction"] = cleared["openFolderAction"] = cleared["copyAction"] = false;
    EXPECT_EQ(enabledStates(w), cleared);
    EXPECT_EQ(buttonLooks(w), looks);
}

// A tool button, a menu item, a popup item and a shortcut each run their command
// once: the modal window it opens is seen once.
TEST(MainWindowActions, EachEntryRunsItsCommandOnce) {
    test::TempSettings settings;
    MainWindow w;
    struct Case {
        const char* entry;
        std::function<void(MainWindow&)> run;
        const char* opens;
    };
    // Each helper returns a function that takes the window, so that a case can name its way of
    // starting the command and the loop can run it later.
    auto click = [](const char* name) {
        return [name](MainWindow& w) { button(w, name)->click(); };
    };
    auto trigger = [](const char* name) {
        return [name](MainWindow& w) { action(w, name)->trigger(); };
    };
    auto press = [](const char* keys) {
        return [keys](MainWindow& w) {
            // Shortcuts reach only an active window. A failed assertion leaves just this lambda,
            // and the case then fails as well because nothing was opened.
            ASSERT_TRUE(test::activate(w));
            QTest::keySequence(&w, QKeySequence(QString::fromLatin1(keys)));
        };
    };
    const Case cases[] = {
        {"chooseDirButton", click("chooseDirButton"), "pellex::DirectoryChooser"},
        {"chooseDirAction", trigger("chooseDirAction"), "pellex::DirectoryChooser"},
        {"popupChooseDirAction", trigger("popupChooseDirAction"), "pellex::DirectoryChooser"},
        {"Ctrl+O", press("Ctrl+O"), "pellex::DirectoryChooser"},
        {"formatButton", click("formatButton"), "pellex::FormatWindow"},
        {"formatAction", trigger("formatAction"), "pellex::FormatWindow"},
        {"printButton", click("printButton"), "pellex::PrintWindow"},
        {"popupPrintAction", trigger("popupPrintAction"), "pellex::PrintWindow"},
        {"Ctrl+P", press("Ctrl+P"), "pellex::PrintWindow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QStringList opened;
        QTimer closer;
        // A modal window runs its own event loop inside c.run, which would not return by itself.
        // The zero timer fires in that loop, notes the window's class and closes it.
        QObject::connect(&closer, &QTimer::timeout, &w, [&] {
            // The visibility check keeps a window that is already closed from being noted a second
            // time.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened << modal->metaObject()->className();
                modal->close();
            }
        });
        closer.start(0);
        c.run(w);
        // Gives a second window, if the command had been queued twice, a chance to open while the
        // timer still runs.
        QApplication::processEvents();
        closer.stop();
        // Comparing the whole list checks the count too: a command that did not run gives an empty
        // list, and one that ran twice gives two names.
        EXPECT_EQ(opened, QStringList{c.opens});
    }
}

} // namespace
} // namespace pellex
