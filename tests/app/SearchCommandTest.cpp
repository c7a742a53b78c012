// SPDX-License-Identifier: MIT
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "controls/UiDriver.h"
#include "dialogs/DirectoryChooser.h"
#include "dialogs/FormatWindow.h"
#include "dialogs/MessagePump.h"
#include "dialogs/StatusWindow.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pellex {
namespace {

// The real pump, with a look at the program every time it delivers.
class WatchingPump {
public:
    // setRunner hands back the runner it replaces, which is kept so that the destructor can
    // reinstall it. Pending events are delivered first, so onPump sees the windows as they are
    // after that delivery.
    WatchingPump()
        : previous_(MessagePump::setRunner([this] {
              QCoreApplication::processEvents();
              if (onPump)
                  onPump();
          })) {}
    ~WatchingPump() { MessagePump::setRunner(std::move(previous_)); }
    // May be empty, in which case the pump only delivers events. A test sets it to look at the
    // window, or press a button, while a search is still running inside a blocking call.
    std::function<void()> onPump;

private:
    MessagePump::Runner previous_;
};

using test::isEnabled;
using test::kAlwaysOnCommands;
using test::kResultCommands;
using test::statusText;
using test::totalsText;

// Finds the visible status window whose cancel button has this exact text, ampersand included. The
// text tells the two phases apart: "&Cancel Search" while the folders are walked, "Cancel Display"
// while the rows are put into the view. Returns null when no such window is showing.
StatusWindow* statusWindow(MainWindow& w, const char* buttonText) {
    for (auto* s : w.findChildren<StatusWindow*>())
        if (s->isVisible() && test::part<QPushButton>(*s, "cancelButton")->text() == buttonText)
            return s;
    return nullptr;
}

// Gives each test a small tree and a shown main window. The tree holds four files: 1500 and 200
// bytes at the top, 0 and 3000 bytes in Old, plus a folder with nothing in it. Listing Old alone
// gives 4 rows: the folder, its two files and a subtotal. Listing the whole tree gives 8. Tests
// depend on these counts, so a change to the tree means changing the numbers throughout.
class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::writeFile(tree / "a.txt", std::string(1500, 'a'));
        test::writeFile(tree / "b.txt", std::string(200, 'b'));
        test::makeDir(tree / "Old");
        test::writeFile(tree / "Old/c.txt", "");
        test::writeFile(tree / "Old/d.txt", std::string(3000, 'd'));
        test::makeDir(tree / "Empty");
        window = std::make_unique<MainWindow>();
        // Shown, so the view still reads rows while the window is destroyed.
        window->show();
    }
    void TearDown() override { window.reset(); }

    // Runs the search command, answering the chooser with `dir` (empty: Cancel,
    // "close": the close box).
    void search(const std::string& dir) {
        // chooseDirectory blocks while the chooser is open, so the answer is queued first and runs
        // inside the chooser's event loop. The ASSERT lines in the lambda leave only the lambda,
        // not the test.
        QTimer::singleShot(0, window.get(), [dir] {
            auto* chooser = qobject_cast<DirectoryChooser*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            if (dir.empty()) {
                chooser->reject();
            } else if (dir == "close") {
                chooser->close();
            } else {
                ASSERT_TRUE(chooser->setDirectory(dir));
                chooser->accept();
            }
        });
        window->chooseDirectory();
    }

    // Reads the first column of the model, which is what the view shows. The rows kept in search()
    // are a separate store, and after a cancelled display the two differ in length.
    std::vector<std::string> shownPaths() const {
        std::vector<std::string> paths;
        auto* model = window->listingModel();
        for (int r = 0; r < model->rowCount(); ++r)
            paths.push_back(model->index(r, 0).data().toString().toStdString());
        return paths;
    }

    test::TempSettings settings;
    test::TempDir tree;
    WatchingPump pump;
    // Held by pointer so that a test can destroy the window and build another one halfway through.
    std::unique_ptr<MainWindow> window;
    test::BoxRecorder boxes;
};

TEST_F(SearchCommand, ListsTheChosenTreeAndShowsTheTotals) {
    MainWindow& w = *window;
    w.search().options.showFullPath = false;
    // Proves that the checks in the callback ran at all; without it a walk that never pumped would
    // pass unnoticed.
    bool sawWalk = false;
    pump.onPump = [&] {
        // The pump also runs while the rows are being displayed, and those calls are skipped here.
        if (!statusWindow(w, "&Cancel Search"))
            return;
        sawWalk = true;
        for (const char* c : kResultCommands)
            EXPECT_FALSE(isEnabled(w, c)) << c;
        for (const char* c : kAlwaysOnCommands)
            EXPECT_TRUE(isEnabled(w, c)) << c;
    };
    search(tree.path());
    EXPECT_TRUE(sawWalk);
    EXPECT_EQ(w.searchPath(), tree.path() + "/");
    // The folder searched counts as a directory itself, as the search of Old below shows with its
    // total of 1. The tree has three folders but only 2 are counted: the empty one is left out.
    EXPECT_EQ(totalsText(w), "Total dirs: 2\\Total files: 4");
    auto paths = shownPaths();
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths[0], tree.path() + "/");
    EXPECT_EQ(w.search().rows.size(), 8u);
    for (const char* c : kResultCommands)
        EXPECT_TRUE(isEnabled(w, c)) << c;
    EXPECT_TRUE(w.findChildren<StatusWindow*>().isEmpty()); // both status windows are gone

    // A second search replaces the first completely.
    search(tree / "Old");
    auto second = shownPaths();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], tree / "Old/");
    // c.txt has 0 bytes and d.txt 3000, so the subtotal is 3000.
    EXPECT_EQ(second[3], "Sub Total = 3000 Bytes");
    EXPECT_EQ(w.search().rows.size(), 4u);
    EXPECT_EQ(totalsText(w), "Total dirs: 1\\Total files: 2");
}

TEST_F(SearchCommand, TotalsStayWhileHintsComeAndGo) {
    MainWindow& w = *window;
    // The mouse moves below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    search(tree.path());
    const QString totals = "Total dirs: 2\\Total files: 4";
    ASSERT_EQ(totalsText(w), totals);
    for (const char* name :
         {"chooseDirButton", "formatButton", "printButton", "saveAsButton", "exitButton"}) {
        SCOPED_TRACE(name);
        QToolButton* button = test::button(w, name);
        // Moving onto a button makes Qt send its status tip to the window. The hint and the totals
        // are read separately, so a hint that overwrote the totals would show up here.
        QTest::mouseMove(button);
        EXPECT_EQ(statusText(w), button->statusTip());
        EXPECT_EQ(totalsText(w), totals);
        // Moving on to the list leaves the button, which must clear the hint but not the totals.
        QTest::mouseMove(test::listView(w)->viewport());
        EXPECT_EQ(statusText(w), "");
        EXPECT_EQ(totalsText(w), totals);
    }
}

TEST_F(SearchCommand, F5ListsTheSameFolderAgain) {
    MainWindow& w = *window;
    search(tree / "Old");
    ASSERT_EQ(shownPaths().size(), 4u);
    // One more file takes the listing from 4 rows to 5 and the file total from 2 to 3, so an old
    // listing left in place cannot pass.
    test::writeFile(tree / "Old/e.txt", "new");
    // Qt delivers a shortcut only to the active window, so the key press would be lost without
    // this.
    ASSERT_TRUE(test::activate(w));
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.searchPath(), tree / "Old/");
    EXPECT_EQ(shownPaths().size(), 5u);
    EXPECT_EQ(totalsText(w), "Total dirs: 1\\Total files: 3");
}

// A drop as the window system delivers it: enter, then drop, on the list.
bool dropOn(MainWindow& w, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QWidget* target = test::listView(w)->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter event gets no drop from the window system, so none is sent
    // here either. This is the way a plain file is turned down.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents(); // the listing starts after the drop
    return drop.isAccepted();
}

TEST_F(SearchCommand, DroppedFolderIsListedAndADroppedFileIsNot) {
    MainWindow& w = *window;
    EXPECT_FALSE(dropOn(w, tree / "a.txt"));
    // Nothing was listed before, so an empty view shows that the refused file did not start a
    // search.
    EXPECT_TRUE(shownPaths().empty());
    ASSERT_TRUE(dropOn(w, tree / "Old"));
    EXPECT_EQ(w.searchPath(), tree / "Old/");
    const auto paths = shownPaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], tree / "Old/");
    EXPECT_EQ(totalsText(w), "Total dirs: 1\\Total files: 2");
}

TEST_F(SearchCommand, AFolderTypedInTheChooserIsListed) {
    MainWindow& w = *window;
    // Goes through the chooser's own edit field and OK button, where the search helper calls
    // setDirectory and accept directly.
    QTimer::singleShot(0, &w, [this] {
        auto* chooser = qobject_cast<DirectoryChooser*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        auto* edit = test::part<QLineEdit>(*chooser, "pathEdit");
        edit->setFocus();
        // The typed path has to replace whatever the field already holds, not be added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(tree / "Old"));
        QTest::keyClick(edit, Qt::Key_Return);
        test::part<QPushButton>(*chooser, "okButton")->click();
    });
    w.chooseDirectory();
    EXPECT_EQ(w.searchPath(), tree / "Old/");
    const auto paths = shownPaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], tree / "Old/");
}

TEST_F(SearchCommand, TheNextSearchFollowsTheFormatWindow) {
    MainWindow& w = *window;
    // The boxes are changed while the format window is modal, and the window is then simply
    // closed. The search that follows must use the new settings without any further step.
    QTimer::singleShot(0, &w, [] {
        auto* format = qobject_cast<FormatWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(format, nullptr);
        test::part<QCheckBox>(*format, "includeSubDirsBox")->setChecked(false);
        test::part<QCheckBox>(*format, "showSizeBytesBox")->setChecked(false);
        test::part<QCheckBox>(*format, "showFullPathBox")->setChecked(false);
        format->close();
    });
    w.showFormatWindow();
    search(tree.path());
    auto* model = w.listingModel();
    std::vector<std::string> paths = shownPaths();
    // One level now: the sub-directories are rows of their own, and no sizes in bytes.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "--> Old"), paths.end());
    // c.txt lies inside Old, so finding it would mean that the search still went down into
    // sub-directories.
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "c.txt"), paths.end());
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(model->index(r, int(Column::SizeByte)).data().toString(), "") << r;
    // Only the sizes in bytes were switched off. Row 1, the first after the folder's own row, must
    // still have its size in KB.
    EXPECT_EQ(model->index(1, int(Column::SizeKB)).data().toString().endsWith("KB"), true);
}

TEST_F(SearchCommand, CancelOrCloseInTheChooserChangesNothing) {
    MainWindow& w = *window;
    search(tree / "Old");
    const auto before = shownPaths();
    const QString totals = totalsText(w);
    // The empty answer rejects the chooser and "close" closes its window. Both must leave the
    // path, the rows and the totals of the earlier search alone.
    for (const char* answer : {"", "close"}) {
        search(answer);
        EXPECT_EQ(w.searchPath(), tree / "Old/") << answer;
        EXPECT_EQ(shownPaths(), before) << answer;
        EXPECT_EQ(totalsText(w), totals) << answer;
    }
}

TEST_F(SearchCommand, StartingWithADirectoryListsItAsTheWindowAppears) {
    // This listing, made through the chooser, is the reference for the one made at start-up
    // further down.
    search(tree.path());
    const auto expected = shownPaths();
    ASSERT_EQ(expected.size(), 8u);
    search(tree / "Old"); // the folder the chooser stores
    window.reset();

    // As `pellex NAME/` started in the folder above the tree.
    const std::string parent = tree.path().substr(0, tree.path().rfind('/'));
    const std::string name = tree.path().substr(parent.size() + 1);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The relative name passed to showListing only means the tree while this is the current
    // directory.
    ASSERT_EQ(::chdir(parent.c_str()), 0);
    window = std::make_unique<MainWindow>();
    bool walkedOverShownWindow = false, chooserOpened = false;
    pump.onPump = [&] {
        // Looks at the main window during the walk itself: it must already be visible then, not
        // appear once the listing is done.
        if (statusWindow(*window, "&Cancel Search"))
            walkedOverShownWindow = window->isVisible();
        // Uses |= so that a chooser seen in any one pump is remembered to the end.
        chooserOpened |=
            qobject_cast<DirectoryChooser*>(QApplication::activeModalWidget()) != nullptr;
    };
    window->showListing(name + "/");
    // Changed back before the listing is waited for, so the outcome must not depend on the current
    // directory staying the same.
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_TRUE(window->isVisible());
    // The totals text is empty until the new window has listed something. The wait ends as soon as
    // it appears, or after 500 rounds of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && totalsText(*window).isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(walkedOverShownWindow);
    EXPECT_FALSE(chooserOpened);
    EXPECT_EQ(window->searchPath(), tree.path() + "/");
    EXPECT_EQ(shownPaths(), expected);
    EXPECT_EQ(totalsText(*window), "Total dirs: 2\\Total files: 4");

    // The window is destroyed first, so that anything it stores on closing is in the settings
    // before they are read.
    window.reset();
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey("Software\\Trelm\\Pellex\\ChooseDir", false));
    // Still the folder last picked in the chooser: listing a folder given at start-up must not
    // replace it.
    EXPECT_EQ(reg.readString("LastDirectory"), tree / "Old");
}

TEST_F(SearchCommand, OneLevelSearchOfTheRootKeepsOneSlash) {
    // Keeps the search to one level; otherwise it would walk the entire file system.
    window->search().options.includeSubDirs = false;
    search("/");
    // Other folders get a slash added to their path, as Old becomes Old/ above. The root already
    // ends in one and must not turn into two.
    EXPECT_EQ(window->searchPath(), "/");
    ASSERT_FALSE(shownPaths().empty());
    EXPECT_EQ(shownPaths()[0], "/");
}

// The walk only reports a folder it cannot list; the window decides: one box for
// the whole-tree search, none for one level.
TEST_F(SearchCommand, AFolderThatCannotBeListedGetsTheBoxInTheTreeWalkOnly) {
    // Never created, so listing it has to fail.
    const std::string gone = tree / "gone";
    window->listDirectory(gone);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Invalid");
    EXPECT_EQ(boxes.boxes[0].text, "Invalid search parameters");

    // Emptied so that the check below speaks only of the second search.
    boxes.boxes.clear();
    window->search().options.includeSubDirs = false;
    window->listDirectory(gone);
    EXPECT_TRUE(boxes.boxes.empty());
    // The one-level search still shows the folder's own row, with the slash added, and nothing
    // under it.
    EXPECT_EQ(shownPaths(), std::vector<std::string>{gone + "/"});
}

TEST_F(SearchCommand, CancelledWalkStillDisplaysAndReenables) {
    MainWindow& w = *window;
    pump.onPump = [&] {
        // The pump may run again after the click while the status window is still up; checking
        // cancelRequested keeps it to a single click.
        if (auto* s = statusWindow(w, "&Cancel Search"); s && !s->cancelRequested())
            test::part<QPushButton>(*s, "cancelButton")->click();
    };
    search(tree.path());
    const size_t stored = w.search().rows.size();
    EXPECT_GT(stored, 0u);
    // Between 1 and 7 of the 8 rows: the walk began but did not finish.
    EXPECT_LT(stored, 8u);
    // Cancelling the walk does not cancel the display, so each row stored by then must also reach
    // the view.
    EXPECT_EQ(size_t(w.listingModel()->rowCount()), stored);
    // Counts of part of the tree say so.
    EXPECT_TRUE(totalsText(w).startsWith("Total dirs: ")) << totalsText(w).toStdString();
    EXPECT_TRUE(totalsText(w).endsWith(" (cancelled, partial)")) << totalsText(w).toStdString();
    for (const char* c : kResultCommands)
        EXPECT_TRUE(isEnabled(w, c)) << c;
}

TEST_F(SearchCommand, CancelledDisplayShowsTheRowsSoFarAndAllTotals) {
    MainWindow& w = *window;
    std::vector<std::string> progress;
    pump.onPump = [&] {
        // Waits for the second phase. The walk has finished by then, which is why the store below
        // holds all 8 rows.
        StatusWindow* s = statusWindow(w, "Cancel Display");
        if (!s || s->cancelRequested())
            return;
        // The row named by the progress text is the last one in the view after Cancel.
        progress.push_back(test::part<QLabel>(*s, "statusLabel")->text().toStdString());
        test::part<QPushButton>(*s, "cancelButton")->click();
    };
    search(tree.path());
    // One entry means that the cancel was taken at the first pump of the display.
    ASSERT_EQ(progress.size(), 1u);
    // The number left includes the row being named: 8 of 8 at the first row, which is the tree's
    // own folder.
    EXPECT_EQ(progress[0], "Files left: 8 File: " + tree.path() + "/");
    EXPECT_EQ(w.listingModel()->rowCount(), 1);
    EXPECT_EQ(w.search().rows.size(), 8u);
    // The walk's totals are whole; the rows shown are not.
    EXPECT_EQ(totalsText(w), "Total dirs: 2\\Total files: 4\\Shown: 1 of 8 rows");
    for (const char* c : kResultCommands)
        EXPECT_TRUE(isEnabled(w, c)) << c;
}

} // namespace
} // namespace pellex
