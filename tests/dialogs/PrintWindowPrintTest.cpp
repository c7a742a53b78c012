// SPDX-License-Identifier: MIT
// The print window's Print and Preview buttons: the dialog, the run, what it
// prints and how it fails.
#include "PrintWindowDriver.h"
#include "dialogs/MessagePump.h"
#include "dialogs/PreviewPages.h"
#include "dialogs/PrintPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QValidator>

using namespace pellex;
using namespace pellex::test;

// Runs the window in its own exec loop, as a user would. The queued press opens the print dialog,
// accepting that starts the run, and input sent during the run must change nothing. The PDF is
// read once exec has returned; 100 rows at 48 a page make 3 pages.
TEST(PrintWindow, PrintThroughTheDialogMatchesThePageAmount) {
    WindowFixture f(100);
    PrintWindow& w = *f.window;
    auto* print = f.get<QPushButton>("printButton");
    auto* landscape = f.get<QRadioButton>("landscapeButton");
    f.get<QComboBox>("headerCombo")->setCurrentIndex(3);
    auto* footer = f.get<QComboBox>("footerCombo");
    footer->setCurrentIndex(2);
    emit footer->activated(2);
    bool disturbed = false;
    pressInModal(print, [&](QWidget* d) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(d), nullptr);
        static_cast<QDialog*>(d)->accept();
        // Arrives through the run's progress pump: the close box and the tabs.
        QTimer::singleShot(0, &w, [&] {
            // A disabled Print button proves that this code runs during the print and not after
            // it.
            disturbed = !print->isEnabled();
            w.close();
            f.get<QRadioButton>("portraitButton")->click();
            // Both attempts must have failed: the window is still open and landscape is still
            // chosen.
            disturbed = disturbed && w.isVisible() && landscape->isChecked();
        });
    });
    MessageRecorder boxes;
    MessagePump::reset();
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(disturbed); // input arrived mid-run and changed nothing
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.get<QStatusBar>("statusBar")->currentMessage(), "Rendered: 99.00%");

    const auto pages = test::readPdfPages(f.pdf());
    ASSERT_EQ(std::to_string(pages.size()), f.pageAmount());
    // Item 3 of the header box gives the page with the total, item 2 of the footer box the page
    // alone. They are the first and last lines of the last page.
    EXPECT_EQ(pages.back().front(), "Page 3 of 3");
    EXPECT_EQ(pages.back().back(), "Page 3");
}

// The three cases share one recorder, so their order matters: no box after the first, exactly one
// after the second, and the third looks at the newest.
TEST(PrintWindow, CancelledDialogNothingToPrintAndFailure) {
    MessageRecorder boxes;
    {
        WindowFixture f(5);
        pressInModal(f.get<QPushButton>("printButton"), [](QWidget* d) {
            ASSERT_NE(qobject_cast<QPrintDialog*>(d), nullptr);
            static_cast<QDialog*>(d)->reject();
        });
        // Rejecting the print dialog closes the print window too, and with Accepted, as after a
        // finished print.
        EXPECT_EQ(f.window->exec(), QDialog::Accepted);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(f.pdf())));
    }
    EXPECT_TRUE(boxes.boxes.empty());

    Search none;
    PrintWindow empty(nullptr, none, "/");
    // The dialog comes up even without rows and needs an answer, or the click below would not
    // return.
    whenModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    part<QPushButton>(empty, "printButton")->click();
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Print???: There is nothing to print"}));

    // The folder "missing" is never made inside the temporary one, so the PDF cannot be created
    // there.
    WindowFixture f(5, "/data/", "missing/out.pdf");
    DialogAnswer answer([](QPrinter&, QWidget*) { return true; });
    auto* print = f.get<QPushButton>("printButton");
    print->click();
    EXPECT_EQ(boxes.boxes.back(), "Failure: Could not print: No such file or directory");
    // After a failure the wait cursor is gone and Print is enabled, so the user can try again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(print->isEnabled());
}

TEST(PrintWindow, PreviewShowsThePagesPrintWouldPrint) {
    MessageRecorder boxes;
    for (const char* orientation : {"landscapeButton", "portraitButton"}) {
        SCOPED_TRACE(orientation);
        WindowFixture f(100); // 3 pages in landscape, 2 in portrait
        f.get<QRadioButton>(orientation)->click();
        int shown = -1;
        std::string countText;
        whenModal([&](QWidget* d) {
            auto* preview = qobject_cast<PrintPreview*>(d);
            ASSERT_NE(preview, nullptr);
            auto* pages = preview->findChild<PreviewPages*>();
            ASSERT_NE(pages, nullptr);
            // Read as soon as the preview is up, so these 100 rows must already be paged by then.
            // The preview's cancel test gets an unfinished count only by cutting the slices to 10
            // rows.
            shown = pages->pageCount();
            countText = part<QLabel>(*preview, "pageCount")->text().toStdString();
            preview->reject();
        });
        f.get<QPushButton>("previewButton")->click();
        EXPECT_EQ(std::to_string(shown), f.pageAmount());
        EXPECT_EQ(countText, "of " + f.pageAmount());
        // The first letter tells the two button names apart: 100 rows need 3 pages of 48 in
        // landscape and 2 of 61 in portrait.
        EXPECT_EQ(shown, orientation[0] == 'l' ? 3 : 2);
        // The preview draws on screen only: no PDF was written.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(f.pdf())));
        EXPECT_TRUE(f.get<QRadioButton>(orientation)->isChecked());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PrintWindow, CancelStopsAPrintBetweenPages) {
    // Cancel and Esc stop the run before its next page; a file of that name
    // from before stays as it was, and no part of the new one is left.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        WindowFixture f(300); // 7 pages
        {
            // Stands for an earlier print. The block closes the file, so "old" is on disk before
            // the run starts.
            QFile old(QString::fromStdString(f.pdf()));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        PrintWindow& w = *f.window;
        auto* cancel = f.get<QPushButton>("cancelButton");
        bool enabled = false;
        std::string status;
        pressInModal(f.get<QPushButton>("printButton"), [&](QWidget* d) {
            static_cast<QDialog*>(d)->accept();
            // Queued after the dialog is accepted, this arrives while the pages are being printed.
            // Button state and status are noted before the cancel, which ends the run.
            QTimer::singleShot(0, &w, [&] {
                enabled = cancel->isEnabled();
                status = f.get<QStatusBar>("statusBar")->currentMessage().toStdString();
                if (escape)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    cancel->click();
            });
        });
        MessageRecorder boxes;
        MessagePump::reset();
        EXPECT_EQ(w.exec(), QDialog::Accepted);
        EXPECT_TRUE(enabled);
        // rfind from position 0 finds the text only at the very start, so this checks that the
        // status begins with it.
        EXPECT_EQ(status.rfind("Rendered: ", 0), 0u) << status;
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QFile file(QString::fromStdString(f.pdf()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old");
        // A temporary file left beside the PDF would appear here as a second name.
        EXPECT_EQ(QDir(QString::fromStdString(f.dir.path())).entryList(QDir::Files),
                  QStringList{"out.pdf"});
    }
}

TEST(PrintWindow, TheDialogsOrientationIsWhatPrints) {
    WindowFixture f(100); // opens in landscape: 3 pages; portrait gives 2
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    DialogAnswer answer([&offered](QPrinter& printer, QWidget*) {
        // Noted before the change on the next line, so it holds what the window had set on the
        // printer.
        offered = printer.pageLayout().orientation();
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    auto* footer = f.get<QComboBox>("footerCombo");
    footer->setCurrentIndex(3);
    emit footer->activated(3);
    MessageRecorder boxes;
    f.get<QPushButton>("printButton")->click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(offered, QPageLayout::Landscape); // the window's choice, as the dialog opened

    const auto words = readPdfWords(f.pdf());
    // The 100 rows are laid out again for the orientation the dialog returned: 2 portrait pages
    // instead of 3 in landscape.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_LT(words[0].width, words[0].height);
    expectLegible(words);
    const auto pages = readPdfPages(f.pdf());
    // The total in the footer shows that the pages were counted again before printing, not only
    // turned.
    EXPECT_EQ(pages.back().back(), "Page 2 of 2");
    EXPECT_EQ(f.pageAmount(), "2");
    EXPECT_TRUE(f.get<QRadioButton>("portraitButton")->isChecked());
}

TEST(PrintWindow, HeaderAndFooterBoxesShowTheWholeItem) {
    const std::string path = "/srv/a folder with a name longer than thirty characters/";
    WindowFixture f(10, path);
    auto* header = f.get<QComboBox>("headerCombo");
    header->setCurrentIndex(1);
    // The header box fills its field on the index change alone, while the footer box below is also
    // sent activated. Either way the item may be longer than the 30 characters allowed for typing.
    EXPECT_EQ(f.get<QLineEdit>("headerEdit")->text().toStdString(), "Contents of " + path);
    auto* footer = f.get<QComboBox>("footerCombo");
    footer->setCurrentIndex(1);
    emit footer->activated(1);
    EXPECT_EQ(f.get<QLineEdit>("footerEdit")->text().toStdString(), "Contents of " + path);
    // Typing still stops at 30 characters.
    QString typed(31, 'x');
    int at = 0;
    // validate takes both arguments by reference, hence the named variables. 31 characters is the
    // first length past the limit.
    EXPECT_EQ(f.get<QLineEdit>("headerEdit")->validator()->validate(typed, at),
              QValidator::Invalid);
}

TEST(PrintWindow, PrintsTheRowsOfAnOrderInItsOrder) {
    TempDir dir;
    Search search;
    fillRows(search, 100);
    // Every second row, last first: 50 rows, 2 pages of 48 in landscape.
    std::vector<uint32_t> order;
    // Counts down from 99 to 0; testing before the decrement lets the unsigned index reach 0 and
    // stop. The even values kept are 98, 96 and so on to 0.
    for (uint32_t i = 100; i-- > 0;)
        if (i % 2 == 0)
            order.push_back(i);
    PrintWindow window(nullptr, search, "/data/", pdfPrinter(dir / "out.pdf"),
                       ListingView(search.rows, order));
    EXPECT_EQ(part<QLabel>(window, "pageAmount")->text(), "2");
    DialogAnswer answer([](QPrinter&, QWidget*) { return true; });
    part<QPushButton>(window, "printButton")->click();
    std::vector<std::string> printed;
    for (const auto& page : readPdfPages(dir / "out.pdf"))
        for (const std::string& line : page)
            if (line.rfind("row", 0) == 0)
                printed.push_back(line.substr(0, 7));
    // Exactly 50 lines, so no row is lost or repeated at the page break after row 48.
    ASSERT_EQ(printed.size(), 50u);
    // Row names count from 1 and the order from 0: entry 98 is row0099, 96 is row0097 and 0 is
    // row0001.
    EXPECT_EQ(printed.front(), "row0099");
    EXPECT_EQ(printed[1], "row0097");
    EXPECT_EQ(printed.back(), "row0001");
}
