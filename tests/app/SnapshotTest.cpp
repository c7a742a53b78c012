// SPDX-License-Identifier: MIT
// Save As JSON Lines: the window's rows as the snapshot pellex-list writes of the
// same folder with the same options.
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QProcess>
#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace pellex {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The header's moment of writing is the one thing two snapshots may differ in.
std::string withoutCreated(std::string text) {
    return std::regex_replace(text, std::regex("\"created\":\"[^\"]*\""), "\"created\":\"\"",
                              std::regex_constants::format_first_only);
}

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        // Names JSON must escape or cannot hold as text, a sub-directory, sizes.
        const char* names[] = {"plain.txt",       "odd, \"name\"\twith\nbreak",
                               "bad\xff\xfe.bin", "sub/inner.dat",
                               "sub/.hidden",     "last.log"};
        test::makeDir(tree / "sub");
        size_t size = 1;
        for (const char* name : names) {
            test::writeFile(tree / name, std::string(size, 'x'));
            size = size * 7 + 3;
            // Read for their checksums by both programs: an access time ahead of
            // every other keeps relatime from moving it in between.
            const int64_t now = ::time(nullptr);
            test::setTimes(tree / name, now + 3600, now - 7200);
        }
        ASSERT_EQ(::symlink("plain.txt", (tree / "link").c_str()), 0);
        // Its target is read for each snapshot: the same for the link.
        const struct timespec linkTimes[2] = {{::time(nullptr) + 3600, 0},
                                              {::time(nullptr) - 7200, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "link").c_str(), linkTimes, AT_SYMLINK_NOFOLLOW),
                  0);
        window = std::make_unique<MainWindow>();
        window->show();
        old_ = setSaveAsPrompts({[this](QFileDialog& d) {
                                     d.selectNameFilter(d.nameFilters().at(2));
                                     d.selectFile(QString::fromStdString(saveTo));
                                     return true;
                                 },
                                 {}});
    }
    void TearDown() override {
        setSaveAsPrompts(old_);
        window.reset();
    }

    // What pellex-list writes of the tree with these arguments.
    std::string listed(const QStringList& args) const {
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + "/pellex-list",
                   QStringList(args) << QStringLiteral("--format=json") << QStringLiteral("-q")
                                     << QString::fromStdString(tree.path()));
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return tool.readAllStandardOutput().toStdString();
    }

    test::TempSettings settings;
    test::TempDir tree;
    test::TempDir out;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
    std::string saveTo = out / "snap";

private:
    SaveAsPrompts old_;
};

TEST_F(Snapshot, SaveAsJsonLinesWritesWhatPellexListWrites) {
    FormatOptions& options = window->search().options;
    options.showFullPath = false;
    options.showCreationTime = false;
    test::action(*window, "checksumSha256Action")->trigger();
    window->listDirectory(tree.path());
    // Changed after the listing: the snapshot still tells how its rows were made.
    options.showSizeBytes = false;
    options.showSizeKB = false;
    window->saveAs();
    const std::string saved = test::readFile(out / "snap.jsonl");
    const std::string expected =
        listed({"--no-full-path", "--no-creation-time", "--checksum=sha256"});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(withoutCreated(saved), withoutCreated(expected));
    // The odd names are in it, the one that is not UTF-8 byte for byte.
    EXPECT_NE(saved.find("odd, \\\"name\\\"\\twith\\nbreak"), std::string::npos);
    EXPECT_NE(saved.find("\"path_bytes\":\""), std::string::npos);
    EXPECT_TRUE(boxes.boxes.empty());

    // Sorted by size: the same lines, the files of each directory smallest first.
    options.showSizeBytes = true;
    emit test::listView(*window)->horizontalHeader()->sectionClicked(int(Column::SizeByte));
    saveTo = out / "sorted";
    window->saveAs();
    std::vector<std::string> sortedLines =
        lines(withoutCreated(test::readFile(out / "sorted.jsonl")));
    std::vector<std::string> walkLines = lines(withoutCreated(expected));
    const std::regex file("\"type\":\"file\".*\"size\":([0-9]+)");
    long long last = -1;
    int files = 0;
    for (const std::string& line : sortedLines) {
        std::smatch m;
        if (!std::regex_search(line, m, file)) {
            last = -1;
            continue;
        }
        const long long size = std::stoll(m[1]);
        EXPECT_GE(size, last) << line;
        last = size;
        ++files;
    }
    EXPECT_EQ(files, 7);
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(walkLines.begin(), walkLines.end());
    EXPECT_EQ(sortedLines, walkLines);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Total rows come back from the store with their numbers and newest time whole,
// also when their rows went through the checksum readers first.
TEST_F(Snapshot, FolderTotalsSavedAsPellexListWritesThem) {
    window->search().options.folderTotals = true;
    test::action(*window, "checksumSha256Action")->trigger();
    window->listDirectory(tree.path());
    window->saveAs();
    const std::string saved = test::readFile(out / "snap.jsonl");
    const std::string expected = listed({"--folder-totals", "--checksum=sha256"});
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 14);
    EXPECT_NE(saved.find("{\"type\":\"total\",\"directory\":\"" + tree.path() + "/\",\"bytes\":"),
              std::string::npos)
        << saved;
    EXPECT_EQ(withoutCreated(saved), withoutCreated(expected));
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
} // namespace pellex
