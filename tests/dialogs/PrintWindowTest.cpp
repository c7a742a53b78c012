// The print window: its choices, the spacing arrows, the page count it shows and
// what its Print button does.
#include "dialogs/PrintWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"
#include "output/PrintTestSupport.h"
#include "platform/QtAppServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pellex;

namespace {

// The real pump, with message boxes recorded instead of shown.
class BoxRecorder : public QtAppServices {
public:
    BoxRecorder() { old_ = setAppServices(this); }
    ~BoxRecorder() override { setAppServices(old_); }
    void messageBox(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    std::vector<std::string> boxes;

private:
    AppServices* old_;
};

// Answers the next modal window with f once it is up.
template <class F> void WhenModal(F f) {
    QTimer::singleShot(0, qApp, [f] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// Presses a button of a window shown with exec(), answering the modal window
// the press opens with f.
template <class F> void PressInModal(QAbstractButton* button, F f) {
    QTimer::singleShot(0, button, [button, f] {
        WhenModal(f);
        button->click();
    });
}

// A window on fixture rows, measured on the test printer (51 landscape lines).
struct Fixture {
    explicit Fixture(int rows, std::string searchPath = "/data/") {
        test::FillRows(options, rows);
        window = std::make_unique<PrintWindow>(nullptr, options, searchPath);
        test::SetUpPdfPrinter(*window->WindowPrinter, pdf());
        window->FormCreate();
    }
    std::string pdf() const { return dir / "out.pdf"; }
    test::TempDir dir;
    Search options;
    std::unique_ptr<PrintWindow> window;
};

} // namespace

TEST(PrintWindow, FreshWindowAndChoiceLists) {
    Fixture f(100, "/srv/Program Files/Accessories/");
    PrintWindow& w = *f.window;
    EXPECT_EQ(w.windowTitle(), "Trelm Print");
    EXPECT_EQ(w.eHeader->text(), "(none)");
    EXPECT_EQ(w.eFooter->text(), "(none)");
    EXPECT_EQ(w.eColumnSpacing->text(), "Default");
    EXPECT_TRUE(w.cbDefaults->isChecked());
    EXPECT_EQ(w.rgOrientationItems->checkedId(), 1);
    EXPECT_EQ(w.labPageAmount->text(), "3"); // 48 rows a page
    for (QComboBox* list : {w.cbHeader, w.cbFooter}) {
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "(none)");
        EXPECT_EQ(list->itemText(1), "Contents of /srv/Program Files/Accessories/");
        EXPECT_EQ(list->itemText(2), "Page 1");
        EXPECT_EQ(list->itemText(3), "Page 1 of ?");
    }

    Search none;
    PrintWindow empty(nullptr, none, "/");
    EXPECT_EQ(empty.labPageAmount->text(), "");
    empty.cbHeader->setCurrentIndex(2);
    EXPECT_EQ(empty.eHeader->text(), "Page 1");
    EXPECT_FALSE(empty.headerOn);
}

TEST(PrintWindow, PageAmountFollowsOrientationHeaderAndFooter) {
    Fixture f(100);
    PrintWindow& w = *f.window;
    w.rgOrientationItems->button(0)->click(); // portrait: 64 lines, 61 rows
    EXPECT_EQ(w.Metrics.LinesPerPage, 64);
    EXPECT_EQ(w.labPageAmount->text(), "2");
    EXPECT_EQ(w.WindowPrinter->pageLayout().orientation(), QPageLayout::Portrait);
    w.rgOrientationItems->button(1)->click();
    EXPECT_EQ(w.Metrics.LinesPerPage, 51);
    EXPECT_EQ(w.labPageAmount->text(), "3");

    // 45 rows a page with a header: 100 rows take 3 pages; 91 rows would take 3 too,
    // so check with a count that changes.
    Fixture g(96);
    PrintWindow& v = *g.window;
    EXPECT_EQ(v.labPageAmount->text(), "2");
    v.cbHeader->setCurrentIndex(2);
    EXPECT_TRUE(v.headerOn);
    EXPECT_EQ(v.labPageAmount->text(), "3");
    v.cbHeader->setCurrentIndex(0);
    EXPECT_FALSE(v.headerOn);
    EXPECT_EQ(v.labPageAmount->text(), "2");
    v.cbFooter->setCurrentIndex(3);
    emit v.cbFooter->activated(3);
    EXPECT_TRUE(v.footerOn);
    EXPECT_EQ(v.eFooter->text(), "Page 1 of ?");
    EXPECT_EQ(v.labPageAmount->text(), "3"); // 47 rows a page
}

TEST(PrintWindow, SpacingArrowsAndDefaults) {
    Fixture f(10);
    PrintWindow& w = *f.window;
    const ColumnSlots defaults = w.ColumnX;
    w.udColumnSpacingUp->click();
    EXPECT_EQ(w.eColumnSpacing->text(), "0.10");
    EXPECT_FALSE(w.cbDefaults->isChecked());
    EXPECT_GT(w.ColumnX[1], defaults[1]);
    for (int i = 0; i < 6; ++i)
        w.udColumnSpacingUp->click();
    EXPECT_EQ(w.eColumnSpacing->text(), "0.70");
    w.cbDefaults->click();
    EXPECT_EQ(w.eColumnSpacing->text(), "Default");
    EXPECT_EQ(w.ColumnX, defaults);
    w.cbDefaults->click();
    EXPECT_EQ(w.eColumnSpacing->text(), "0.0");
    EXPECT_EQ(w.ColumnX, defaults);

    Fixture g(10);
    g.window->udColumnSpacingDown->click();
    EXPECT_EQ(g.window->eColumnSpacing->text(), "-0.10");
    EXPECT_LT(g.window->ColumnX[1], defaults[1]);
}

TEST(PrintWindow, PrintThroughTheDialogMatchesThePageAmount) {
    Fixture f(100);
    PrintWindow& w = *f.window;
    w.cbHeader->setCurrentIndex(3);
    w.cbFooter->setCurrentIndex(2);
    emit w.cbFooter->activated(2);
    bool disturbed = false;
    PressInModal(w.btnPrint, [&w, &disturbed](QWidget* d) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(d), nullptr);
        static_cast<QDialog*>(d)->accept();
        // Arrives through the run's progress pump: Cancel, Esc and the close box.
        QTimer::singleShot(0, &w, [&w, &disturbed] {
            disturbed = !w.btnPrint->isEnabled();
            w.btnCancel->click();
            w.reject();
            w.close();
            w.rgOrientationItems->button(0)->click();
            disturbed = disturbed && w.isVisible() && w.rgOrientationItems->checkedId() == 1;
        });
    });
    BoxRecorder boxes;
    QtAppServices::resetPumpClock();
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(disturbed); // input arrived mid-run and changed nothing
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.sbPrintHint->currentMessage(), "Rendered: 99.00%");

    const auto pages = test::ReadPdfPages(f.pdf());
    ASSERT_EQ(std::to_string(pages.size()), w.labPageAmount->text().toStdString());
    EXPECT_EQ(pages.back().front(), "Page 3 of 3");
    EXPECT_EQ(pages.back().back(), "Page 3");
}

TEST(PrintWindow, CancelledDialogNothingToPrintAndFailure) {
    BoxRecorder boxes;
    {
        Fixture f(5);
        PressInModal(f.window->btnPrint, [](QWidget* d) {
            ASSERT_NE(qobject_cast<QPrintDialog*>(d), nullptr);
            static_cast<QDialog*>(d)->reject();
        });
        EXPECT_EQ(f.window->exec(), QDialog::Accepted);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(f.pdf())));
    }
    EXPECT_TRUE(boxes.boxes.empty());

    Search none;
    PrintWindow empty(nullptr, none, "/");
    WhenModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    empty.btnPrint->click();
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Print???: There is nothing to print"}));

    Fixture f(5);
    test::SetUpPdfPrinter(*f.window->WindowPrinter, f.dir / "missing/out.pdf");
    auto saved = PrintWindow::RunPrintDialog();
    PrintWindow::RunPrintDialog() = [](QPrinter&, QWidget*) { return true; };
    f.window->btnPrint->click();
    PrintWindow::RunPrintDialog() = saved;
    EXPECT_EQ(boxes.boxes.back(), "Failure: Could not print");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.window->btnPrint->isEnabled());
}

TEST(PrintWindow, HelpShowsThePrintHelp) {
    Fixture f(1);
    bool seen = false;
    WhenModal([&seen](QWidget* d) {
        auto* help = qobject_cast<HelpWindow*>(d);
        ASSERT_NE(help, nullptr);
        seen = !help->memHelpMe->toPlainText().isEmpty();
        help->close();
    });
    f.window->btnHelp->click();
    EXPECT_TRUE(seen);
}

TEST(PrintWindow, MainWindowOpensIt) {
    test::TempSettings settings;
    MainWindow main;
    main.setSearchPath("/home/me/");
    std::string item;
    WhenModal([&item](QWidget* d) {
        auto* print = qobject_cast<PrintWindow*>(d);
        ASSERT_NE(print, nullptr);
        item = print->cbHeader->itemText(1).toStdString();
        print->btnCancel->click();
    });
    main.print();
    EXPECT_EQ(item, "Contents of /home/me/");
}
