// SPDX-License-Identifier: MIT
// A listing of many rows: its columns fitted from a sample of the rows, and
// copied without stopping the program.
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellex {
namespace {

TEST(LargeListing, CopyServesTheEventLoopAndGivesTheSaveAsLinesWithLF) {
    test::TempSettings settings;
    test::TempDir out;
    MainWindow w;
    ASSERT_TRUE(test::activate(w));
    constexpr int kRows = 50000;
    ListingStore& rows = w.search().rows;
    rows.append({"/data/", "", "", "", "Directory", "", ""}, RowKind::Directory);
    const std::string time = "Monday, January 04, 2021 10:00:00";
    for (int i = 1; i < kRows - 3; ++i)
        rows.append({"file-" + std::to_string(i) + ".txt", time, time, time, "Archived/File", "1KB",
                     "1,234"});
    rows.append({"a\ttab.txt", time, time, time, "Archived/File", "1KB", "1,234"});
    rows.append({"a line\nbreak.txt", time, time, time, "Archived/File", "1KB", "1,234"});
    // The widest name comes last, where no fit that stopped early would look.
    rows.append({"the last row has the widest name of the whole listing, by far.txt", time, time,
                 time, "Archived/File", "1KB", "1,234"});
    w.showSearchResults();
    ASSERT_EQ(w.listingModel()->rowCount(), kRows);
    EXPECT_EQ(test::cutCells(w, kRows - 1, kRows - 1), std::vector<std::string>{});

    // The whole listing copied, with a timer that runs whenever the event loop does.
    test::listView(w)->selectAll();
    int ticks = 0, waiting = 0, locked = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        ++ticks;
        const QCursor* cursor = QApplication::overrideCursor();
        waiting += cursor && cursor->shape() == Qt::WaitCursor;
        // Nothing may change the rows while they are read.
        locked += !test::isEnabled(w, "saveAsAction") && !test::isEnabled(w, "chooseDirAction");
    });
    tick.start();
    test::action(w, "copyAction")->trigger();
    tick.stop();
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(waiting, ticks);
    EXPECT_EQ(locked, ticks);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(test::isEnabled(w, "saveAsAction"));

    const SaveAsPrompts old =
        setSaveAsPrompts({[&](QFileDialog& d) {
                              d.selectNameFilter(d.nameFilters().at(1));
                              d.selectFile(QString::fromStdString(out / "all"));
                              return true;
                          },
                          {}});
    w.saveAs();
    setSaveAsPrompts(old);
    std::string saved = test::readFile(out / "all.txt");
    saved.erase(0, saved.find("\r\n") + 2); // the title line is no row
    std::string lines;
    size_t crlf = 0;
    for (size_t at = 0, end; (end = saved.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.append(saved, at, end - at).push_back('\n');
        ++crlf;
    }
    ASSERT_EQ(crlf, size_t(kRows));
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied.find('\r'), std::string::npos);
    EXPECT_TRUE(copied == lines) << copied.size() << " bytes copied, " << lines.size() << " saved";
}

} // namespace
} // namespace pellex
