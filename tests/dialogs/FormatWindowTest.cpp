// SPDX-License-Identifier: MIT
#include "dialogs/FormatWindow.h"
#include "controls/UiDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pellex {
namespace {

using test::part;

// Checks the format window against one table that ties each check box to its caption, group,
// option and, for some, a list column. The tests walk that table to compare the initial state, to
// send options in and read them back, and to record the column signals this causes. The folder
// totals box starts clear, unlike the boxes in the table, and is tested on its own. A last test
// measures the layout under several application fonts.
struct BoxRow {
    const char* name;
    const char* caption;
    const char* group;
    // A pointer to member lets one loop switch and compare a different option in each row.
    bool FormatOptions::*option;
    // Empty for a box that has no column; changing such a box must send no signal.
    std::optional<Column> column;
};

// The folder totals box is deliberately not a row here: the loops over this table expect a box to
// be ticked at the start and its option to be on by default.
const BoxRow kBoxes[] = {
    {"includeSubDirsBox",
     "Include Sub-Directories",
     "fileOptionsGroup",
     &FormatOptions::includeSubDirs,
     {}},
    {"showFullPathBox", "Full Path Name", "fileOptionsGroup", &FormatOptions::showFullPath, {}},
    {"showSystemFilesBox",
     "Show System Files",
     "fileOptionsGroup",
     &FormatOptions::showSystemFiles,
     {}},
    {"showHiddenFilesBox",
     "Show Hidden Files",
     "fileOptionsGroup",
     &FormatOptions::showHiddenFiles,
     {}},
    {"showArchivedFilesBox",
     "Show Archived Files",
     "fileOptionsGroup",
     &FormatOptions::showArchivedFiles,
     {}},
    {"showAttributesBox", "Show File Type", "fileOptionsGroup", &FormatOptions::showAttributes,
     Column::Attribute},
    {"showCreationTimeBox", "File Creation Time", "fileTimesGroup",
     &FormatOptions::showCreationTime, Column::Created},
    {"showWrittenLastBox", "Written Last", "fileTimesGroup", &FormatOptions::showWrittenLast,
     Column::Written},
    {"showLastAccessBox", "Last Access", "fileTimesGroup", &FormatOptions::showLastAccess,
     Column::Access},
    {"showSizeKBBox", "File Size KB/MB", "fileSizesGroup", &FormatOptions::showSizeKB,
     Column::SizeKB},
    {"showSizeBytesBox", "File Size Bytes", "fileSizesGroup", &FormatOptions::showSizeBytes,
     Column::SizeByte},
    {"showSubTotalsBox", "Sub Totals", "fileSizesGroup", &FormatOptions::showSubTotals, {}},
    {"showMonthNameBox",
     "Show Month Name ex. 2 Feb 99",
     "fileFormattingGroup",
     &FormatOptions::showMonthName,
     {}},
    {"showDayNameBox", "Show Day Name", "fileFormattingGroup", &FormatOptions::showDayName, {}},
    {"militaryTimeBox",
     "Show Military Time",
     "fileFormattingGroup",
     &FormatOptions::militaryTime,
     {}},
};

const std::pair<const char*, const char*> kGroups[] = {{"fileOptionsGroup", "File Options"},
                                                       {"fileTimesGroup", "File Times"},
                                                       {"fileSizesGroup", "File Sizes"},
                                                       {"fileFormattingGroup", "File Formatting"}};

// Compares only the flags listed in kFormatFlags. folderTotals is not among them, as the folder
// totals test shows by finding such options equal to the defaults, so that option needs a check of
// its own.
bool SameOptions(const FormatOptions& a, const FormatOptions& b) {
    for (const FormatFlagInfo& flag : kFormatFlags)
        if (a.*flag.flag != b.*flag.flag)
            return false;
    return true;
}

TEST(FormatWindow, BuiltWithEveryBoxTickedInItsGroup) {
    FormatWindow form;
    EXPECT_EQ(form.windowTitle(), "Trelm Format");
    for (const auto& [name, title] : kGroups)
        EXPECT_EQ(part<QGroupBox>(form, name)->title(), title);
    auto* heading = part<QLabel>(form, "heading");
    auto* note = part<QLabel>(form, "outputNote");
    EXPECT_EQ(heading->text(), "Choose the format that best suits your needs.");
    EXPECT_EQ(note->text(), "This is for the output");
    EXPECT_TRUE(heading->font().bold());
    EXPECT_TRUE(note->font().bold());
    EXPECT_EQ(note->parentWidget(), part<QGroupBox>(form, "fileFormattingGroup"));

    // Every box shows its caption and has a mnemonic of its own (Alt+letter).
    std::set<QChar> mnemonics = {QChar('c')}; // &Close
    for (const BoxRow& row : kBoxes) {
        SCOPED_TRACE(row.caption);
        auto* box = part<QCheckBox>(form, row.name);
        // The mnemonic marker is taken out before comparing, so the table can hold the caption as
        // the user sees it.
        EXPECT_EQ(QString(box->text()).remove('&'), row.caption);
        const qsizetype amp = box->text().indexOf('&');
        ASSERT_GE(amp, 0);
        // insert() reports false when the letter is already in the set, so two boxes sharing a
        // letter fail here, as does a box using the "c" of the Close button. Lower case is used
        // because Alt+S and Alt+s are the same shortcut.
        EXPECT_TRUE(mnemonics.insert(box->text()[amp + 1].toLower()).second);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->parentWidget(), part<QGroupBox>(form, row.group));
    }
    // Default options have every listed flag on, which matches the ticked boxes.
    EXPECT_TRUE(SameOptions(form.options(), FormatOptions{}));
    // One way out, which applies whatever the boxes show.
    const auto buttons = form.findChildren<QPushButton*>();
    // Fatal, because front() on an empty list would be invalid.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), "&Close");
}

// Each option reaches its own box and comes back from it; a column box that
// changes tells its column, whether code or the user changed it, and a box that
// keeps its state tells nothing.
TEST(FormatWindow, OptionsInAndOutAndColumnSignals) {
    FormatWindow form;
    std::vector<std::pair<Column, bool>> signalled;
    // The signals are recorded in the order they arrive, and the comparisons below depend on that
    // order.
    QObject::connect(&form, &FormatWindow::columnShown, &form,
                     [&](Column c, bool shown) { signalled.emplace_back(c, shown); });
    for (const BoxRow& row : kBoxes) {
        SCOPED_TRACE(row.caption);
        FormatOptions options;
        options.*row.option = false;
        form.setOptions(options);
        // Rows are told apart by address: only the box of the current row may be clear, so an
        // option wired to the wrong box shows up twice, once at each box.
        for (const BoxRow& other : kBoxes)
            EXPECT_EQ(part<QCheckBox>(form, other.name)->isChecked(), &other != &row)
                << other.caption;
        EXPECT_TRUE(SameOptions(form.options(), options));
        // The same options again change nothing and must stay silent; a repeated signal would
        // appear as an extra entry. Going back to the defaults then ticks the box once more.
        form.setOptions(options);
        form.setOptions(FormatOptions{});
        std::vector<std::pair<Column, bool>> expected;
        // A row with a column expects exactly two signals, off and then on. A row without one
        // expects an empty list.
        if (row.column)
            expected = {{*row.column, false}, {*row.column, true}};
        EXPECT_EQ(signalled, expected);
        signalled.clear();
    }

    // Several columns at once go in column order, whatever the order on screen.
    FormatOptions few;
    few.showSizeBytes = few.showAttributes = few.showCreationTime = false;
    form.setOptions(few);
    // Created comes before Attribute here, although the table has the Attribute box first. The
    // order of the assignments above plays no part either.
    const std::vector<std::pair<Column, bool>> inColumnOrder = {
        {Column::Created, false}, {Column::Attribute, false}, {Column::SizeByte, false}};
    EXPECT_EQ(signalled, inColumnOrder);
    signalled.clear();
    // setOptions left this box clear, so one click ticks it and must send a single signal with
    // true.
    part<QCheckBox>(form, "showSizeBytesBox")->click();
    EXPECT_EQ(signalled, (std::vector<std::pair<Column, bool>>{{Column::SizeByte, true}}));
    EXPECT_TRUE(form.options().showSizeBytes);
}

// The folder totals box beside the fifteen: in the sizes group, a mnemonic no
// other box has, off until chosen, and its option in and out on its own.
TEST(FormatWindow, FolderTotalsBoxStartsClearAndCarriesItsOption) {
    FormatWindow form;
    auto* box = part<QCheckBox>(form, "folderTotalsBox");
    EXPECT_EQ(box->text(), "Fold&er Totals");
    EXPECT_EQ(box->parentWidget(), part<QGroupBox>(form, "fileSizesGroup"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(form.options().folderTotals);
    for (const QCheckBox* other : form.findChildren<QCheckBox*>()) {
        if (other == box)
            continue;
        const qsizetype amp = other->text().indexOf('&');
        // "e" is the letter marked in "Fold&er", so no other box may claim it in either case.
        EXPECT_NE(other->text()[amp + 1].toLower(), QChar('e')) << other->text().toStdString();
    }
    FormatOptions options;
    options.folderTotals = true;
    form.setOptions(options);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form.options().folderTotals);
    // Shows that turning on folder totals leaves the other flags at their defaults.
    EXPECT_TRUE(SameOptions(form.options(), FormatOptions{}));
    // The box was ticked through setOptions, so this click clears it and the option must follow.
    box->click();
    EXPECT_FALSE(form.options().folderTotals);
}

// Every control keeps clear of the others and shows its whole text, whatever the
// desktop's font, and the window is never smaller than designed.
TEST(FormatWindow, NothingClippedOrOverlapping) {
    const QFont original = QApplication::font();
    const QFont fonts[] = {original, QFont("DejaVu Sans", 11), QFont("DejaVu Sans", 14),
                           QFont("DejaVu Sans", 9, QFont::Bold)};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        // The font is set before the window is built, so that its construction already works with
        // the font under test.
        QApplication::setFont(font);
        FormatWindow form;
        form.show();
        QApplication::processEvents();
        // 297 by 463 is the designed size. It must hold for the minimum as well as for the size
        // shown, or the user could shrink the window below it.
        EXPECT_GE(form.width(), 297);
        EXPECT_GE(form.height(), 463);
        EXPECT_GE(form.minimumWidth(), 297);
        EXPECT_GE(form.minimumHeight(), 463);

        auto* panel = part<QFrame>(form, "panel");
        auto* heading = part<QLabel>(form, "heading");
        auto* close = part<QPushButton>(form, "closeButton");
        QList<QWidget*> panelParts = {heading};
        EXPECT_GE(heading->width(), heading->sizeHint().width());
        EXPECT_GE(heading->height(), heading->sizeHint().height());
        for (const auto& [name, title] : kGroups) {
            auto* group = part<QGroupBox>(form, name);
            panelParts.push_back(group);
            EXPECT_GE(group->width(), group->minimumSizeHint().width()) << title;
            // Only direct children are taken, because their geometry is in the group's own
            // coordinates and a nested widget would always overlap its parent.
            const QList<QWidget*> parts = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // The height of one line in the group's font stands for the title strip; nothing in
            // the group may start above it.
            const int titleBottom = group->fontMetrics().height();
            // Inside this loop `part` is the widget and hides the lookup helper of the same name,
            // so no child can be looked up by name here.
            for (QWidget* part : parts) {
                SCOPED_TRACE(part->property("text").toString().toStdString());
                // The size hint is the room the widget asks for its whole text, so a smaller
                // widget would be clipped.
                EXPECT_GE(part->width(), part->sizeHint().width());
                EXPECT_GE(part->height(), part->sizeHint().height());
                EXPECT_TRUE(group->rect().contains(part->geometry()));
                EXPECT_GE(part->y(), titleBottom);
                for (QWidget* other : parts) {
                    if (other != part) {
                        EXPECT_FALSE(part->geometry().intersects(other->geometry()))
                            << other->property("text").toString().toStdString();
                    }
                }
            }
        }
        // The same test one level up: the heading and the groups must lie inside the panel without
        // touching each other's area.
        for (QWidget* part : panelParts) {
            EXPECT_TRUE(panel->rect().contains(part->geometry()));
            for (QWidget* other : panelParts) {
                if (other != part) {
                    EXPECT_FALSE(part->geometry().intersects(other->geometry()));
                }
            }
        }
        EXPECT_TRUE(form.rect().contains(panel->geometry()));
        EXPECT_TRUE(form.rect().contains(close->geometry()));
        EXPECT_FALSE(panel->geometry().intersects(close->geometry()));
        EXPECT_GE(close->width(), close->sizeHint().width());
    }
    // The application font is shared by all tests in the process. The loop above uses only
    // non-fatal checks, so a failed one still gets here and the font is put back.
    QApplication::setFont(original);
}

} // namespace
} // namespace pellex
