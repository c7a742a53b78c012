// SPDX-License-Identifier: MIT
#include "app/MainWindowFormat.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "controls/UiDriver.h"
#include "dialogs/FormatWindow.h"
#include "dialogs/MessageBoxes.h"
#include "platform/InstallDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pellex {
namespace {

using Box = const char*; // the object name of a box
using Flag = bool FormatOptions::*;

// The fifteen boxes with their flags, in the order the command copies them.
const std::pair<Box, Flag> kPairs[] = {
    {"includeSubDirsBox", &FormatOptions::includeSubDirs},
    {"showFullPathBox", &FormatOptions::showFullPath},
    {"showHiddenFilesBox", &FormatOptions::showHiddenFiles},
    {"showSystemFilesBox", &FormatOptions::showSystemFiles},
    {"showArchivedFilesBox", &FormatOptions::showArchivedFiles},
    {"showCreationTimeBox", &FormatOptions::showCreationTime},
    {"showLastAccessBox", &FormatOptions::showLastAccess},
    {"showWrittenLastBox", &FormatOptions::showWrittenLast},
    {"showAttributesBox", &FormatOptions::showAttributes},
    {"showSizeKBBox", &FormatOptions::showSizeKB},
    {"showSizeBytesBox", &FormatOptions::showSizeBytes},
    {"showSubTotalsBox", &FormatOptions::showSubTotals},
    {"militaryTimeBox", &FormatOptions::militaryTime},
    {"showDayNameBox", &FormatOptions::showDayName},
    {"showMonthNameBox", &FormatOptions::showMonthName},
};

// The order must match the Column enum values: the tests write widths[static_cast<int>(column)]
// and compare the result with a vector that columnWidths() builds in this order. Path comes first,
// so index 0 is the column that gains and gives up width.
const Column kColumns[] = {Column::Path,      Column::Created, Column::Access,  Column::Written,
                           Column::Attribute, Column::SizeKB,  Column::SizeByte};

// What the recording runner keeps of a message box. The values are copied out, so a test can check
// them after the box itself is gone.
struct Shown {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// Fixture that runs the format command on a real window without a user. Message boxes go into
// boxes instead of being shown, and the pictures are looked for in a temporary folder, so a test
// decides which picture files exist.
class FormatCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // settings is a member, so it is in place before the window is built here; TearDown
        // destroys the window while settings still exists.
        window = std::make_unique<MainWindow>();
        setFormatPictureFolder(pictures.path());
        // The runner captures this fixture, so it must not outlive the test. The one it replaces
        // is kept for TearDown to put back.
        oldRunner = MessageBoxes::setRunner([this](QMessageBox& box) {
            boxes.push_back({box.icon(), box.windowTitle(), box.text()});
        });
    }
    void TearDown() override {
        MessageBoxes::setRunner(oldRunner);
        setFormatPictureFolder("");
        window.reset();
    }

    // Runs the format command; `inside` acts on the format window while it is shown,
    // then the window is closed by "&Close" or by its close box. False when the
    // window never showed.
    bool runFormat(const std::function<void(FormatWindow&)>& inside, bool byCloseBox = false) {
        // The timer is queued before the command starts because showFormatWindow() does not return
        // until the modal window closes; the lambda then runs inside that window's event loop. It
        // holds references to shown and inside, which live only as long as this call.
        bool shown = false;
        QTimer::singleShot(0, window.get(), [&] {
            // A null result covers both no modal window and a modal window of another type; shown
            // then stays false and nothing is clicked.
            auto* form = qobject_cast<FormatWindow*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            inside(*form);
            if (byCloseBox)
                form->close();
            else
                test::part<QPushButton>(*form, "closeButton")->click();
        });
        window->showFormatWindow();
        // If no event loop ran, the timer is still pending. It has to fire here, while shown and
        // inside exist, or it would later run on dead references.
        QCoreApplication::processEvents(); // the timer of a window that never showed
        return shown;
    }

    // Sets the leading columns in kColumns order; a shorter list leaves the rest alone, and more
    // than seven entries would read past the end of kColumns.
    void setColumnWidths(std::vector<int> widths) {
        for (size_t i = 0; i < widths.size(); ++i)
            window->setColumnWidth(kColumns[i], widths[i]);
    }
    std::vector<int> columnWidths() const {
        std::vector<int> widths;
        for (Column c : kColumns)
            widths.push_back(window->columnWidth(c));
        return widths;
    }
    // Returns a reference into the window's own search, so a test can both prepare the flags
    // before the command and read what the command left in them.
    FormatOptions& flags() { return window->search().options; }
    QToolButton* formatButton() const { return test::button(*window, "formatButton"); }

    test::TempSettings settings;
    test::TempDir pictures;
    std::unique_ptr<MainWindow> window;
    std::vector<Shown> boxes;
    MessageBoxes::Runner oldRunner;
};

// Column widths as the format window opens and as its boxes change.
struct Step {
    // For a drag step only path is used: ColumnWidths sets the path column and goes on without a
    // check, so the next box step shows its effect.
    Box changed; // nullptr: the user drags the path column to Path
    bool ticked;
    int path, width; // after the change
};
struct Opening {
    int path, width; // once the window shows
    std::vector<Step> steps;
};
// One column followed through one or more openings. They run in order on the same window, so a
// later opening starts from the widths the earlier one left.
struct ColumnCase {
    const char* name;
    Column column;
    Flag flag;
    bool flagOn;
    int path, width; // before the first opening; the other data columns are at 100
    std::vector<Opening> openings;
};

// Hiding adds a column's width to the path and showing takes it off: 200 + 100 = 300, then 300 -
// 100 = 200. Where that leaves the path too narrow, the expected value is 150 more: 160 - 100 = 60
// becomes 210, and a path of 100 becomes 250 on opening. A path of 150 stays. Taking 300 from a
// path of 100 would go below zero, and the row expects 150.
const ColumnCase kColumnCases[] = {
    {"all flags on: opening changes nothing",
     Column::SizeKB,
     &FormatOptions::showSizeKB,
     true,
     150,
     100,
     {{150, 100, {}}}},
    {"hiding gives the width to the path, showing takes it back",
     Column::SizeByte,
     &FormatOptions::showSizeBytes,
     true,
     200,
     100,
     {{200, 100, {{"showSizeBytesBox", false, 300, 0}, {"showSizeBytesBox", true, 200, 100}}}}},
    {"a column comes back at the width it had",
     Column::Access,
     &FormatOptions::showLastAccess,
     true,
     200,
     120,
     {{200, 120, {{"showLastAccessBox", false, 320, 0}, {"showLastAccessBox", true, 200, 120}}}}},
    {"flag off, column hidden: stays hidden, narrow path widened",
     Column::Created,
     &FormatOptions::showCreationTime,
     false,
     100,
     0,
     {{250, 0, {{"showCreationTimeBox", true, 150, 100}}}}},
    {"flag on, stored width 0: hides with nothing saved, shows at 100",
     Column::Created,
     &FormatOptions::showCreationTime,
     true,
     300,
     0,
     {{300, 0, {{"showCreationTimeBox", false, 300, 0}, {"showCreationTimeBox", true, 200, 100}}}}},
    {"path narrowed to 60 is widened to 210",
     Column::Created,
     &FormatOptions::showCreationTime,
     false,
     160,
     0,
     {{160, 0, {{"showCreationTimeBox", true, 210, 100}}}}},
    {"path dragged narrower than the returning column ends at 150",
     Column::Access,
     &FormatOptions::showLastAccess,
     true,
     150,
     300,
     {{150,
       300,
       {{"showLastAccessBox", false, 450, 0},
        {nullptr, false, 100, 0},
        {"showLastAccessBox", true, 150, 300}}}}},
    {"hidden in an earlier opening: comes back at 100",
     Column::Written,
     &FormatOptions::showWrittenLast,
     true,
     200,
     120,
     {{200, 120, {{"showWrittenLastBox", false, 320, 0}}},
      {320, 0, {{"showWrittenLastBox", true, 220, 100}}}}},
};

TEST_F(FormatCommand, ColumnWidths) {
    for (const ColumnCase& c : kColumnCases) {
        SCOPED_TRACE(c.name);
        flags().*c.flag = c.flagOn;
        // The running expectation for all seven columns. Each check compares the whole vector, so
        // a change to an unrelated column, which should still be 100, fails too.
        std::vector<int> widths(7, 100);
        widths[0] = c.path;
        widths[static_cast<int>(c.column)] = c.width;
        setColumnWidths(widths);

        // Follows the box through the steps and openings, to be compared with the flag once the
        // window has closed.
        bool ticked = c.flagOn;
        for (const Opening& opening : c.openings) {
            // Updates just the path and the tested column before comparing, so the other five keep
            // their starting widths.
            auto expect = [&](int path, int width, const char* when) {
                widths[0] = path;
                widths[static_cast<int>(c.column)] = width;
                EXPECT_EQ(columnWidths(), widths) << when;
            };
            ASSERT_TRUE(runFormat([&](FormatWindow& form) {
                expect(opening.path, opening.width, "opened");
                for (const Step& step : opening.steps) {
                    if (!step.changed) {
                        window->setColumnWidth(Column::Path, step.path);
                        continue;
                    }
                    // setChecked() signals only a real change of state, so each step in the table
                    // has to flip the box for the columns to react.
                    test::part<QCheckBox>(form, step.changed)->setChecked(step.ticked);
                    expect(step.path, step.width, step.ticked ? "ticked" : "cleared");
                    ticked = step.ticked;
                }
            }));
            // Checked after runFormat() returns, when the command has had its chance to copy the
            // boxes back to the flags.
            EXPECT_EQ(flags().*c.flag, ticked);
        }
        // The next case sets a single flag and relies on the others being at their defaults.
        flags() = FormatOptions{};
    }
}

// Each column box drives its own column and no other; the other nine boxes drive
// none, and no box changes another.
TEST_F(FormatCommand, EachBoxActsOnItsOwnColumnOnly) {
    // The widths all differ, so width moved from the wrong column gives a wrong sum. Clearing
    // showAttributesBox, for instance, must give a path of 200 + 104 = 304 and leave column 4 at
    // 0.
    const std::vector<int> start = {200, 101, 102, 103, 104, 105, 106};
    setColumnWidths(start);
    // 0 means the box drives no column. The number is free for this because column 0 is the path,
    // which has no box of its own.
    const std::pair<Box, int> boxColumn[] = {
        {"includeSubDirsBox", 0},   {"showFullPathBox", 0},      {"showSystemFilesBox", 0},
        {"showHiddenFilesBox", 0},  {"showArchivedFilesBox", 0}, {"showAttributesBox", 4},
        {"showCreationTimeBox", 1}, {"showWrittenLastBox", 3},   {"showLastAccessBox", 2},
        {"showSizeKBBox", 5},       {"showSizeBytesBox", 6},     {"showSubTotalsBox", 0},
        {"showMonthNameBox", 0},    {"showDayNameBox", 0},       {"militaryTimeBox", 0},
    };
    ASSERT_TRUE(runFormat([&](FormatWindow& form) {
        for (const auto& [box, column] : boxColumn) {
            SCOPED_TRACE(test::part<QCheckBox>(form, box)->text().toStdString());
            test::part<QCheckBox>(form, box)->setChecked(false);
            std::vector<int> expected = start;
            if (column) {
                expected[0] += expected[column];
                expected[column] = 0;
            }
            EXPECT_EQ(columnWidths(), expected);
            // Compares every box with the one just cleared, so a box that also switches another is
            // caught.
            for (const auto& [other, unused] : boxColumn)
                EXPECT_EQ(test::part<QCheckBox>(form, other)->isChecked(), other != box);
            // Ticking the box again must restore the exact starting widths, which also gives the
            // next box a clean start.
            test::part<QCheckBox>(form, box)->setChecked(true);
            EXPECT_EQ(columnWidths(), start);
        }
    }));
}

// The flags reach their own boxes, and the boxes reach their own flags whichever
// way the window is closed; clearing every box is kept too.
TEST_F(FormatCommand, FlagsAndBoxesBothWaysByCloseButtonOrCloseBox) {
    const size_t n = std::size(kPairs);
    // The whole table runs once for each way of closing, since both must copy the boxes back.
    for (bool byCloseBox : {false, true}) {
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i + 1 << " close box " << byCloseBox);
            flags() = FormatOptions{};
            // One flag is off on the way in and a different one is off on the way out. In row i
            // the window opens with box i clear; the test ticks it and clears the next, so
            // afterwards flag i must be on and the next flag off. Two swapped flags or boxes would
            // show up in some row.
            flags().*kPairs[i].second = false;
            // Wraps round, so the last row, i = 14, clears box 0.
            const size_t next = (i + 1) % n;
            ASSERT_TRUE(runFormat(
                [&](FormatWindow& form) {
                    for (size_t j = 0; j < n; ++j)
                        EXPECT_EQ(test::part<QCheckBox>(form, kPairs[j].first)->isChecked(), j != i)
                            << j + 1;
                    test::part<QCheckBox>(form, kPairs[i].first)->setChecked(true);
                    test::part<QCheckBox>(form, kPairs[next].first)->setChecked(false);
                },
                byCloseBox));
            for (size_t j = 0; j < n; ++j)
                EXPECT_EQ(flags().*kPairs[j].second, j != next) << j + 1;
        }
    }

    // Every box is cleared in one opening and a second opening must show them all clear, so an
    // all-off state is not mistaken for unset options.
    flags() = FormatOptions{};
    ASSERT_TRUE(runFormat([&](FormatWindow& form) {
        for (const auto& pair : kPairs)
            test::part<QCheckBox>(form, pair.first)->setChecked(false);
    }));
    ASSERT_TRUE(runFormat([&](FormatWindow& form) {
        for (const auto& pair : kPairs)
            EXPECT_FALSE(test::part<QCheckBox>(form, pair.first)->isChecked());
    }));
    for (const auto& pair : kPairs)
        EXPECT_FALSE(flags().*pair.second);
}

// Does the icon show the two halves of the picture file (see-through where the
// bottom-left pixel's colour is)?
bool iconShowsPicture(const QIcon& icon, const std::string& file) {
    // The left half of the file is the normal picture and the right half the disabled one. A file
    // that cannot be loaded counts as no match, so a missing picture cannot pass the test.
    const QImage picture(QString::fromStdString(file));
    if (picture.isNull())
        return false;
    const int half = picture.width() / 2;
    const QRgb clear = picture.pixel(0, picture.height() - 1);
    for (auto [mode, left] : {std::pair{QIcon::Normal, 0}, std::pair{QIcon::Disabled, half}}) {
        // ARGB32 gives pixel values with plain, not premultiplied, alpha that can be compared
        // directly with those of the file.
        const QImage shown = icon.pixmap(QSize(half, picture.height()), mode)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // An icon may supply a pixmap of another size than asked for; the loops below need this
        // exact size to stay inside the image.
        if (shown.size() != QSize(half, picture.height()))
            return false;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < half; ++x) {
                const QRgb want = picture.pixel(left + x, y);
                const QRgb got = shown.pixel(x, y);
                // For the see-through colour only the alpha counts, as the colour under a
                // transparent pixel means nothing. Any other pixel must match exactly and be fully
                // opaque.
                if (want == clear ? qAlpha(got) != 0 : got != (want | 0xff000000))
                    return false;
            }
    }
    return true;
}

TEST_F(FormatCommand, ButtonShowsOpenBookWhileOpenAndShutBookAfter) {
    // Drops the temporary folder chosen in SetUp, because this test compares the button with the
    // program's own picture files.
    setFormatPictureFolder("");
    // Recorded while the window is open, since the button has another picture by the time
    // runFormat() returns.
    bool openShown = false;
    ASSERT_TRUE(runFormat([&](FormatWindow&) {
        openShown = iconShowsPicture(formatButton()->icon(), dataFile("bookopen.bmp"));
    }));
    EXPECT_TRUE(openShown);
    EXPECT_TRUE(iconShowsPicture(formatButton()->icon(), dataFile("bookshut.bmp")));
    EXPECT_TRUE(boxes.empty());
}

// With no picture files in the temporary folder the command must still do its work: the window
// opens, the cleared box reaches its flag and no message box appears. Equal cache keys show that
// the button's icon was not replaced.
TEST_F(FormatCommand, MissingPicturesKeepTheButtonsPicture) {
    const qint64 before = formatButton()->icon().cacheKey();
    qint64 during = 0;
    ASSERT_TRUE(runFormat([&](FormatWindow& form) {
        during = formatButton()->icon().cacheKey();
        test::part<QCheckBox>(form, "showSubTotalsBox")->setChecked(false);
    }));
    EXPECT_EQ(during, before);
    EXPECT_EQ(formatButton()->icon().cacheKey(), before);
    EXPECT_FALSE(flags().showSubTotals);
    EXPECT_TRUE(boxes.empty());
}

// A picture file that is there but holds no bitmap stops the command at that step
// with the error box.
TEST_F(FormatCommand, BrokenPictureStopsTheCommand) {
    // The open book is loaded before the window shows and the shut book after it closes, so the
    // broken file decides how far the command gets. With bookshut.bmp broken, the button is left
    // with the open book.
    struct Case {
        const char* broken;
        bool windowShows;
        const char* pictureAfter; // nullptr: the button's own
    };
    const Case cases[] = {{"bookopen.bmp", false, nullptr}, {"bookshut.bmp", true, "bookopen.bmp"}};
    const std::string good = test::readFile(dataFile("bookshut.bmp"));
    // Makes sure that the 40 bytes used below really are a cut-off part of the picture.
    ASSERT_GT(good.size(), 100u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        // Both files are written afresh for each case, as the case before left one of them broken.
        for (const char* name : {"bookopen.bmp", "bookshut.bmp"})
            test::writeFile(pictures / name, test::readFile(dataFile(name)));
        // A cut-off copy: it opens, but is no bitmap.
        test::writeFile(pictures / c.broken, good.substr(0, 40));
        flags() = FormatOptions{};
        // Turned off while its column is 100 wide, so that opening the window hides the column.
        // This gives the test a column change made by the opening itself, besides the one made by
        // a box.
        flags().showWrittenLast = false;
        setColumnWidths({200, 100, 100, 100, 100, 100, 100});
        const qint64 iconBefore = formatButton()->icon().cacheKey();
        boxes.clear();

        // Not asserted, because in the first case the window is expected not to show and the
        // lambda then never runs.
        const bool shown = runFormat([&](FormatWindow& form) {
            test::part<QCheckBox>(form, "includeSubDirsBox")->setChecked(false);
            test::part<QCheckBox>(form, "showCreationTimeBox")->setChecked(false);
        });

        EXPECT_EQ(shown, c.windowShows);
        // Has to stop the test on a mismatch, as the lines below read boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(pictures / c.broken)))
            << boxes[0].text.toStdString();
        // The flags stay as they were: never copied back.
        EXPECT_TRUE(flags().includeSubDirs);
        // In the second case its box was cleared in the window, yet the flag is still on because
        // the command stopped before copying.
        EXPECT_TRUE(flags().showCreationTime);
        EXPECT_FALSE(flags().showWrittenLast);
        // Column changes already made stay made.
        EXPECT_EQ(window->columnWidth(Column::Created), shown ? 0 : 100);
        // No box touched this column: it is 0 only if the window opened and applied the flag that
        // was off.
        EXPECT_EQ(window->columnWidth(Column::Written), shown ? 0 : 100);
        if (c.pictureAfter)
            EXPECT_TRUE(iconShowsPicture(formatButton()->icon(), pictures / c.pictureAfter));
        else
            EXPECT_EQ(formatButton()->icon().cacheKey(), iconBefore);
    }
}

} // namespace
} // namespace pellex
