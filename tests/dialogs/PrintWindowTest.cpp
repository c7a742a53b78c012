// SPDX-License-Identifier: MIT
// The print window: its choices, the spacing arrows, the page count it shows,
// its help and its layout at several fonts.
#include "PrintWindowDriver.h"
#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pellex;

using namespace pellex::test;

// Drives a print window through its named child widgets and checks that the boxes, the page count
// and printSettings() change together. A fixture builds the window over a number of rows, then
// clicks and index changes act on it and the texts and settings they leave behind are compared. A
// modal window blocks whoever opens it, so the tests that open one first hand whenModal a callback
// that reads and closes it. The last test changes the application's font, which is global, and
// puts it back at the end.
TEST(PrintWindow, FreshWindowAndChoiceLists) {
    WindowFixture f(100, "/srv/Program Files/Accessories/");
    PrintWindow& w = *f.window;
    EXPECT_EQ(w.windowTitle(), "Trelm Print");
    EXPECT_EQ(f.get<QLineEdit>("headerEdit")->text(), "(none)");
    EXPECT_EQ(f.get<QLineEdit>("footerEdit")->text(), "(none)");
    EXPECT_EQ(f.get<QLineEdit>("spacingEdit")->text(), "Default");
    EXPECT_TRUE(f.get<QCheckBox>("useDefaultsBox")->isChecked());
    EXPECT_TRUE(f.get<QRadioButton>("landscapeButton")->isChecked());
    // 100 rows at 48 a page fill two pages and leave 4 rows for a third.
    EXPECT_EQ(f.pageAmount(), "3"); // 48 rows a page
    for (const char* name : {"headerCombo", "footerCombo"}) {
        QComboBox* list = f.get<QComboBox>(name);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "(none)");
        EXPECT_EQ(list->itemText(1), "Contents of /srv/Program Files/Accessories/");
        EXPECT_EQ(list->itemText(2), "Page 1");
        EXPECT_EQ(list->itemText(3), "Page 1 of ?");
    }

    // An empty search has no pages to count, so the amount is blank, not 0. The list still fills
    // its text box, but the setting stays at 0, where the same choice gives 2 in a window with
    // rows.
    Search none;
    PrintWindow empty(nullptr, none, "/");
    EXPECT_EQ(part<QLabel>(empty, "pageAmount")->text(), "");
    part<QComboBox>(empty, "headerCombo")->setCurrentIndex(2);
    EXPECT_EQ(part<QLineEdit>(empty, "headerEdit")->text(), "Page 1");
    EXPECT_EQ(empty.printSettings().headerChoice, 0);
}

TEST(PrintWindow, PageAmountFollowsOrientationHeaderAndFooter) {
    WindowFixture f(100);
    PrintWindow& w = *f.window;
    // Three lines of a page hold no rows: 64 lines leave 61, so 100 rows take 2 pages, while 51
    // leave 48 and take 3.
    f.get<QRadioButton>("portraitButton")->click(); // 64 lines, 61 rows
    EXPECT_EQ(w.printSettings().metrics.linesPerPage, 64);
    EXPECT_EQ(f.pageAmount(), "2");
    EXPECT_EQ(w.printer().pageLayout().orientation(), QPageLayout::Portrait);
    f.get<QRadioButton>("landscapeButton")->click();
    EXPECT_EQ(w.printSettings().metrics.linesPerPage, 51);
    EXPECT_EQ(f.pageAmount(), "3");

    // 45 rows a page with a header: 100 rows take 3 pages; 91 rows would take 3 too,
    // so check with a count that changes.
    WindowFixture g(96);
    PrintWindow& v = *g.window;
    // 96 is exactly 2 times 48, so both pages are full and losing even one row a page needs a
    // third. A header leaves 45 rows and a footer 47.
    EXPECT_EQ(g.pageAmount(), "2");
    auto* header = g.get<QComboBox>("headerCombo");
    auto* footer = g.get<QComboBox>("footerCombo");
    header->setCurrentIndex(2);
    EXPECT_EQ(v.printSettings().headerChoice, 2);
    EXPECT_EQ(g.pageAmount(), "3");
    header->setCurrentIndex(0);
    EXPECT_EQ(v.printSettings().headerChoice, 0);
    EXPECT_EQ(g.pageAmount(), "2");
    footer->setCurrentIndex(3);
    // Setting the index from code does not emit activated, which Qt sends when a user picks an
    // item, so it is sent by hand.
    emit footer->activated(3);
    EXPECT_EQ(v.printSettings().footerChoice, 3);
    EXPECT_EQ(g.get<QLineEdit>("footerEdit")->text(), "Page 1 of ?");
    EXPECT_EQ(g.pageAmount(), "3"); // 47 rows a page
}

TEST(PrintWindow, SpacingArrowsAndDefaults) {
    WindowFixture f(10);
    PrintWindow& w = *f.window;
    auto* spacing = f.get<QLineEdit>("spacingEdit");
    auto* defaults = f.get<QCheckBox>("useDefaultsBox");
    auto* up = f.get<QToolButton>("spacingUpButton");
    // Taken before the first arrow, as the reference the default spacing must return to exactly.
    const ColumnSlots designed = w.printSettings().slotX;
    up->click();
    EXPECT_EQ(spacing->text(), "0.10");
    EXPECT_FALSE(defaults->isChecked());
    EXPECT_GT(w.printSettings().slotX[1], designed[1]);
    for (int i = 0; i < 6; ++i)
        up->click();
    EXPECT_EQ(spacing->text(), "0.70");
    // The first arrow unticked the box, so this click ticks it and drops the 0.70. The next click
    // unticks it and starts from 0.0, which must place the columns just as the default does.
    defaults->click();
    EXPECT_EQ(spacing->text(), "Default");
    EXPECT_EQ(w.printSettings().slotX, designed);
    defaults->click();
    EXPECT_EQ(spacing->text(), "0.0");
    EXPECT_EQ(w.printSettings().slotX, designed);

    // A new window starts from the default, so one step down goes below zero. Its slots are
    // compared with those of the first window.
    WindowFixture g(10);
    g.get<QToolButton>("spacingDownButton")->click();
    EXPECT_EQ(g.get<QLineEdit>("spacingEdit")->text(), "-0.10");
    EXPECT_LT(g.window->printSettings().slotX[1], designed[1]);
}

TEST(PrintWindow, HelpShowsThePrintHelp) {
    WindowFixture f(1);
    bool seen = false;
    // Set up before the click, which returns only once the help window has closed. If no text is
    // found, seen stays false.
    whenModal([&seen](QWidget* d) {
        auto* help = qobject_cast<HelpWindow*>(d);
        ASSERT_NE(help, nullptr);
        auto* text = help->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        seen = !text->toPlainText().isEmpty();
        help->close();
    });
    f.get<QPushButton>("helpButton")->click();
    EXPECT_TRUE(seen);
}

TEST(PrintWindow, MainWindowOpensIt) {
    test::TempSettings settings;
    MainWindow main;
    main.setSearchPath("/home/me/");
    std::string item;
    // The item is copied out while the window is open, as the callback's Cancel click ends it.
    whenModal([&item](QWidget* d) {
        auto* print = qobject_cast<PrintWindow*>(d);
        ASSERT_NE(print, nullptr);
        item = part<QComboBox>(*print, "headerCombo")->itemText(1).toStdString();
        part<QPushButton>(*print, "cancelButton")->click();
    });
    main.print();
    EXPECT_EQ(item, "Contents of /home/me/");
}

// Every caption shows whole and the window keeps its designed size at least,
// whatever the desktop's font.
TEST(PrintWindow, NoCaptionClippedAtAnyFont) {
    const QFont original = QApplication::font();
    const QFont fonts[] = {original, QFont("DejaVu Sans", 11), QFont("DejaVu Sans", 14),
                           QFont("DejaVu Sans", 9, QFont::Bold)};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        // Set before the fixture is built, so the window is laid out with this font from the
        // start.
        QApplication::setFont(font);
        WindowFixture f(100, "/srv/a rather long folder name/");
        PrintWindow& w = *f.window;
        w.show();
        QApplication::processEvents();
        EXPECT_GE(w.width(), 509);
        EXPECT_GE(w.height(), 314);
        const QRect inside = w.rect();
        for (QWidget* child : w.findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            // A group box keeps its caption in title, not in a text property. A widget with
            // neither gives an empty string.
            const QString text =
                child->property("text").toString() + (qobject_cast<QGroupBox*>(child)
                                                          ? qobject_cast<QGroupBox*>(child)->title()
                                                          : QString());
            SCOPED_TRACE(child->objectName().toStdString() + " " + text.toStdString());
            // A child's position counts from its own parent, which need not be the window, so it
            // is mapped before the comparison.
            const QRect inWindow(child->mapTo(&w, QPoint(0, 0)), child->size());
            EXPECT_TRUE(inside.contains(inWindow));
            if ((qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)) &&
                !text.isEmpty()) {
                EXPECT_GE(child->width(), child->sizeHint().width());
                EXPECT_GE(child->height(), child->sizeHint().height());
            }
            if (qobject_cast<QGroupBox*>(child)) {
                EXPECT_GE(child->width(), child->minimumSizeHint().width());
                EXPECT_GE(child->height(), child->minimumSizeHint().height());
            }
        }
        // The spacing box shows its widest texts whole, inside its frame and margins.
        auto* spacing = f.get<QLineEdit>("spacingEdit");
        QStyleOptionFrame frame;
        // initFrom copies the widget's rectangle and state but not the frame width, which would
        // stay 0 and make the room look wider than it is.
        frame.initFrom(spacing);
        frame.lineWidth = spacing->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int room =
            spacing->style()->subElementRect(QStyle::SE_LineEditContents, &frame, spacing).width() -
            4;
        for (const char* text : {"Default", "-1.50"})
            EXPECT_GE(room, spacing->fontMetrics().horizontalAdvance(text)) << text;
        // The two columns of boxes keep clear of each other.
        const auto* orientation = f.get<QGroupBox>("orientationBox");
        const auto* header = f.get<QGroupBox>("headerBox");
        const auto* footer = f.get<QGroupBox>("footerBox");
        EXPECT_FALSE(orientation->geometry().intersects(header->geometry()));
        EXPECT_FALSE(header->geometry().intersects(footer->geometry()));
    }
    // The font belongs to the whole process, so later tests would otherwise inherit the last one
    // tried.
    QApplication::setFont(original);
}
