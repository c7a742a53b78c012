// The print window: its choices, the spacing arrows, the page count it shows,
// what its Print button does and its layout at several fonts.
#include "dialogs/PrintWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"
#include "output/PrintTestSupport.h"
#include "platform/QtAppServices.h"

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
template <class F> void whenModal(F f) {
    QTimer::singleShot(0, qApp, [f] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// Presses a button of a window shown with exec(), answering the modal window
// the press opens with f.
template <class F> void pressInModal(QAbstractButton* button, F f) {
    QTimer::singleShot(0, button, [button, f] {
        whenModal(f);
        button->click();
    });
}

// The window's child of that name; fails the test when there is none.
template <class T> T* part(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Answers the print dialog from a test for as long as it lives.
struct DialogAnswer {
    explicit DialogAnswer(PrintWindow::PrintDialogRunner answer)
        : saved(PrintWindow::printDialogRunner()) {
        PrintWindow::printDialogRunner() = std::move(answer);
    }
    ~DialogAnswer() { PrintWindow::printDialogRunner() = saved; }
    PrintWindow::PrintDialogRunner saved;
};

std::unique_ptr<QPrinter> pdfPrinter(const std::string& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    test::setUpPdfPrinter(*printer, file);
    return printer;
}

// A window on fixture rows, measured on the test printer (51 landscape lines).
struct Fixture {
    explicit Fixture(int rows, std::string searchPath = "/data/", std::string file = "out.pdf") {
        test::fillRows(options, rows);
        window =
            std::make_unique<PrintWindow>(nullptr, options, searchPath, pdfPrinter(dir / file));
    }
    std::string pdf() const { return dir / "out.pdf"; }
    std::string pageAmount() const {
        return part<QLabel>(*window, "pageAmount")->text().toStdString();
    }
    template <class T> T* get(const char* name) const { return part<T>(*window, name); }

    test::TempDir dir;
    Search options;
    std::unique_ptr<PrintWindow> window;
};

} // namespace

TEST(PrintWindow, FreshWindowAndChoiceLists) {
    Fixture f(100, "/srv/Program Files/Accessories/");
    PrintWindow& w = *f.window;
    EXPECT_EQ(w.windowTitle(), "Trelm Print");
    EXPECT_EQ(f.get<QLineEdit>("headerEdit")->text(), "(none)");
    EXPECT_EQ(f.get<QLineEdit>("footerEdit")->text(), "(none)");
    EXPECT_EQ(f.get<QLineEdit>("spacingEdit")->text(), "Default");
    EXPECT_TRUE(f.get<QCheckBox>("useDefaultsBox")->isChecked());
    EXPECT_TRUE(f.get<QRadioButton>("landscapeButton")->isChecked());
    EXPECT_EQ(f.pageAmount(), "3"); // 48 rows a page
    for (const char* name : {"headerCombo", "footerCombo"}) {
        QComboBox* list = f.get<QComboBox>(name);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "(none)");
        EXPECT_EQ(list->itemText(1), "Contents of /srv/Program Files/Accessories/");
        EXPECT_EQ(list->itemText(2), "Page 1");
        EXPECT_EQ(list->itemText(3), "Page 1 of ?");
    }

    Search none;
    PrintWindow empty(nullptr, none, "/");
    EXPECT_EQ(part<QLabel>(empty, "pageAmount")->text(), "");
    part<QComboBox>(empty, "headerCombo")->setCurrentIndex(2);
    EXPECT_EQ(part<QLineEdit>(empty, "headerEdit")->text(), "Page 1");
    EXPECT_EQ(empty.printSettings().headerChoice, 0);
}

TEST(PrintWindow, PageAmountFollowsOrientationHeaderAndFooter) {
    Fixture f(100);
    PrintWindow& w = *f.window;
    f.get<QRadioButton>("portraitButton")->click(); // 64 lines, 61 rows
    EXPECT_EQ(w.printSettings().metrics.linesPerPage, 64);
    EXPECT_EQ(f.pageAmount(), "2");
    EXPECT_EQ(w.printer().pageLayout().orientation(), QPageLayout::Portrait);
    f.get<QRadioButton>("landscapeButton")->click();
    EXPECT_EQ(w.printSettings().metrics.linesPerPage, 51);
    EXPECT_EQ(f.pageAmount(), "3");

    // 45 rows a page with a header: 100 rows take 3 pages; 91 rows would take 3 too,
    // so check with a count that changes.
    Fixture g(96);
    PrintWindow& v = *g.window;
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
    emit footer->activated(3);
    EXPECT_EQ(v.printSettings().footerChoice, 3);
    EXPECT_EQ(g.get<QLineEdit>("footerEdit")->text(), "Page 1 of ?");
    EXPECT_EQ(g.pageAmount(), "3"); // 47 rows a page
}

TEST(PrintWindow, SpacingArrowsAndDefaults) {
    Fixture f(10);
    PrintWindow& w = *f.window;
    auto* spacing = f.get<QLineEdit>("spacingEdit");
    auto* defaults = f.get<QCheckBox>("useDefaultsBox");
    auto* up = f.get<QToolButton>("spacingUpButton");
    const ColumnSlots designed = w.printSettings().slotX;
    up->click();
    EXPECT_EQ(spacing->text(), "0.10");
    EXPECT_FALSE(defaults->isChecked());
    EXPECT_GT(w.printSettings().slotX[1], designed[1]);
    for (int i = 0; i < 6; ++i)
        up->click();
    EXPECT_EQ(spacing->text(), "0.70");
    defaults->click();
    EXPECT_EQ(spacing->text(), "Default");
    EXPECT_EQ(w.printSettings().slotX, designed);
    defaults->click();
    EXPECT_EQ(spacing->text(), "0.0");
    EXPECT_EQ(w.printSettings().slotX, designed);

    Fixture g(10);
    g.get<QToolButton>("spacingDownButton")->click();
    EXPECT_EQ(g.get<QLineEdit>("spacingEdit")->text(), "-0.10");
    EXPECT_LT(g.window->printSettings().slotX[1], designed[1]);
}

TEST(PrintWindow, PrintThroughTheDialogMatchesThePageAmount) {
    Fixture f(100);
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
        // Arrives through the run's progress pump: Cancel, Esc and the close box.
        QTimer::singleShot(0, &w, [&] {
            disturbed = !print->isEnabled();
            f.get<QPushButton>("cancelButton")->click();
            w.reject();
            w.close();
            f.get<QRadioButton>("portraitButton")->click();
            disturbed = disturbed && w.isVisible() && landscape->isChecked();
        });
    });
    BoxRecorder boxes;
    QtAppServices::resetPumpClock();
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(disturbed); // input arrived mid-run and changed nothing
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.get<QStatusBar>("statusBar")->currentMessage(), "Rendered: 99.00%");

    const auto pages = test::readPdfPages(f.pdf());
    ASSERT_EQ(std::to_string(pages.size()), f.pageAmount());
    EXPECT_EQ(pages.back().front(), "Page 3 of 3");
    EXPECT_EQ(pages.back().back(), "Page 3");
}

TEST(PrintWindow, CancelledDialogNothingToPrintAndFailure) {
    BoxRecorder boxes;
    {
        Fixture f(5);
        pressInModal(f.get<QPushButton>("printButton"), [](QWidget* d) {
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
    whenModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    part<QPushButton>(empty, "printButton")->click();
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Print???: There is nothing to print"}));

    Fixture f(5, "/data/", "missing/out.pdf");
    DialogAnswer answer([](QPrinter&, QWidget*) { return true; });
    auto* print = f.get<QPushButton>("printButton");
    print->click();
    EXPECT_EQ(boxes.boxes.back(), "Failure: Could not print");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(print->isEnabled());
}

TEST(PrintWindow, HelpShowsThePrintHelp) {
    Fixture f(1);
    bool seen = false;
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
        QApplication::setFont(font);
        Fixture f(100, "/srv/a rather long folder name/");
        PrintWindow& w = *f.window;
        w.show();
        QApplication::processEvents();
        EXPECT_GE(w.width(), 509);
        EXPECT_GE(w.height(), 314);
        const QRect inside = w.rect();
        for (QWidget* child : w.findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            const QString text =
                child->property("text").toString() + (qobject_cast<QGroupBox*>(child)
                                                          ? qobject_cast<QGroupBox*>(child)->title()
                                                          : QString());
            SCOPED_TRACE(child->objectName().toStdString() + " " + text.toStdString());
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
    QApplication::setFont(original);
}
