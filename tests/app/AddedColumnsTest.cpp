// SPDX-License-Identifier: MIT
// The owner, group, mode and link target columns of the window's listings:
// chosen in the Columns menu, stored, shown, and carried by Save As and Print.
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/FormatWindow.h"

#include <QFileDialog>
#include <QPushButton>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {
namespace {

// Drives a real main window over a small folder holding a file, a fifo and a symbolic link, and
// follows the optional columns through each place they appear. The fixture triggers menu actions,
// reads cells from the list's model and saves through a scripted file dialog. The first test takes
// the chosen columns through the list, the saved formats and a printed PDF. The second closes and
// reopens the window to see what the settings keep, then starts it with hand-written settings. A
// choice takes effect with the next listing, so a test lists again before it looks.
class AddedColumnsInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::writeFile(tree / "a.txt", "hello\n");
        // The set-user-ID bit shows as 's' in place of the owner's 'x', so 04750 reads
        // "-rwsr-x---".
        ASSERT_EQ(::chmod((tree / "a.txt").c_str(), 04750), 0);
        ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0600), 0);
        ASSERT_EQ(::symlink("a.txt", (tree / "link").c_str()), 0);
        // Save As reads the target again: an access time ahead keeps relatime still.
        const struct timespec times[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) - 7200, 0}};
        // relatime renews an access time that is not later than the modification or change time.
        // This call sets the change time to now, so the access time has to lie in the future to
        // stay put.
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "link").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void TearDown() override { window.reset(); }

    void choose(const char* action) { test::action(*window, action)->trigger(); }
    // The text the list shows in a column for the row of path.
    std::string cell(const std::string& path, Column column) const {
        // Rows are found by the text of the first column, the path. A missing row gives a message
        // instead of "", which would look like an empty cell.
        const QAbstractItemModel* model = test::listView(*window)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString().toStdString() == path)
                return model->index(r, int(column)).data().toString().toStdString();
        return "no row for " + path;
    }
    // Saves the rows shown as the file type of that name filter.
    std::string saveAs(const QString& filter, const std::string& name) {
        // Stands in for the user at the file dialog: it picks the type and the name and accepts.
        // The earlier prompts are kept and put back once the save is done.
        const SaveAsPrompts old =
            setSaveAsPrompts({[&](QFileDialog& d) {
                                  d.selectNameFilter(filter);
                                  d.selectFile(QString::fromStdString(settings.dir() / name));
                                  return true;
                              },
                              {}});
        window->saveAs();
        setSaveAsPrompts(old);
        return test::readFile(settings.dir() / name);
    }

    // The order matters: settings comes before window, so the window always finds the temporary
    // settings folder in place and goes before it does.
    test::TempSettings settings;
    test::TempDir tree;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
    // Looked up at run time, since the expected texts depend on who runs the tests.
    const std::string user = ::getpwuid(::getuid())->pw_name;
    const std::string group = ::getgrgid(::getgid())->gr_name;
};

TEST_F(AddedColumnsInTheWindow, ChosenColumnsShowAndLeaveTheWindowWithTheRows) {
    // A width of 0 stands for a column that is not shown.
    for (Column c : {Column::Owner, Column::Group, Column::Mode, Column::Target})
        EXPECT_EQ(window->columnWidth(c), 0);
    // Group is left out on purpose: below, its column must stay hidden while the snapshot still
    // carries its value.
    choose("columnOwnerAction");
    choose("columnModeAction");
    choose("columnTargetAction");
    // A choice applies to the next listing, not to the rows already shown.
    EXPECT_EQ(window->columnWidth(Column::Owner), 0);
    window->listDirectory(tree.path());
    EXPECT_GT(window->columnWidth(Column::Owner), 0);
    EXPECT_EQ(window->columnWidth(Column::Group), 0);
    EXPECT_GT(window->columnWidth(Column::Mode), 0);
    EXPECT_GT(window->columnWidth(Column::Target), 0);
    EXPECT_EQ(cell(tree / "a.txt", Column::Owner), user);
    EXPECT_EQ(cell(tree / "a.txt", Column::Mode), "-rwsr-x---");
    EXPECT_EQ(cell(tree / "a.txt", Column::Target), "");
    EXPECT_EQ(cell(tree / "fifo", Column::Mode), "prw-------");
    EXPECT_EQ(cell(tree / "link", Column::Mode), "lrwxrwxrwx");
    EXPECT_EQ(cell(tree / "link", Column::Target), "a.txt");
    EXPECT_EQ(test::listView(*window)
                  ->model()
                  ->headerData(int(Column::Target), Qt::Horizontal)
                  .toString(),
              "Link Target");

    // The format window has no box for them; closing it keeps them.
    QTimer::singleShot(0, window.get(), [] {
        if (auto* form = qobject_cast<FormatWindow*>(QApplication::activeModalWidget()))
            test::part<QPushButton>(*form, "closeButton")->click();
    });
    window->showFormatWindow();

    const std::string csv = saveAs("Comma Delimited (*.csv)", "list.csv");
    // The text before the first CR LF is the heading line; the chosen columns follow the designed
    // ones, without Group.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "Path/Names, File Creation Time, Last File Access, File Last Written, File "
              "Attributes, File Size KB, File Size Bytes, Owner, Mode, Link Target");
    EXPECT_NE(csv.find(", " + user + ", lrwxrwxrwx, a.txt\r\n"), std::string::npos) << csv;
    const std::string page = saveAs("HTML Page (*.html)", "page.html");
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the whole page.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<th>Owner</th><th>Mode</th><th>Link Target</th>"), std::string::npos);
    EXPECT_NE(page.find("<td>lrwxrwxrwx</td><td>a.txt</td></tr>"), std::string::npos) << page;
    // "</html>" and its line feed make 8 characters, so nothing may follow the closing tag.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    const std::string doc = saveAs("Markdown (*.md)", "doc.md");
    EXPECT_EQ(doc.rfind("# Contents of " + tree.path() + "/\n", 0), 0u) << doc;
    EXPECT_NE(doc.find("| Owner | Mode | Link Target |\n"), std::string::npos) << doc;
    // A file that is no link has an empty target, which leaves two spaces between the last bars.
    EXPECT_NE(doc.find("| " + user + " | -rwsr-x--- |  |\n"), std::string::npos) << doc;
    // The snapshot carries them whatever the columns.
    const std::string snapshot = saveAs("JSON Lines (*.jsonl)", "snap.jsonl");
    EXPECT_NE(snapshot.find("\"group\":\"" + group +
                            "\",\"mode\":\"lrwxrwxrwx\",\"nlink\":1,"
                            "\"target\":\"a.txt\"}"),
              std::string::npos)
        << snapshot;

    test::printToPdf(*window, settings.dir() / "list.pdf");
    const std::string printed = test::readPdfText(settings.dir() / "list.pdf");
    for (const char* text : {"Owner", "Mode", "Link Target", "-rwsr-x---", "lrwxrwxrwx"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    // Neither the saves nor the print may have raised a message box.
    EXPECT_TRUE(boxes.boxes.empty());

    // Off again: the next listing has no such column.
    choose("columnTargetAction");
    // Triggering the action a second time switched the column off, and the new listing applies it.
    window->listAgain();
    EXPECT_EQ(window->columnWidth(Column::Target), 0);
    // The link still has its target, but a column that is not chosen gives no text.
    EXPECT_EQ(cell(tree / "link", Column::Target), "");
}

TEST_F(AddedColumnsInTheWindow, TheChoiceIsStoredBesideTheChecksumAndKeepsTheWidths) {
    // Widths the user set for the designed columns, and two columns chosen.
    const int widths[kDesignedColumnCount] = {300, 90, 0, 110, 95, 70, 80};
    for (int c = 0; c < kDesignedColumnCount; ++c)
        window->setColumnWidth(Column(c), widths[c]);
    choose("columnGroupAction");
    choose("columnTargetAction");
    // Closing the window comes before reading the settings, so the text holds what it stored on
    // its way out.
    window.reset();
    EXPECT_NE(settings.read().find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\Inventory]\n"
                                   "\"Columns\"=\"group,target\""),
              std::string::npos)
        << settings.read();

    window = std::make_unique<MainWindow>();
    EXPECT_FALSE(test::action(*window, "columnOwnerAction")->isChecked());
    EXPECT_TRUE(test::action(*window, "columnGroupAction")->isChecked());
    EXPECT_FALSE(test::action(*window, "columnModeAction")->isChecked());
    EXPECT_TRUE(test::action(*window, "columnTargetAction")->isChecked());
    window->listDirectory(tree.path());
    EXPECT_EQ(cell(tree / "a.txt", Column::Group), group);
    EXPECT_GT(window->columnWidth(Column::Group), 0);
    EXPECT_GT(window->columnWidth(Column::Target), 0);
    // The designed columns but the path keep the widths stored; the path gave room.
    for (int c = 1; c < kDesignedColumnCount; ++c)
        EXPECT_EQ(window->columnWidth(Column(c)), widths[c]) << c;
    // A second round without a listing shows that making room for the added columns did not alter
    // the stored widths.
    window.reset();
    window = std::make_unique<MainWindow>();
    for (int c = 1; c < kDesignedColumnCount; ++c)
        EXPECT_EQ(window->columnWidth(Column(c)), widths[c]) << c;

    // Names this version does not know, and a value that is no text, are passed over.
    const char* stored[] = {"\"Columns\"=\"mode,colour,,owner\"", "\"Columns\"=dword:00000003",
                            "\"Columns\"=\"Owner\""};
    // What each stored value should switch on: the first yields mode and owner, passing over
    // "colour" and the empty name; the second is a number, not text; the third fails because names
    // are compared with their case.
    const bool mode[] = {true, false, false}, owner[] = {true, false, false};
    for (size_t i = 0; i < std::size(stored); ++i) {
        SCOPED_TRACE(stored[i]);
        // The old window goes before the settings are written, or its closing could store its own
        // choice over them.
        window.reset();
        settings.write(std::string("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\Inventory]\n") +
                       stored[i] + "\n");
        window = std::make_unique<MainWindow>();
        EXPECT_EQ(test::action(*window, "columnModeAction")->isChecked(), mode[i]);
        EXPECT_EQ(test::action(*window, "columnOwnerAction")->isChecked(), owner[i]);
        EXPECT_FALSE(test::action(*window, "columnGroupAction")->isChecked());
        EXPECT_FALSE(test::action(*window, "columnTargetAction")->isChecked());
    }
}

} // namespace
} // namespace pellex
