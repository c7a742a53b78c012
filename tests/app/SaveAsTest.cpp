// SPDX-License-Identifier: MIT
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace pellex {
namespace {

// Drives the main window's Save As command and checks the file written, the message boxes raised
// and the choices kept in the settings. The fixture puts two rows straight into the window's
// store, so no folder is walked, and replaces both Save As prompts with callbacks. The file
// callback records the folder and filter the dialog opened with, then answers from a field that
// each test sets before calling saveAs. One test swaps the real dialog back in and operates it
// from a timer. The settings key below is shared by the checks that read stored values back.
constexpr const char* kKey = "Software\\Trelm\\Pellex\\MainForm\\SaveAs";

class SaveAs : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        auto& rows = window->search().rows;
        rows.append({"/d/", "", "", "", "Directory", "", ""});
        // The name holds a comma and a space, the same pair that separates columns in the comma
        // delimited output, so a test can see that it passes unchanged into tab separated text.
        rows.append({"a, b.txt", "t", "t", "t", "Archived/File", "2KB", "1500"});
        // The call returns the prompts that were in force, which TearDown needs to put back.
        old_ = setSaveAsPrompts({[this](QFileDialog& d) {
                                     seenFolder = d.directory().absolutePath();
                                     seenFilter = d.selectedNameFilter();
                                     if (!answer)
                                         return false;
                                     // The index in the answer counts from 1 and the filter list
                                     // from 0, so 2 picks at(1), the text files.
                                     d.selectNameFilter(d.nameFilters().at(answer->second - 1));
                                     d.selectFile(QString::fromStdString(answer->first));
                                     return true;
                                 },
                                 [this](QWidget*, const QString&) {
                                     ++confirmations;
                                     return replace;
                                 }});
    }
    void TearDown() override {
        // The callbacks capture this fixture, so they must be gone before it is destroyed.
        setSaveAsPrompts(old_);
        window.reset();
    }
    // Gives an empty optional when the key does not exist, so a test can tell nothing stored from
    // a stored number.
    std::optional<int> storedIndex() {
        SettingsStore reg;
        return reg.openKey(kKey, false) ? reg.readInteger("FilterIndex") : std::nullopt;
    }

    test::TempSettings settings;
    test::TempDir dir;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
    std::optional<std::pair<std::string, int>> answer; // file and filter index; none: Cancel
    bool replace = true;
    int confirmations = 0;
    QString seenFolder, seenFilter;

private:
    SaveAsPrompts old_;
};

TEST_F(SaveAs, TypeDecidesExtensionAndSeparatorAndIsRemembered) {
    // The name says csv but the type is 2, text: the type wins, and the output is expected in
    // report.txt.
    answer = {dir / "report.csv", 2};
    window->saveAs();
    // 22 characters cover the first heading (10), the tab and the first 11 characters of the
    // second heading.
    EXPECT_EQ(test::readFile(dir / "report.txt").substr(0, 22), "Path/Names\tFile Creati");
    EXPECT_NE(test::readFile(dir / "report.txt").find("a, b.txt\tt\t"), std::string::npos);
    EXPECT_EQ(storedIndex(), 2);
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    // The folder is stored with a trailing slash, while the dialog below reports it without one.
    EXPECT_EQ(reg.readString("SaveDirectory"), dir.path() + "/");

    // The next opening starts in that folder with that type.
    answer.reset();
    window->saveAs();
    EXPECT_EQ(seenFolder.toStdString(), dir.path());
    EXPECT_EQ(seenFilter, "Text Files (*.txt)");
}

TEST_F(SaveAs, CancelWritesNothingAndStoresNothing) {
    // No answer is set, so the file callback returns false, as a cancelled dialog does.
    window->saveAs();
    EXPECT_EQ(settings.read().find("SaveAs"), std::string::npos);
}

TEST_F(SaveAs, ForcedExtensionAsksBeforeReplacingAnotherFile) {
    test::writeFile(dir / "x.csv", "keep me");
    // Type 1 turns x.txt into x.csv, which exists although the name picked in the dialog does not.
    // The question about replacing therefore has to be asked for the final name.
    answer = {dir / "x.txt", 1};
    replace = false;
    window->saveAs();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(test::readFile(dir / "x.csv"), "keep me");
    EXPECT_EQ(storedIndex(), 1); // a confirmed dialog is remembered all the same

    replace = true;
    window->saveAs();
    EXPECT_EQ(test::readFile(dir / "x.csv").substr(0, 12), "Path/Names, ");
}

TEST_F(SaveAs, FailedOpenIsReportedAndStillRemembered) {
    // The fake prompt accepts a name in a folder that does not exist, so the failure comes only
    // when the file is opened for writing.
    answer = {dir / "missing-folder/list", 1};
    window->saveAs();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not write file");
    EXPECT_EQ(boxes.boxes[0].caption, "Failure");
    EXPECT_EQ(storedIndex(), 1);
    // A failed save must leave the result commands usable, so that the user can try again.
    for (const char* c : test::kResultCommands)
        EXPECT_TRUE(test::isEnabled(*window, c)) << c;
}

TEST_F(SaveAs, AFifoIsRefusedInsteadOfWaitedOn) {
    const std::string fifo = dir / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    answer = {fifo, 1};
    window->saveAs(); // with no reader, an open for writing would wait for one
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Save As");
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              fifo + "\nThis is not a regular file.\nChoose another name and try again.");
    struct stat st {};
    // lstat looks at the directory entry itself, so this proves the pipe was not replaced by a
    // regular file of the same name.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The refused save must not leave any other file in the folder either.
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"pipe.csv"});
    for (const char* c : test::kResultCommands)
        EXPECT_TRUE(test::isEnabled(*window, c)) << c;
}

TEST_F(SaveAs, StoredFolderWithoutTypeStillApplies) {
    settings.write("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm\\SaveAs]\n"
                   "\"SaveDirectory\"=\"" +
                   dir.path() + "/\"\n");
    window->saveAs();
    EXPECT_EQ(seenFolder.toStdString(), dir.path());
    // With no stored FilterIndex the dialog falls back to the comma delimited type, but the stored
    // folder is still used.
    EXPECT_EQ(seenFilter, "Comma Delimited (*.csv)");
}

TEST_F(SaveAs, TheDialogRefusesANameInAFolderThatDoesNotExistAndStaysOpen) {
    const SaveAsPrompts fake = setSaveAsPrompts({}); // the real dialog, as a user runs it
    bool stayedOpen = false;
    // Queued before saveAs because that call blocks in the dialog's own event loop, which is where
    // the timer fires.
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // What the dialog's Save button calls, after a name was typed.
        QDialog* save = dialog;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) {
            name->setText(QString::fromStdString(dir / "missing/list.csv"));
            // accept is public in QDialog but protected in QFileDialog, hence the base pointer;
            // the call is virtual and still runs the file dialog's own version.
            save->accept();
            stayedOpen = dialog->isVisible();
            // The same dialog then takes a name in an existing folder, which shows that the
            // refusal did not end the command.
            name->setText(QString::fromStdString(dir / "list.csv"));
            save->accept();
        }
        // Without this a dialog that is still open would keep saveAs from returning and hang the
        // test.
        if (dialog->isVisible())
            dialog->reject();
    });
    window->saveAs();
    setSaveAsPrompts(fake);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Save As");
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              (dir / "missing") +
                  "\nThe folder does not exist.\nCheck the folder name and try again.");
    EXPECT_EQ(test::readFile(dir / "list.csv").substr(0, 12), "Path/Names, ");
}

} // namespace
} // namespace pellex
