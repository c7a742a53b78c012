// SPDX-License-Identifier: MIT
// A million rows on screen cost what the store already holds, not a copy per row.
#include "app/ListingModel.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace pellex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

size_t residentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return size_t(std::stoull(line.substr(6))) * 1024;
    return 0;
}

TEST(ListingModelLimit, MillionRowsShownWithoutACopyPerRow) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's shadow memory hides what the view costs";
    constexpr int kRows = 1000000;
    ListingStore rows;
    std::string path;
    for (int i = 0; i < kRows; ++i) {
        path = "/data/folder/file-" + std::to_string(i) + ".txt";
        rows.append(
            {path, "Monday, January 04, 2021 10:00:00", "x", "x", "Archived/File", "1KB", "1,234"});
    }
    const size_t before = residentBytes();
    ListingModel model(rows);
    QTableView view;
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    model.showRows(rows.size());
    QApplication::processEvents();
    view.scrollToBottom();
    QApplication::processEvents();
    ASSERT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_EQ(model.data(model.index(kRows - 1, 0)).toString(), QString::fromStdString(path));
    EXPECT_GT(view.rowAt(view.viewport()->height() - 1), kRows - 100);
    // The store holds about 100 MB; the view may add its header sections, not
    // another copy of the texts.
    const size_t grown = residentBytes() - before;
    EXPECT_LT(grown, size_t(64) << 20) << grown / 1024 << " KiB";
    RecordProperty("grownKiB", int(grown / 1024));
}

} // namespace
} // namespace pellex
