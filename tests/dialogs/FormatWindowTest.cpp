#include "dialogs/FormatWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pellex {
namespace {

struct BoxRow {
    QCheckBox* FormatWindow::*Box;
    const char* Caption;
    QGroupBox* FormatWindow::*Group;
};

const BoxRow kBoxes[] = {
    {&FormatWindow::cbIncSubDirs, "Include Sub-Directories", &FormatWindow::GroupBox1},
    {&FormatWindow::cbShowFullPath, "Full Path Name", &FormatWindow::GroupBox1},
    {&FormatWindow::cbShowSystem, "Show System Files", &FormatWindow::GroupBox1},
    {&FormatWindow::cbShowHidden, "Show Hidden Files", &FormatWindow::GroupBox1},
    {&FormatWindow::cbShowArchived, "Show Archived Files", &FormatWindow::GroupBox1},
    {&FormatWindow::cbFileType, "Show File Type", &FormatWindow::GroupBox1},
    {&FormatWindow::cbFileCreate, "File Creation Time", &FormatWindow::GroupBox2},
    {&FormatWindow::cbWrittenLast, "Written Last", &FormatWindow::GroupBox2},
    {&FormatWindow::cbLastAccess, "Last Access", &FormatWindow::GroupBox2},
    {&FormatWindow::cbFileSizeKB, "File Size KB/MB", &FormatWindow::GroupBox3},
    {&FormatWindow::cbFileSizeB, "File Size Bytes", &FormatWindow::GroupBox3},
    {&FormatWindow::cbSubTotals, "Sub Totals", &FormatWindow::GroupBox3},
    {&FormatWindow::cbMonthName, "Show Month Name ex. 2 Feb 99", &FormatWindow::GroupBox4},
    {&FormatWindow::cbDayName, "Show Day Name", &FormatWindow::GroupBox4},
    {&FormatWindow::cbMilitaryTime, "Show Military Time", &FormatWindow::GroupBox4},
};

TEST(FormatWindow, BuiltWithEveryBoxTickedInItsGroup) {
    FormatWindow form;
    EXPECT_EQ(form.windowTitle(), "Trelm Format");
    EXPECT_EQ(form.GroupBox1->title(), "File Options");
    EXPECT_EQ(form.GroupBox2->title(), "File Times");
    EXPECT_EQ(form.GroupBox3->title(), "File Sizes");
    EXPECT_EQ(form.GroupBox4->title(), "File Formatting");
    EXPECT_EQ(form.Label1->text(), "Choose the format that best suits your needs.");
    EXPECT_EQ(form.Label3->text(), "This is for the output");
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_TRUE(form.Label3->font().bold());
    EXPECT_EQ(form.Label3->parentWidget(), form.GroupBox4);

    for (const BoxRow& row : kBoxes) {
        SCOPED_TRACE(row.Caption);
        QCheckBox* box = form.*row.Box;
        EXPECT_EQ(box->text(), row.Caption);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->parentWidget(), form.*row.Group);
    }
    // One way out, which applies whatever the boxes show.
    const auto buttons = form.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), "&Close");
}

// Every control keeps clear of the others and shows its whole text, whatever the
// desktop's font.
TEST(FormatWindow, NothingClippedOrOverlapping) {
    const QFont original = QApplication::font();
    const QFont fonts[] = {original, QFont("DejaVu Sans", 11), QFont("DejaVu Sans", 14),
                           QFont("DejaVu Sans", 9, QFont::Bold)};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        QApplication::setFont(font);
        FormatWindow form;
        form.show();

        QList<QWidget*> panelParts = {form.Label1, form.GroupBox1, form.GroupBox2, form.GroupBox3,
                                      form.GroupBox4};
        EXPECT_GE(form.Label1->height(), form.Label1->heightForWidth(form.Label1->width()));
        for (QGroupBox* group : {form.GroupBox1, form.GroupBox2, form.GroupBox3, form.GroupBox4}) {
            QList<QWidget*> parts;
            for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                parts.push_back(child);
            const int titleBottom = group->fontMetrics().height();
            for (QWidget* part : parts) {
                SCOPED_TRACE(part->property("text").toString().toStdString());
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
        for (QWidget* part : panelParts) {
            EXPECT_TRUE(form.Panel1->rect().contains(part->geometry()));
            for (QWidget* other : panelParts) {
                if (other != part) {
                    EXPECT_FALSE(part->geometry().intersects(other->geometry()));
                }
            }
        }
        EXPECT_TRUE(form.rect().contains(form.Panel1->geometry()));
        EXPECT_TRUE(form.rect().contains(form.btClose->geometry()));
        EXPECT_FALSE(form.Panel1->geometry().intersects(form.btClose->geometry()));
        EXPECT_GE(form.btClose->width(), form.btClose->sizeHint().width());
    }
    QApplication::setFont(original);
}

} // namespace
} // namespace pellex
