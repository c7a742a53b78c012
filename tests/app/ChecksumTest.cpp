// SPDX-License-Identifier: MIT
// The checksum of the window's listings: chosen in the Misc. menu, stored, shown
// in its column and carried by every way the rows leave the window.
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/FormatWindow.h"
#include "dialogs/PrintWindowDriver.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellex {
namespace {

// What a tool prints for a file given as its standard input: no name to quote.
std::string toolOutput(const char* tool, const std::string& file) {
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(file.c_str(), O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::execlp(tool, tool, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text.substr(0, text.find(' '));
}

class Checksum : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        // Names a line, a field or the screen could trip over, contents of a few
        // sizes, and a link, which has no contents of its own to read.
        test::writeFile(tree / "a.txt", "hello\n");
        test::writeFile(tree / "odd, \"name\"\twith\nbreak", "x");
        test::writeFile(tree / "bad\xff\xfe.bin", std::string("\0\1\2\3", 4));
        test::writeFile(tree / "empty", "");
        test::makeDir(tree / "sub");
        std::string big;
        for (uint32_t i = 0; i < 300000; ++i)
            big += char(i * 7919u % 251u);
        test::writeFile(tree / "sub/big.dat", big);
        ASSERT_EQ(::symlink("a.txt", (tree / "link").c_str()), 0);
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void TearDown() override { window.reset(); }

    void choose(const char* action) { test::action(*window, action)->trigger(); }

    // Each file row's path and the checksum the list shows for it.
    std::map<std::string, std::string> shownChecksums() const {
        std::map<std::string, std::string> shown;
        const ListingView rows = window->listingModel()->view();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows.kind(i) == RowKind::File)
                shown[std::string(rows[i].path)] = rows[i].checksum;
        return shown;
    }
    // What sha256sum says of each file, none for the link.
    std::map<std::string, std::string> expectedChecksums() const {
        std::map<std::string, std::string> expected;
        for (const char* name :
             {"a.txt", "odd, \"name\"\twith\nbreak", "bad\xff\xfe.bin", "empty", "sub/big.dat"})
            expected[tree / name] = toolOutput("sha256sum", tree / name);
        expected[tree / "link"] = "";
        return expected;
    }
    QString checksumTitle() const {
        return window->listingModel()->headerData(int(Column::Checksum), Qt::Horizontal).toString();
    }

    test::TempSettings settings;
    test::TempDir tree;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Checksum, Sha256ListsWhatSha256sumSaysAndNoneHidesTheColumnAgain) {
    EXPECT_EQ(window->columnWidth(Column::Checksum), 0);
    choose("checksumSha256Action");
    // A choice applies to the next listing, not to the rows already shown.
    EXPECT_EQ(window->columnWidth(Column::Checksum), 0);
    window->listDirectory(tree.path());

    const auto expected = expectedChecksums();
    ASSERT_EQ(expected.at(tree / "a.txt").size(), 64u);
    EXPECT_EQ(shownChecksums(), expected);
    EXPECT_EQ(checksumTitle(), "sha256");
    // Wide enough for the whole digest, so none is cut short on screen.
    const int digits = window->fontMetrics().horizontalAdvance(QString(64, QLatin1Char('f')));
    EXPECT_GE(window->columnWidth(Column::Checksum), digits);
    // The cell shows the digest as stored.
    QAbstractItemModel* model = test::listView(*window)->model();
    int shown = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const std::string path = model->index(r, 0).data().toString().toStdString();
        if (path == tree / "sub/big.dat") {
            EXPECT_EQ(model->index(r, int(Column::Checksum)).data().toString().toStdString(),
                      expected.at(path));
            ++shown;
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.boxes.empty());

    choose("checksumNoneAction");
    window->listAgain();
    EXPECT_EQ(window->columnWidth(Column::Checksum), 0);
    for (const auto& [path, checksum] : shownChecksums())
        EXPECT_EQ(checksum, "") << path;
    EXPECT_EQ(checksumTitle(), "Checksum");
}

TEST_F(Checksum, TheChoiceSurvivesARestartAndADamagedValueReadsAsNone) {
    choose("checksumSha512Action");
    window.reset();
    EXPECT_NE(settings.read().find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\Inventory]\n"
                                   "\"Checksum\"=\"sha512\""),
              std::string::npos)
        << settings.read();

    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(test::action(*window, "checksumSha512Action")->isChecked());
    window->listDirectory(tree.path());
    EXPECT_EQ(checksumTitle(), "sha512");
    EXPECT_EQ(shownChecksums().at(tree / "a.txt"), toolOutput("sha512sum", tree / "a.txt"));

    const char* damaged[] = {
        "\"Checksum\"=\"SHA-512\"", "\"Checksum\"=\"\"", "\"Checksum\"=dword:00000002",
        "\"Checksum\"=\"sha512", // cut off
    };
    for (const char* value : damaged) {
        SCOPED_TRACE(value);
        window.reset();
        settings.write(std::string("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\Inventory]\n") +
                       value + "\n");
        window = std::make_unique<MainWindow>();
        EXPECT_TRUE(test::action(*window, "checksumNoneAction")->isChecked());
        window->listDirectory(tree.path());
        EXPECT_EQ(window->columnWidth(Column::Checksum), 0);
    }
}

TEST_F(Checksum, SortCopySaveAndPrintCarryTheColumn) {
    choose("checksumSha256Action");
    window->listDirectory(tree.path());
    // The format window has no checksum box; closing it keeps the column.
    QTimer::singleShot(0, window.get(), [] {
        if (auto* form = qobject_cast<FormatWindow*>(QApplication::activeModalWidget()))
            test::part<QPushButton>(*form, "closeButton")->click();
    });
    window->showFormatWindow();

    // Sorted by checksum: the top directory's files in text order of their digests.
    QHeaderView* header = test::listView(*window)->horizontalHeader();
    emit header->sectionClicked(int(Column::Checksum));
    const ListingView rows = window->listingModel()->view();
    std::vector<std::string> sorted;
    for (size_t i = 1; i < rows.size() && rows.kind(i) == RowKind::File; ++i)
        sorted.emplace_back(rows[i].checksum);
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted.front(), ""); // the link
    const std::string first = sorted[1];
    // Where each digest first shows in a text: in the list's order.
    const auto expectInOrder = [&](const std::string& text) {
        size_t last = 0;
        for (size_t i = 1; i < sorted.size(); ++i) {
            const size_t found = text.find(sorted[i]);
            ASSERT_NE(found, std::string::npos) << sorted[i] << "\n" << text;
            EXPECT_GT(found, last);
            last = found;
        }
    };

    // Copy: the row's fields end with its digest.
    test::listView(*window)->selectRow(2);
    test::action(*window, "copyAction")->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.endsWith(QString::fromStdString("\t" + first + "\n")))
        << copied.toStdString();

    // Save As: titled with the algorithm, in the list's order.
    const SaveAsPrompts old =
        setSaveAsPrompts({[&](QFileDialog& d) {
                              d.selectNameFilter(d.nameFilters().at(0));
                              d.selectFile(QString::fromStdString(settings.dir() / "list.csv"));
                              return true;
                          },
                          {}});
    window->saveAs();
    setSaveAsPrompts(old);
    const std::string saved = test::readFile(settings.dir() / "list.csv");
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")),
              "Path/Names, File Creation Time, Last File Access, File Last Written, File "
              "Attributes, File Size KB, File Size Bytes, sha256");
    expectInOrder(saved);
    EXPECT_NE(saved.find(", " + first + "\r\n"), std::string::npos);

    // Print: the title and the digests on paper, in the list's order.
    PrintWindow print(nullptr, window->search(), window->searchPath(),
                      test::pdfPrinter(settings.dir() / "list.pdf"),
                      window->listingModel()->view());
    test::DialogAnswer answer([](QPrinter&, QWidget*) { return true; });
    test::part<QPushButton>(print, "printButton")->click();
    const std::string text = test::readPdfText(settings.dir() / "list.pdf");
    EXPECT_NE(text.find("sha256"), std::string::npos) << text;
    expectInOrder(text);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Unreadable files, more than the box names: one box after the listing, the
// first few by path and reason, the rest counted. The files stay readable to
// the test: only the listing runs bound by their mode bits.
TEST_F(Checksum, FilesThatCannotBeReadGiveOneBoxAfterTheListing) {
    for (int i = 0; i < 7; ++i) {
        const std::string name = tree / ("locked" + std::to_string(i));
        test::writeFile(name, "secret");
        ASSERT_EQ(::chmod(name.c_str(), 0), 0);
    }
    choose("checksumSha256Action");
    std::string out;
    {
        test::LoweredCapabilities lowered;
        ASSERT_TRUE(lowered.ok());
        window->listDirectory(tree.path());
    }
    for (const auto& box : boxes.boxes)
        out += (box.caption + "|" + box.text).toStdString() + "\n--\n";
    out += "rows " + std::to_string(shownChecksums().size()) + "\n";
    const std::string expectedStart =
        "Checksum|The checksums of 7 files could not be made; they are listed without one:\n\n";
    ASSERT_EQ(out.substr(0, expectedStart.size()), expectedStart) << out;
    size_t named = 0;
    for (size_t at = 0; (at = out.find(": Permission denied\n", at)) != std::string::npos; ++at)
        ++named;
    EXPECT_EQ(named, 5u) << out;
    EXPECT_NE(out.find(tree / "locked"), std::string::npos) << out;
    EXPECT_NE(out.find("\nand 2 more\n--\nrows 13\n"), std::string::npos) << out;
}

} // namespace
} // namespace pellex
