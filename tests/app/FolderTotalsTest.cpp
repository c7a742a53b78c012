// SPDX-License-Identifier: MIT
// Folder totals in the window: chosen in the format window and stored apart from
// the fifteen options, their rows in the list and under a filter, and the
// current row's folder's totals on the status bar, with or without the rows.
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowOpen.h"
#include "dialogs/FormatWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellex {
namespace {

// A tree three deep: the start with two files and an empty folder, a/ with
// one, a/b/ with one byte in one file.
class FolderTotalsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"empty", "a", "a/b"})
            test::makeDir(tree / d);
        test::writeFile(tree / "one.txt", "12345");
        test::writeFile(tree / ".two", "123");
        test::writeFile(tree / "a/three.txt", "1234567");
        test::writeFile(tree / "a/b/four", "x");
        window = std::make_unique<MainWindow>();
    }

    // Ticks or clears the format window's folder totals box, as the user does.
    void chooseFolderTotals(bool on) {
        bool shown = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* form = qobject_cast<FormatWindow*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            auto* box = test::part<QCheckBox>(*form, "folderTotalsBox");
            if (box->isChecked() != on)
                box->click();
            test::part<QPushButton>(*form, "closeButton")->click();
        });
        window->showFormatWindow();
        ASSERT_TRUE(shown);
    }

    // The path texts of the rows shown.
    std::vector<std::string> shown() const {
        std::vector<std::string> rows;
        const ListingModel& model = *window->listingModel();
        for (int r = 0; r < model.rowCount(); ++r)
            rows.push_back(model.index(r, 0).data().toString().toStdString());
        return rows;
    }

    int rowOf(const std::string& text) const {
        const std::vector<std::string> rows = shown();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r] == text)
                return int(r);
        ADD_FAILURE() << "no row " << text;
        return -1;
    }

    QString folderTotalsAt(int row) const {
        QTableView* list = test::listView(*window);
        list->setCurrentIndex(list->model()->index(row, 0));
        return test::part<QLabel>(*window, "folderTotalsLabel")->text();
    }

    test::TempSettings settings;
    test::TempDir tree;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FolderTotalsWindow, ChosenApartFromTheFifteenAndListedInnermostFirst) {
    EXPECT_FALSE(window->search().options.folderTotals);
    chooseFolderTotals(true);
    EXPECT_TRUE(window->search().options.folderTotals);
    window->listDirectory(tree.path());
    const std::string root = tree.path() + "/";
    const std::vector<std::string> totals = {
        "Folder Total = 1 Bytes in 1 files, 0 folders",  // a/b/
        "Folder Total = 8 Bytes in 2 files, 1 folders",  // a/
        "Folder Total = 16 Bytes in 4 files, 3 folders", // the start
    };
    std::vector<std::string> rows = shown();
    std::vector<std::string> totalRows;
    for (const std::string& r : rows)
        if (r.starts_with("Folder Total = ") && r != "Folder Total = 0 Bytes in 0 files, 0 folders")
            totalRows.push_back(r);
    EXPECT_EQ(totalRows, totals);
    EXPECT_EQ(rows.back(), totals.back());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Folder Total = 0 Bytes in 0 files, 0 folders"),
              1);

    // A filter keeps files and their headings only.
    QTest::keySequence(window.get(), QKeySequence("Ctrl+F"));
    QTest::keyClicks(test::part<QLineEdit>(*window, "filterEdit"), "*.txt");
    EXPECT_EQ(shown(), (std::vector<std::string>{root, root + "one.txt", root + "a/",
                                                 root + "a/three.txt"}));
    test::part<QLineEdit>(*window, "filterEdit")->clear();
    EXPECT_EQ(shown(), rows);

    // Stored apart: the fifteen keep their stored form, the choice has its own key.
    window.reset();
    const std::string stored = settings.read();
    const size_t formatKey = stored.find("Software\\Trelm\\Pellex\\FormatOpts]");
    const size_t choice = stored.find("\"FolderTotals\"=dword:00000001");
    ASSERT_NE(formatKey, std::string::npos) << stored;
    ASSERT_NE(choice, std::string::npos) << stored;
    const size_t formatEnd = stored.find("\n[", formatKey + 1);
    EXPECT_TRUE(choice < formatKey || choice > formatEnd) << stored;
    EXPECT_EQ(
        std::count(stored.begin() + long(formatKey),
                   formatEnd == std::string::npos ? stored.end() : stored.begin() + long(formatEnd),
                   '='),
        15);
    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(window->search().options.folderTotals);
    chooseFolderTotals(false);
    window = std::make_unique<MainWindow>();
    EXPECT_FALSE(window->search().options.folderTotals);
}

// The current row's folder: a heading's own, the heading's above a file or a
// sub-total, a total row's own; without total rows too.
TEST_F(FolderTotalsWindow, StatusBarShowsTheCurrentRowsFolder) {
    auto* label = test::part<QLabel>(*window, "folderTotalsLabel");
    const std::string root = tree.path() + "/";
    window->listDirectory(tree.path());
    EXPECT_EQ(label->text(), "");
    const QString start = "Folder: 16 bytes in 4 files, 3 folders";
    const QString a = "Folder: 8 bytes in 2 files, 1 folder";
    const QString b = "Folder: 1 byte in 1 file, 0 folders";
    EXPECT_EQ(folderTotalsAt(rowOf(root)), start);
    EXPECT_EQ(folderTotalsAt(rowOf(root + ".two")), start);
    EXPECT_EQ(folderTotalsAt(rowOf("Sub Total = 8 Bytes")), start);
    EXPECT_EQ(folderTotalsAt(rowOf(root + "a/three.txt")), a);
    EXPECT_EQ(folderTotalsAt(rowOf(root + "a/b/")), b);
    EXPECT_EQ(folderTotalsAt(rowOf(root + "a/b/four")), b);
    // Nothing once the rows are gone.
    window->listingModel()->clear();
    EXPECT_EQ(label->text(), "");

    window->search().options.folderTotals = true;
    window->listDirectory(tree.path());
    EXPECT_EQ(folderTotalsAt(rowOf("Folder Total = 8 Bytes in 2 files, 1 folders")), a);
    EXPECT_EQ(folderTotalsAt(rowOf("Folder Total = 0 Bytes in 0 files, 0 folders")),
              "Folder: 0 bytes in 0 files, 0 folders");
    EXPECT_EQ(folderTotalsAt(int(shown().size()) - 1), start);

    // A total row opens the folder it totals, whichever the heading above it.
    std::vector<QUrl> opened;
    const FileOpener old = setFileOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    folderTotalsAt(rowOf("Folder Total = 8 Bytes in 2 files, 1 folders"));
    window->openCurrent();
    window->openContainingFolder();
    setFileOpener(old);
    const QUrl aFolder = QUrl::fromLocalFile(QString::fromStdString(root + "a/"));
    EXPECT_EQ(opened, (std::vector<QUrl>{aFolder, aFolder}));

    // One level: the start's files and its sub-directories as folders.
    window->search().options.includeSubDirs = false;
    window->listDirectory(tree.path());
    const QString level = "Folder: 8 bytes in 2 files, 2 folders";
    EXPECT_EQ(folderTotalsAt(rowOf("--> " + root + "a")), level);
    EXPECT_EQ(folderTotalsAt(rowOf("Folder Total = 8 Bytes in 2 files, 2 folders")), level);
}

} // namespace
} // namespace pellex
