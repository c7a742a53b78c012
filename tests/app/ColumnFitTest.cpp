// SPDX-License-Identifier: MIT
// The list's columns fit what they show until the user sets their widths.
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellex {
namespace {

using Cells = std::vector<std::string>;

class ColumnFit : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeDir(tree / "Photos");
        test::makeDir(tree / "Photos/2023 Summer at the lake");
        test::writeFile(tree / "Photos/2023 Summer at the lake/IMG_20230715_120730_panorama.jpg",
                        std::string(70000, 'p'));
        test::writeFile(tree / "Photos/notes.txt", "n");
        test::writeFile(tree / "Ünïcödé, wide: ＷＩＤＥ.txt", "u");
    }

    // A start of the program, its window 1600 pixels wide, listing the tree.
    std::unique_ptr<MainWindow> start() {
        auto w = std::make_unique<MainWindow>();
        w->show();
        w->resize(1600, 600);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->listDirectory(tree.path());
        QApplication::processEvents();
        return w;
    }
    static Cells cut(const MainWindow& w) {
        return test::cutCells(w, 0, w.listingModel()->rowCount() - 1);
    }
    // The width of the view no column takes.
    static int unused(const MainWindow& w) {
        int used = 0;
        for (int i = 0; i < ColumnCount; ++i)
            used += w.columnWidth(Column(i));
        return test::listView(w)->viewport()->width() - used;
    }
    static std::vector<int> widths(const MainWindow& w) {
        std::vector<int> all;
        for (int i = 0; i < ColumnCount; ++i)
            all.push_back(w.columnWidth(Column(i)));
        return all;
    }
    // Drags the right border of a column's title by dx, as the user does.
    static void dragBorder(MainWindow& w, Column column, int dx) {
        QHeaderView* header = test::listView(w)->horizontalHeader();
        QWidget* titles = header->viewport();
        const int i = int(column);
        const QPoint from(header->sectionViewportPosition(i) + header->sectionSize(i) - 1,
                          header->height() / 2);
        QTest::mousePress(titles, Qt::LeftButton, {}, from);
        QTest::mouseMove(titles, from + QPoint(dx, 0));
        QTest::mouseRelease(titles, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // Chooses Reset Columns in the menu of the column titles.
    static void resetColumns(MainWindow& w) {
        QWidget* titles = test::listView(w)->horizontalHeader()->viewport();
        bool chosen = false;
        QTimer::singleShot(0, &w, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* reset = test::action(w, "resetColumnsAction");
            ASSERT_TRUE(menu->actions().contains(reset));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(reset).center());
            chosen = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                titles->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(titles, &event);
        QApplication::processEvents();
        EXPECT_TRUE(chosen);
    }
    bool storesWidths() const {
        const std::string stored = settings.read();
        for (int i = 0; i < kDesignedColumnCount; ++i)
            if (stored.find(columnInfo(Column(i)).widthValueName) != std::string::npos)
                return true;
        return false;
    }

    test::TempSettings settings;
    test::TempDir tree;
};

TEST_F(ColumnFit, ColumnsFitTheListingUntilTheUserSetsThemAndAgainAfterReset) {
    auto w = start();
    EXPECT_EQ(cut(*w), Cells{});
    // The path column takes the width the others leave, also as the window grows.
    EXPECT_EQ(unused(*w), 0);
    const int path = w->columnWidth(Column::Path);
    w->resize(1900, 600);
    QApplication::processEvents();
    EXPECT_EQ(unused(*w), 0);
    EXPECT_EQ(w->columnWidth(Column::Path), path + 300);

    // A border dragged by hand: the widths are the user's from then on, listing
    // after listing and start after start.
    const int created = w->columnWidth(Column::Created);
    dragBorder(*w, Column::Created, 40);
    ASSERT_EQ(w->columnWidth(Column::Created), created + 40);
    const std::vector<int> chosen = widths(*w);
    w->listAgain();
    EXPECT_EQ(widths(*w), chosen);
    w.reset();
    EXPECT_TRUE(storesWidths());
    w = start();
    EXPECT_EQ(widths(*w), chosen);

    // Reset Columns fits them again, and so does the next start.
    resetColumns(*w);
    EXPECT_EQ(cut(*w), Cells{});
    EXPECT_EQ(unused(*w), 0);
    EXPECT_NE(widths(*w), chosen);
    w.reset();
    EXPECT_FALSE(storesWidths()) << settings.read();
    w = start();
    EXPECT_EQ(cut(*w), Cells{});
    EXPECT_EQ(unused(*w), 0);
}

} // namespace
} // namespace pellex
