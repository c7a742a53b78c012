// SPDX-License-Identifier: MIT
// Compare with Snapshot in the window: a tree changed on disk since pellex-list
// took its snapshot, the change report shown, filtered by status and saved as
// pellex-list --compare writes it; a damaged snapshot leaves the listing alone.
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowCompare.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/PrintWindow.h"
#include "output/PrintTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace pellex {
namespace {

// A far past, so nothing the test does to the tree lands on the same times.
constexpr int64_t kThen = 1700000000;
constexpr const char* kThenIso = "2023-11-14T22:13:20Z";

class Compare : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::makeDir(tree / "sub");
        for (const char* name : {"keep.txt", "grow.txt", "gone.txt", "old-name.txt", "sub/stay"}) {
            test::writeFile(tree / name, name);
            test::setTimes(tree / name, kThen, kThen);
        }
        window = std::make_unique<MainWindow>();
        window->show();
        oldDialog_ = setSnapshotDialogRunner([this](QFileDialog& d) {
            EXPECT_EQ(d.nameFilters().first(), "JSON Lines (*.jsonl)");
            d.selectFile(QString::fromStdString(snapshot));
            return true;
        });
        oldSave_ = setSaveAsPrompts({[this](QFileDialog& d) {
                                         saveFilters = d.nameFilters();
                                         d.selectNameFilter(d.nameFilters().at(0));
                                         d.selectFile(QString::fromStdString(out / "report"));
                                         return true;
                                     },
                                     {}});
    }
    void TearDown() override {
        setSnapshotDialogRunner(oldDialog_);
        setSaveAsPrompts(oldSave_);
        window.reset();
    }

    // pellex-list run on the tree; its standard output.
    std::string pellexList(const QStringList& args, int status) const {
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + "/pellex-list",
                   QStringList(args) << QStringLiteral("-q"));
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), status) << tool.readAllStandardError().toStdString();
        return tool.readAllStandardOutput().toStdString();
    }

    // Path text to status text of each row shown.
    std::map<std::string, std::string> shownChanges() const {
        std::map<std::string, std::string> changes;
        const ListingModel& m = *window->listingModel();
        for (int r = 0; r < m.rowCount(); ++r)
            changes[m.index(r, int(Column::Path)).data().toString().toStdString()] =
                m.index(r, int(Column::Status)).data().toString().toStdString();
        return changes;
    }

    test::TempSettings settings;
    test::TempDir tree;
    test::TempDir out;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
    std::string snapshot = out / "snap.jsonl";
    QStringList saveFilters;

private:
    SnapshotDialogRunner oldDialog_;
    SaveAsPrompts oldSave_;
};

TEST_F(Compare, ReportShowsEachChangeFiltersByStatusAndSavesAsPellexListWrites) {
    // Taken without two columns: the report's columns are the snapshot's.
    pellexList({"--format=json", "--no-creation-time", "--no-last-access", "-o",
                QString::fromStdString(snapshot), QString::fromStdString(tree.path())},
               0);
    // Made when the files were last written: the heading's date is theirs.
    test::writeFile(snapshot, std::regex_replace(test::readFile(snapshot),
                                                 std::regex("\"created\":\"[^\"]*\""),
                                                 std::string("\"created\":\"") + kThenIso + "\"",
                                                 std::regex_constants::format_first_only));
    test::writeFile(tree / "grow.txt", "grown longer");
    test::setTimes(tree / "grow.txt", kThen, kThen + 60);
    // Made before the removal: on the removed file's inode it would be a move.
    const std::string odd = "new, \"odd\"\tname";
    test::writeFile(tree / odd, "new");
    ASSERT_EQ(::unlink((tree / "gone.txt").c_str()), 0);
    ASSERT_EQ(::rename((tree / "old-name.txt").c_str(), (tree / "sub/new-name.txt").c_str()), 0);
    ASSERT_EQ(::chmod((tree / "keep.txt").c_str(), 0444), 0);

    window->listDirectory(tree.path());
    const std::string root = tree.path() + "/";
    test::action(*window, "compareAction")->trigger();
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
    ASSERT_TRUE(window->showsChangeReport());
    EXPECT_EQ(shownChanges(),
              (std::map<std::string, std::string>{
                  {root + "grow.txt", "Modified (size, written)"},
                  {root + "gone.txt", "Removed"},
                  {root + "sub/new-name.txt", "Moved from " + root + "old-name.txt"},
                  {root + odd, "Added"},
                  {root + "keep.txt", "Attributes"}}));
    EXPECT_EQ(test::totalsText(*window),
              "1 added, 1 removed, 1 modified, 1 moved, 1 attributes only");
    // The status column comes first; the snapshot's missing columns are hidden.
    QHeaderView* header = test::listView(*window)->horizontalHeader();
    EXPECT_EQ(header->logicalIndexAt(0), int(Column::Status));
    EXPECT_GT(window->columnWidth(Column::Status), 0);
    EXPECT_EQ(window->columnWidth(Column::Created), 0);
    EXPECT_EQ(window->columnWidth(Column::Access), 0);
    EXPECT_GT(window->columnWidth(Column::Written), 0);
    const ListingModel& model = *window->listingModel();
    QString keepWritten;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, int(Column::Path)).data().toString().endsWith("keep.txt"))
            keepWritten = model.index(r, int(Column::Written)).data().toString();
    ASSERT_FALSE(keepWritten.isEmpty());

    // One kind of change; the counts stay those of the whole report.
    auto* filter = test::part<QComboBox>(*window, "statusFilterCombo");
    ASSERT_TRUE(filter->isVisible());
    filter->setCurrentIndex(filter->findText("Moved"));
    EXPECT_EQ(shownChanges(),
              (std::map<std::string, std::string>{
                  {root + "sub/new-name.txt", "Moved from " + root + "old-name.txt"}}));
    EXPECT_EQ(test::totalsText(*window),
              "1 added, 1 removed, 1 modified, 1 moved, 1 attributes only\\Shown: 1 of 5 rows");

    // Save As writes the rows shown, as pellex-list --compare writes them.
    window->saveAs();
    EXPECT_EQ(saveFilters, (QStringList{"Comma Delimited (*.csv)", "Text Files (*.txt)",
                                        "Markdown (*.md)", "HTML Page (*.html)"}))
        << "a report is no listing to take a snapshot of";
    std::istringstream all(pellexList({"--compare", QString::fromStdString(snapshot)}, 1));
    std::string expected;
    std::string line;
    for (bool title = true; std::getline(all, line); title = false)
        if (title || line.starts_with("Moved from "))
            expected += line + "\n";
    ASSERT_NE(expected.find("Moved from "), std::string::npos);
    EXPECT_EQ(test::readFile(out / "report.csv"), expected);

    // Print too: under "Changes in FOLDER since DATE", the status before the path.
    test::printToPdf(*window, out / "report.pdf");
    const auto pages = test::readPdfPages(out / "report.pdf");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 3u);
    EXPECT_EQ(pages[0][0], "Changes in " + root + " since " + keepWritten.toStdString());
    EXPECT_TRUE(std::regex_match(pages[0][1], std::regex("Status +Path/File +Written Last .*")))
        << pages[0][1];
    // Paths are shortened in their middle to fit the page; their ends stay.
    EXPECT_TRUE(pages[0][2].starts_with("Moved from ")) << pages[0][2];
    EXPECT_NE(pages[0][2].find("/new-name.txt "), std::string::npos) << pages[0][2];

    // Listing again leaves the report.
    test::action(*window, "listAgainAction")->trigger();
    EXPECT_FALSE(window->showsChangeReport());
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(window->columnWidth(Column::Status), 0);
    EXPECT_GT(window->columnWidth(Column::Created), 0);
    EXPECT_EQ(test::totalsText(*window), "Total dirs: 2\\Total files: 5");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Compare, DamagedSnapshotIsOneMessageAndTheListingStays) {
    pellexList({"--format=json", "-o", QString::fromStdString(snapshot),
                QString::fromStdString(tree.path())},
               0);
    // Its third line cut short.
    std::istringstream in(test::readFile(snapshot));
    std::string damaged, line;
    for (int n = 1; std::getline(in, line); ++n)
        damaged += (n == 3 ? line.substr(0, line.size() / 2) : line) + "\n";
    test::writeFile(snapshot, damaged);

    window->listDirectory(tree.path());
    const int rows = window->listingModel()->rowCount();
    const QString totals = test::totalsText(*window);
    ASSERT_GT(rows, 0);
    test::action(*window, "compareAction")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString::fromStdString(snapshot + ":3: ")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(window->showsChangeReport());
    EXPECT_EQ(window->listingModel()->rowCount(), rows);
    EXPECT_EQ(test::totalsText(*window), totals);
    EXPECT_EQ(window->columnWidth(Column::Status), 0);
    EXPECT_TRUE(test::isEnabled(*window, "compareAction"));
}

} // namespace
} // namespace pellex
