// SPDX-License-Identifier: MIT
#include "dialogs/DirectoryChooser.h"
#include "TestSupport.h"
#include "controls/UiDriver.h"
#include "dialogs/FolderList.h"
#include "dialogs/MessageBoxes.h"
#include "platform/SettingsStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using pellex::currentDirectory;
using pellex::DirectoryChooser;
using pellex::FolderList;
using pellex::Mount;
using pellex::SettingsStore;
using pellex::test::makeDir;
using pellex::test::part;
using pellex::test::TempDir;
using pellex::test::TempSettings;

namespace {

// Drives the folder chooser from outside: child widgets are found by object name, then fed mouse,
// key and index changes, and the open folder, drive index, message boxes and stored settings are
// compared. Tests work on a temporary settings store and, where folders matter, a small temporary
// tree that also serves as the second drive. Settings and environment are prepared before the
// dialog is built, because its constructor already restores the stored values. Events are mostly
// sent synchronously, so a check can follow directly; layout and the modal run need the event
// loop.
const std::string kKey = "Software\\Trelm\\Pellex\\ChooseDir";
// The bytes 0xff and 0xfe cannot occur in UTF-8, so a path that makes a lossy trip through QString
// comes back different and fails the comparison. In the listing it belongs between "B" and "c".
const std::string kNotUtf8 = "b\xff\xfe";

// Records message boxes instead of showing them.
class BoxRecorder {
public:
    // The runner captures this, so the recorder must stay at one address while it is installed;
    // that is why copying is deleted below. The runner that was active before is kept in old_.
    BoxRecorder()
        : old_(pellex::MessageBoxes::setRunner([this](QMessageBox& box) {
              // Text comes first and title second; the expected pairs in the tests use the same
              // order.
              boxes.emplace_back(box.text().toStdString(), box.windowTitle().toStdString());
          })) {}
    // The destructor body runs before the members go, so no runner can still point at boxes once
    // that vector is destroyed. Nested recorders would unwind in reverse order.
    ~BoxRecorder() { pellex::MessageBoxes::setRunner(std::move(old_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    std::vector<std::pair<std::string, std::string>> boxes;

private:
    pellex::MessageBoxes::Runner old_;
};

// A tree with sub-directories "a", "B", "c" and one whose name is not UTF-8,
// plus a file and links that must not be listed as directories.
struct Tree {
    TempDir dir;
    Tree() {
        // The names are created out of order, so the order the tests expect cannot come from the
        // order of creation.
        for (const std::string& name : std::vector<std::string>{"c", "a", "B", kNotUtf8})
            makeDir(dir / name);
        pellex::test::writeFile(dir / "file.txt", "x");
        // Link targets are relative and so resolve inside the tree. "link" leads to the directory
        // "a" and is expected in the listing, while "filelink" leads to a file and is not. EXPECT
        // is used because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_EQ(::symlink("a", (dir / "link").c_str()), 0);
        EXPECT_EQ(::symlink("file.txt", (dir / "filelink").c_str()), 0);
    }
};

// The drive list of these tests: the root, and a temporary folder as a second drive.
std::vector<Mount> testDrives(const std::string& second) {
    // The order matters, as tests select drives by index: 0 is the root, 1 the temporary folder.
    // Paths in the tree lie below both mount points, and index 1 is the one expected after such a
    // path is typed.
    return {{"/", "/dev/root", "ext4"}, {second, "/dev/sdz1", "vfat"}};
}

QComboBox* Drives(const DirectoryChooser& dlg) {
    return part<QComboBox>(dlg, "driveList");
}

FolderList& Folders(const DirectoryChooser& dlg) {
    return *part<FolderList>(dlg, "folderList");
}

// Compares whole paths byte by byte. A path that is not listed gives -1, which DoubleClick turns
// into a test failure.
int RowOf(const FolderList& list, const std::string& path) {
    for (int row = 0; row < list.count(); ++row)
        if (list.pathOf(row) == path)
            return row;
    return -1;
}

void DoubleClick(FolderList& list, int row) {
    // A fatal check in a helper returns only from the helper; the calling test is marked failed
    // but goes on.
    ASSERT_GE(row, 0);
    // The row must be scrolled into view first, otherwise its rectangle can lie outside the
    // viewport and the events would miss it.
    list.scrollToItem(list.item(row));
    QWidget* viewport = list.viewport();
    const QPoint at = list.visualItemRect(list.item(row)).center();
    const QPoint global = viewport->mapToGlobal(at);
    // `held` is the button state after the event, so a release passes NoButton although the left
    // button caused it.
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Qt delivers a double click as press, release, double click, release; the second press is
    // replaced by the double-click event.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

void PressKey(QWidget* target, int key) {
    // Only the press is sent, straight to the target whether or not it has the focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Turns bytes into hex so that a mismatch in a name that is not UTF-8 stays readable: "b\xff\xfe"
// becomes "62fffe".
std::string Hex(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex().toStdString();
}

TEST(DirectoryChooser, ListsTheOpenChainThenSubDirectoriesAndOpensOnDoubleClick) {
    TempSettings settings;
    Tree tree;
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    dlg.show();
    FolderList& list = Folders(dlg);
    // The detour through "a" must be resolved away, so the list reports the plain path of the
    // tree.
    ASSERT_TRUE(list.setDirectory(tree.dir.path() + "/./a/../"));
    ASSERT_EQ(list.directory(), tree.dir.path());

    std::vector<std::string> shown;
    for (int row = 0; row < list.count(); ++row)
        shown.push_back(list.pathOf(row));
    // Builds the chain of parents from the slashes. For a path like "/tmp/x" it yields "/", then
    // "/tmp" from the slash at index 4, then "/tmp/x" itself, so the open row would be 2.
    std::vector<std::string> expected = {"/"};
    for (size_t slash = tree.dir.path().find('/', 1); slash != std::string::npos;
         slash = tree.dir.path().find('/', slash + 1))
        expected.push_back(tree.dir.path().substr(0, slash));
    expected.push_back(tree.dir.path());
    // Has to be checked before the sub-directories are appended, while the last expected entry is
    // still the open folder.
    EXPECT_EQ(list.openRow(), int(expected.size()) - 1);
    // Letter case does not affect the order: "a" comes before "B", and "B" before "c". The file
    // and the link to it are absent.
    for (const std::string& name : std::vector<std::string>{"a", "B", kNotUtf8, "c", "link"})
        expected.push_back(tree.dir / name);
    EXPECT_EQ(shown, expected);

    // A highlighted entry is not the chosen one.
    list.setCurrentRow(RowOf(list, tree.dir / "a"));
    EXPECT_EQ(dlg.directory(), tree.dir.path());

    DoubleClick(list, RowOf(list, tree.dir / kNotUtf8));
    EXPECT_EQ(Hex(dlg.directory()), Hex(tree.dir / kNotUtf8)); // bytes kept exactly
    // Opening a folder also moves the highlight to it, which is what makes a following Enter mean
    // OK.
    EXPECT_EQ(list.currentRow(), list.openRow());

    DoubleClick(list, 0); // up the chain to the root
    EXPECT_EQ(dlg.directory(), "/");
    EXPECT_EQ(list.openRow(), 0);
}

TEST(DirectoryChooser, EnterOpensAHighlightedEntryAndOtherwisePressesOk) {
    TempSettings settings;
    Tree tree;
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    dlg.show();
    FolderList& list = Folders(dlg);
    ASSERT_TRUE(list.setDirectory(tree.dir.path()));
    list.setFocus();
    list.setCurrentRow(RowOf(list, tree.dir / "c"));
    // The current row differs from the open row here, so Enter opens "c" and the dialog stays.
    // After that both rows are the same, and the second Enter accepts.
    PressKey(&list, Qt::Key_Return);
    EXPECT_EQ(dlg.directory(), tree.dir / "c");
    EXPECT_TRUE(dlg.isVisible());
    PressKey(&list, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(DirectoryChooser, UnreadablePlacesSayNotReadyAndPutTheDriveBack) {
    TempSettings settings;
    Tree tree;
    BoxRecorder recorder;
    // A drive whose mount point is gone stands for a drive without a medium.
    std::vector<Mount> drives = testDrives(tree.dir.path());
    // This path is never created, so choosing index 2 fails to open.
    drives.push_back({tree.dir / "zz-gone", "/dev/sr0", "iso9660"});
    DirectoryChooser dlg(nullptr, drives);
    dlg.show();
    const std::string start = dlg.directory();
    // With nothing stored the dialog starts in the working directory. The later checks need that
    // to lie on the first drive, so the test stops here if it was started from inside the
    // temporary folder.
    ASSERT_EQ(Drives(dlg)->currentIndex(), 0) << "the test runs from " << start;

    // Changing the index runs the dialog's handler at once. The failed drive must give one
    // message, and both the index and the folder must be as before.
    Drives(dlg)->setCurrentIndex(2);
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(recorder.boxes, (Boxes{{"The drive is not ready", "Not Ready"}}));
    EXPECT_EQ(Drives(dlg)->currentIndex(), 0);
    EXPECT_EQ(dlg.directory(), start);

    // A good drive opens at its mount point; a directory that vanished after
    // it was listed cannot be opened and leaves the list where it was.
    Drives(dlg)->setCurrentIndex(1);
    EXPECT_EQ(dlg.directory(), tree.dir.path());
    // The row for "a" is still in the list after the directory is removed, because the list was
    // filled earlier. That is how the double click can reach a folder that no longer exists.
    ASSERT_EQ(::rmdir((tree.dir / "a").c_str()), 0);
    DoubleClick(Folders(dlg), RowOf(Folders(dlg), tree.dir / "a"));
    EXPECT_EQ(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes.back(), recorder.boxes.front());
    EXPECT_EQ(dlg.directory(), tree.dir.path());
    EXPECT_EQ(Drives(dlg)->currentIndex(), 1);

    // Back on the first drive: the directory the user left there.
    Drives(dlg)->setCurrentIndex(0);
    EXPECT_EQ(dlg.directory(), start);
    EXPECT_EQ(recorder.boxes.size(), 2u);
}

TEST(DirectoryChooser, PathFieldOpensATypedFolderAndHomeOpensHome) {
    TempSettings settings;
    Tree tree;
    BoxRecorder recorder;
    const std::string home = tree.dir / "B";
    // HOME is set before the dialog exists and stays set for the whole test, since both "~" and
    // the Home button are expected to lead to "B".
    pellex::test::ScopedEnv homeEnv("HOME", home.c_str());
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    dlg.show();
    ASSERT_TRUE(dlg.setDirectory("/"));
    auto* edit = part<QLineEdit>(dlg, "pathEdit");
    EXPECT_EQ(edit->text(), "/"); // the field shows the open folder

    struct Case {
        std::string typed;
        // An empty value selects the refusal branch in the loop; otherwise the typed text must end
        // at this path.
        std::string opens; // "": refused with the message
        std::string message = {};
    };
    const Case cases[] = {
        {tree.dir / "B", tree.dir / "B"},
        {"../a/", tree.dir / "a"}, // from the open folder
        {"~", home},
        {tree.dir / "gone", "",
         "Cannot open " + (tree.dir / "gone") + ": No such file or directory"},
        {tree.dir / "file.txt", "", "Cannot open " + (tree.dir / "file.txt") + ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Drives(dlg)->setCurrentIndex(0); // the list alone does not move the drive
        // Each round starts in "c", which gives "../a/" a fixed meaning: the tree's "a". It also
        // gives a refused entry a known folder to remain in.
        ASSERT_TRUE(dlg.setDirectory(tree.dir / "c"));
        recorder.boxes.clear();
        edit->setFocus();
        edit->clear();
        // Real key clicks are used instead of setText, so the field sees an edit by the user,
        // character by character.
        QTest::keyClicks(edit, QString::fromStdString(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()); // Enter opens the folder, not OK
        if (c.opens.empty()) {
            using Boxes = std::vector<std::pair<std::string, std::string>>;
            EXPECT_EQ(recorder.boxes, (Boxes{{c.message, "Choose..."}}));
            EXPECT_EQ(dlg.directory(), tree.dir / "c");
            EXPECT_EQ(edit->text().toStdString(), c.typed); // kept, to be corrected
        } else {
            EXPECT_TRUE(recorder.boxes.empty());
            EXPECT_EQ(dlg.directory(), c.opens);
            EXPECT_EQ(edit->text().toStdString(), c.opens);
            // The round started on drive 0, so index 1 shows that opening the typed folder moved
            // the drive.
            EXPECT_EQ(Drives(dlg)->currentIndex(), 1); // the drive follows the folder
        }
    }

    // Completion offers the sub-folders of what is typed, files left out.
    recorder.boxes.clear();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(tree.dir / "l"));
    QCompleter* completer = edit->completer();
    ASSERT_NE(completer, nullptr);
    // Only "link" starts with "l"; "filelink" merely contains the letter and is a file besides.
    // With "x" added the prefix is "lx", which matches nothing.
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion().toStdString(), tree.dir / "link");
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(completer->completionCount(), 0);

    // The open folder's own text names it by its bytes, even where they are not
    // UTF-8: Enter takes that folder as it is.
    ASSERT_TRUE(dlg.setDirectory(tree.dir / kNotUtf8));
    // The visible text cannot be turned back into the original bytes, so looking it up as a path
    // would fail. Enter on the untouched text has to accept the folder already open.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(Hex(dlg.directory()), Hex(tree.dir / kNotUtf8));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The button still works after the dialog was accepted and hidden, as the click is sent by
    // code.
    part<QToolButton>(dlg, "homeButton")->click();
    EXPECT_EQ(dlg.directory(), home);
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST(DirectoryChooser, EnterInThePathFieldOnTheOpenFolderPressesOk) {
    TempSettings settings;
    Tree tree;
    BoxRecorder recorder;
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    auto* edit = part<QLineEdit>(dlg, "pathEdit");
    const std::string open = tree.dir / "c";
    // Each names the open folder; "" leaves the text the window put in.
    for (const std::string& typed :
         {std::string(), open + "/", std::string("."), std::string("../c")}) {
        SCOPED_TRACE(typed);
        // Enter closes the dialog in each round, so it has to be shown again for the visibility
        // check to mean anything.
        dlg.show();
        ASSERT_TRUE(dlg.setDirectory(open));
        edit->setFocus();
        if (!typed.empty()) {
            // The replacement text still resolves to the open folder: from "c", both "." and
            // "../c" lead back to "c". Enter therefore accepts instead of opening.
            edit->clear();
            QTest::keyClicks(edit, QString::fromStdString(typed));
        }
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.directory(), open);
        EXPECT_TRUE(recorder.boxes.empty());
    }
}

TEST(DirectoryChooser, CompletionsShowWholeInAListWiderThanTheFieldAndCloseWhenAFolderOpens) {
    TempSettings settings;
    Tree tree;
    const std::string deep = tree.dir / "Photos";
    const std::string longName = "Holiday by the sea, all of the summer";
    makeDir(deep);
    makeDir(deep + "/" + longName);
    // This name extends the other one, so both match the same prefix and this is the longest text
    // the list must show.
    makeDir(deep + "/" + longName + " and after");
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    dlg.show();
    // The completion popup depends on focus, so the window has to be active before typing starts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* edit = part<QLineEdit>(dlg, "pathEdit");
    QAbstractItemView* list = edit->completer()->popup();

    // Types a prefix that matches both long names and reports whether the list came up. It is used
    // again later, after the list has been closed.
    auto typeDeep = [&] {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(deep + "/H"));
        return list->isVisible();
    };
    ASSERT_TRUE(typeDeep());
    const QString longest = QString::fromStdString(deep + "/" + longName + " and after");
    EXPECT_GT(list->width(), edit->width());
    // The viewport, without frame or scroll bar, must hold the longest full path, so that no entry
    // is cut off.
    EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(longest));
    const QRect screen = edit->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(list->geometry()))
        << list->geometry().x() << " " << list->geometry().width();

    // Enter opens the typed folder, the Home button home: the list goes either way.
    QTest::keyClicks(edit, QStringLiteral("oliday"));
    // The text now ends in "Holida", still a prefix of both names, so the list has to stay open
    // through typing and deleting.
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_TRUE(list->isVisible());
    // setText does not count as typing, so the field gets the folder's path in one step before
    // Enter opens it.
    edit->setText(QString::fromStdString(deep));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.directory(), deep);
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(typeDeep());
    part<QToolButton>(dlg, "homeButton")->click();
    EXPECT_FALSE(list->isVisible());
}

// The home folder the account database gives for `user`.
std::string accountHome(const char* user) {
    const passwd* entry = ::getpwnam(user);
    // getpwnam hands out storage that later calls may overwrite, so the path is copied into the
    // returned string at once. An unknown user gives "".
    return entry ? entry->pw_dir : "";
}

TEST(DirectoryChooser, PathFieldTakesTildeUserAsThatUsersHome) {
    TempSettings settings;
    Tree tree;
    BoxRecorder recorder;
    pellex::test::ScopedEnv homeEnv("HOME", (tree.dir / "B").c_str()); // not any user's
    const std::string unknown = "~no-such-user-of-pellex";
    // What the field must never open: the name taken as a folder in the open one.
    makeDir(tree.dir / ("c/" + unknown));
    makeDir(tree.dir / ("c/" + unknown + "/inside"));
    DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
    dlg.show();
    auto* edit = part<QLineEdit>(dlg, "pathEdit");

    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    // The name is copied here because the account lookups in the table below may overwrite the
    // entry `me` points to.
    const std::string myName = me->pw_name;
    struct Case {
        std::string typed;
        std::string opens; // "": refused as a folder that does not exist
    };
    // The expected homes come from the account database, while HOME points at "B", so a field that
    // expanded every tilde from HOME would fail. The unknown user comes last, which leaves "c"
    // open for the completion check after the loop.
    const Case cases[] = {
        {"~root", accountHome("root")},
        {"~root/", accountHome("root")},
        {"~" + myName, accountHome(myName.c_str())},
        {"~" + myName + "/.", accountHome(myName.c_str())},
        {unknown, ""},
        {unknown + "/inside", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(dlg.setDirectory(tree.dir / "c"));
        recorder.boxes.clear();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.opens.empty()) {
            using Boxes = std::vector<std::pair<std::string, std::string>>;
            // The message and the field both keep the text as typed, tilde included, not a path
            // built from it.
            EXPECT_EQ(
                recorder.boxes,
                (Boxes{{"Cannot open " + c.typed + ": No such file or directory", "Choose..."}}));
            EXPECT_EQ(dlg.directory(), tree.dir / "c");
            EXPECT_EQ(edit->text().toStdString(), c.typed);
        } else {
            EXPECT_TRUE(recorder.boxes.empty());
            EXPECT_EQ(dlg.directory(), c.opens);
        }
    }

    // Nor are the unknown user's "sub-folders" offered.
    edit->clear();
    // "c" is still open and really contains this name with "inside" in it, so reading the tilde as
    // a plain character would offer one completion.
    QTest::keyClicks(edit, QString::fromStdString(unknown + "/i"));
    EXPECT_EQ(edit->completer()->completionCount(), 0);
}

// One row of the restore test: what is stored, and the state expected straight after construction.
// A drive of -1 means that no drive is selected, and a missing place means that the position is
// not checked.
struct Stored {
    const char* name;
    std::string values; // registry text of the ChooseDir key, "" for no key
    int drive;
    std::string directory; // "cwd" or a name in the tree
    std::optional<QPoint> place;
    QSize size;
};

TEST(DirectoryChooser, RestoresSettingsInOrderUpToTheFirstBadValue) {
    Tree tree;
    const std::string sub = tree.dir / "c";
    // The hexadecimal values give Top 20, Left 30, Height 400 and Width 250, hence the point (30,
    // 20) and the size 250 by 400 in the table.
    const std::string all = "\"LastDrive\"=dword:00000001\n\"LastDirectory\"=\"" + sub +
                            "\"\n\"Top\"=dword:00000014\n\"Left\"=dword:0000001e\n"
                            "\"Height\"=dword:00000190\n\"Width\"=dword:000000fa\n";
    auto without = [&](const std::string& line) {
        std::string text = all;
        // The extra character removes the line break too. A line that is not in the text makes
        // erase throw, so a mistyped case cannot pass unnoticed.
        text.erase(text.find(line), line.size() + 1);
        return text;
    };
    auto replaced = [&](const std::string& line, const std::string& by) {
        std::string text = all;
        // Only the first match is replaced. "dword:00000001" therefore hits LastDrive, which is
        // the first line. The lambda returns a copy, not a reference to its local string.
        return text.replace(text.find(line), line.size(), by);
    };
    const QSize design(187, 365);
    const QPoint place(30, 20);
    // Values before the bad one stay in force and later ones are ignored: a numeric directory
    // keeps drive 1 but loses place and size. An empty directory or a drive number past the end
    // does not stop the reading. Without a height the stored width is unused as well, and a height
    // of 300 is raised to the designed 365.
    const Stored cases[] = {
        {"no key", "", 0, "cwd", std::nullopt, design},
        {"all", all, 1, "c", place, QSize(250, 400)},
        {"smaller than designed", replaced("dword:00000190", "dword:0000012c"), 1, "c", place,
         QSize(250, 365)},
        {"drive as text", replaced("dword:00000001", "\"1\""), 0, "cwd", std::nullopt, design},
        {"directory as number", replaced("\"" + sub + "\"", "dword:00000001"), 1, "cwd",
         std::nullopt, design},
        {"directory deleted", replaced(sub, tree.dir / "gone"), 1, "cwd", std::nullopt, design},
        {"directory empty", replaced(sub, ""), 1, "cwd", place, QSize(250, 400)},
        {"drive past the end", replaced("dword:00000001", "dword:00000007"), -1, "c", place,
         QSize(250, 400)},
        {"height missing", without("\"Height\"=dword:00000190"), 1, "c", place, design},
    };
    // A third drive that cannot be opened shows which drive a failure goes back to.
    std::vector<Mount> drives = testDrives(tree.dir.path());
    drives.push_back({tree.dir / "zz-gone", "/dev/sr0", "iso9660"});
    BoxRecorder recorder;
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, so nothing carries over from the one before.
        TempSettings settings;
        if (!c.values.empty())
            settings.write("[HKEY_CURRENT_USER\\" + kKey + "]\n" + c.values);
        DirectoryChooser dlg(nullptr, drives);
        EXPECT_EQ(Drives(dlg)->currentIndex(), c.drive);
        EXPECT_EQ(dlg.directory(),
                  c.directory == "cwd" ? currentDirectory() : tree.dir / c.directory);
        if (c.place) {
            EXPECT_EQ(dlg.pos(), *c.place);
        }
        EXPECT_EQ(dlg.size(), c.size);
        // The current drive until the user changes drives, not the stored one.
        Drives(dlg)->setCurrentIndex(2);
        EXPECT_EQ(Drives(dlg)->currentIndex(), 0);
    }
    // One message per case, from the failing third drive. Construction itself must therefore stay
    // silent, even when the stored directory is gone.
    EXPECT_EQ(recorder.boxes.size(), std::size(cases));
}

TEST(DirectoryChooser, OpensCentredWhateverPlaceWasStored) {
    TempSettings settings;
    // Top is -5000 in two's complement and Left is 20000, a place far off an ordinary screen. The
    // size, 200 by 400, is valid and must still be used.
    settings.write("[HKEY_CURRENT_USER\\" + kKey +
                   "]\n\"LastDrive\"=dword:00000000\n"
                   "\"LastDirectory\"=\"/\"\n\"Top\"=dword:ffffec78\n\"Left\"=dword:00004e20\n"
                   "\"Height\"=dword:00000190\n\"Width\"=dword:000000c8\n");
    DirectoryChooser dlg;
    dlg.show();
    const QRect screen = dlg.screen()->geometry();
    const QSize outer = dlg.frameGeometry().size();
    EXPECT_EQ(dlg.size(), QSize(200, 400));
    // Centring counts the window frame: on a screen 1920 wide, a frame of 200 starts at 860. The
    // lower limit of 0 keeps the top left corner on the screen when the window is larger than it.
    EXPECT_EQ(dlg.pos(), QPoint(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                                screen.y() + std::max(0, (screen.height() - outer.height()) / 2)));
}

TEST(DirectoryChooser, SavesOnlyAfterOk) {
    Tree tree;
    TempSettings settings;
    enum class Leave { Cancel, CloseBox, Esc };
    for (Leave leave : {Leave::Cancel, Leave::CloseBox, Leave::Esc}) {
        {
            // The inner block destroys the dialog before the store is read. Saving happens when
            // the window goes, so reading earlier would prove nothing.
            DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
            dlg.show();
            Drives(dlg)->setCurrentIndex(1);
            ASSERT_EQ(dlg.directory(), tree.dir.path());
            if (leave == Leave::Cancel)
                part<QPushButton>(dlg, "cancelButton")->click();
            else if (leave == Leave::CloseBox)
                dlg.close();
            else
                PressKey(&dlg, Qt::Key_Escape);
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        }
        EXPECT_EQ(settings.read(), "") << int(leave);
    }

    QPoint place;
    {
        DirectoryChooser dlg(nullptr, testDrives(tree.dir.path()));
        // exec() blocks, so the user's actions are queued first and run inside its event loop. If
        // they did not end with a click on OK, the test would hang there.
        QTimer::singleShot(0, &dlg, [&] {
            Drives(dlg)->setCurrentIndex(1);
            DoubleClick(Folders(dlg), RowOf(Folders(dlg), tree.dir / kNotUtf8));
            // Highlights the root without opening it. The saved directory must still be the open
            // one.
            Folders(dlg).setCurrentRow(RowOf(Folders(dlg), "/"));
            dlg.resize(240, 410);
            place = dlg.pos();
            part<QPushButton>(dlg, "okButton")->click();
        });
        ASSERT_EQ(dlg.exec(), QDialog::Accepted);
        ASSERT_EQ(Hex(dlg.directory()), Hex(tree.dir / kNotUtf8));
        EXPECT_EQ(settings.read(), "") << "nothing is stored before the window goes";
    }
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readInteger("LastDrive"), 1);
    EXPECT_EQ(Hex(reg.readString("LastDirectory").value_or("")), Hex(tree.dir / kNotUtf8));
    EXPECT_EQ(reg.readInteger("Top"), place.y());
    EXPECT_EQ(reg.readInteger("Left"), place.x());
    EXPECT_EQ(reg.readInteger("Height"), 410);
    EXPECT_EQ(reg.readInteger("Width"), 240);

    // A second dialog on the same store must come back to the same bytes and drive, which checks
    // saving and restoring together.
    DirectoryChooser again(nullptr, testDrives(tree.dir.path()));
    EXPECT_EQ(Hex(again.directory()), Hex(tree.dir / kNotUtf8));
    EXPECT_EQ(Drives(again)->currentIndex(), 1);
}

TEST(DirectoryChooser, DriveListAndButtonsFollowTheWidthDownToTheDesignedSize) {
    TempSettings settings;
    DirectoryChooser dlg;
    dlg.show();
    auto* cancel = part<QPushButton>(dlg, "cancelButton");
    auto* ok = part<QPushButton>(dlg, "okButton");
    // 300 and 301 cover even and odd widths: inside the frames 296 splits into 148 and 148, but
    // 297 into 148 and 149, hence the tolerance of 1. 120 is below the minimum and must end up as
    // 187.
    for (int width : {187, 300, 301, 120}) {
        SCOPED_TRACE(width);
        dlg.resize(width, 400);
        QApplication::processEvents();
        EXPECT_EQ(dlg.width(), std::max(width, 187));
        // Inside the panels' 2-pixel frames.
        EXPECT_EQ(Drives(dlg)->width(), dlg.width() - 4);
        EXPECT_EQ(cancel->x(), 2);
        EXPECT_LE(std::abs(cancel->width() - ok->width()), 1);
        EXPECT_EQ(ok->x(), cancel->geometry().right() + 1);
        // right() is the last pixel inside the button, x + width - 1. At a width of 300 the inner
        // area spans 2 to 297, and 297 is 300 - 3.
        EXPECT_EQ(ok->geometry().right(), dlg.width() - 3);
        EXPECT_EQ(Folders(dlg).window(), &dlg);
        EXPECT_GT(Folders(dlg).height(), 300);
    }
    dlg.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), QSize(187, 365));
}

} // namespace
