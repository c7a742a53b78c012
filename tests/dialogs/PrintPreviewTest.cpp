// SPDX-License-Identifier: MIT
// The print preview: its pages against the PDF that Print writes, page
// navigation and zoom, turning the page, and Cancel while it pages the rows.
#include "dialogs/PrintPreview.h"
#include "PrintWindowDriver.h"
#include "dialogs/PreviewPages.h"
#include "output/PreviewCanvas.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <set>
#include <sstream>

using namespace pellex;
using namespace pellex::test;

namespace {

// Hands every call on to the canvas the preview draws with and records the texts.
class Tap : public PrintCanvas {
public:
    // Keeps only a reference, so the inner canvas has to outlive the tap. The page test declares
    // the canvas first in the same loop body.
    explicit Tap(PrintCanvas& inner) : inner_(inner) {}
    bool beginDocument(double size) override { return inner_.beginDocument(size); }
    bool beginPage(int32_t page) override { return inner_.beginPage(page); }
    // Copies the view into a string, because the texts are read after the caller's buffer may be
    // gone. Position and room are kept as the pages pass them, in printer pixels.
    void drawText(int32_t x, int32_t y, std::string_view text, int32_t room) override {
        texts.push_back({0, x, y, std::string(text), room});
        inner_.drawText(x, y, text, room);
    }
    // Answers with the inner canvas's measure, so text that is fitted to a width comes out the
    // same with the tap in between.
    int32_t textWidth(std::string_view text) const override { return inner_.textWidth(text); }
    bool endDocument() override { return inner_.endDocument(); }
    void abortDocument() override { inner_.abortDocument(); }
    std::vector<RecordingCanvas::Text> texts;

private:
    PrintCanvas& inner_;
};

// Splits at any white space and drops empty pieces, so a blank text gives an empty list.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Folders of 70 files, so that most pages go on with a folder; one path too
// long for its room.
void fillFolders(Search& search, int folders) {
    // Each folder adds 71 rows, its own and 70 files. With 5 folders and the long path below that
    // makes 356 rows.
    for (int d = 0; d < folders; ++d) {
        const std::string dir = "/data/folder" + std::to_string(d) + "/";
        search.rows.append({dir, "", "", "", "Directory", "", ""}, RowKind::Directory);
        for (int i = 0; i < 70; ++i)
            search.rows.append({dir + "file" + std::to_string(i) + ".txt", "10:00:00 1/2/2020", "a",
                                "w", "Archived", std::to_string(i) + "KB",
                                std::to_string(i * 1000 + 7)});
    }
    search.rows.append(
        {"/data/" + std::string(300, 'x') + "/name.txt", "c", "a", "w", "Archived", "1KB", "9"});
    // Set by hand, since the rows are appended directly. 40 covers the ordinary paths, such as the
    // 24 characters of "/data/folder4/file69.txt", but not the 315 of the last one.
    search.totals.maxPathLength = 40;
}

// The pointers belong to the open preview and are good only inside the function given to
// inPreview. Whatever a test needs later it copies out.
struct PreviewParts {
    PrintPreview* dialog;
    PreviewPages* pages;
    QLineEdit* pageEdit;
    std::string count() const { return part<QLabel>(*dialog, "pageCount")->text().toStdString(); }
    void trigger(const char* action) const {
        QAction* a = dialog->findChild<QAction*>(QLatin1String(action));
        // Ends only this function when the action is missing; the calling test goes on with its
        // next check.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
};

// Opens the preview from the print window and runs f on it while it is up.
template <class F> void inPreview(PrintWindow& window, F f) {
    // Queued before the click below, because that click does not return until the preview has
    // closed.
    whenModal([f](QWidget* d) {
        auto* dialog = qobject_cast<PrintPreview*>(d);
        ASSERT_NE(dialog, nullptr);
        auto* pages = dialog->findChild<PreviewPages*>();
        ASSERT_NE(pages, nullptr);
        f(PreviewParts{dialog, pages, part<QLineEdit>(*dialog, "pageEdit")});
        // Closes the preview unless f already did, by Print or Cancel for example. Left open, it
        // would keep the click from returning.
        if (dialog->isVisible())
            dialog->reject();
    });
    part<QPushButton>(window, "previewButton")->click();
}

} // namespace

// Draws each preview page through a Tap, then prints from the same preview and reads the PDF back.
// Page count, words and text positions of the two must agree.
TEST(PrintPreview, ItsPagesAreThePagesPrintWrites) {
    TempDir dir;
    Search search;
    fillFolders(search, 5);
    PrintWindow window(nullptr, search, "/data/", pdfPrinter(dir / "out.pdf"));
    part<QComboBox>(window, "headerCombo")->setCurrentIndex(3);
    auto* footer = part<QComboBox>(window, "footerCombo");
    footer->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test sends it itself.
    emit footer->activated(1);

    MessageRecorder boxes;
    std::string shownCount;
    std::vector<std::vector<RecordingCanvas::Text>> drawn;
    inPreview(window, [&](const PreviewParts& p) {
        shownCount = p.count();
        // The painter only needs something to draw on. The comparison uses the recorded texts, so
        // it does not matter that a page is larger than the image.
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        for (int32_t page = 1; page <= p.pages->pageCount(); ++page) {
            PreviewCanvas canvas(painter, window.printer());
            Tap tap(canvas);
            p.pages->drawPage(page, tap);
            drawn.push_back(tap.texts);
        }
        // Print from the preview goes the way of the window's Print button.
        whenModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        // The click opens the print dialog, which the answer queued just before accepts.
        part<QPushButton>(*p.dialog, "printButton")->click();
    });
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes.empty());

    const std::vector<PdfPage> pdf = readPdfWords(dir / "out.pdf");
    ASSERT_GT(pdf.size(), 5u);
    EXPECT_EQ(shownCount, "of " + std::to_string(pdf.size()));
    ASSERT_EQ(drawn.size(), pdf.size());
    // A point is 1/72 inch. At 1200 dots per inch, for example, one pixel is 0.06 points and x =
    // 600 lies 36 points from the left.
    const double pointsPerPixel = 72.0 / window.printer().resolution();
    for (size_t p = 0; p < pdf.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // The same words...
        std::vector<std::string> previewWords, pdfWords;
        for (const auto& t : drawn[p])
            for (const std::string& w : words(t.text))
                previewWords.push_back(w);
        const std::vector<PdfWord>& placed = pdf[p].words;
        for (const PdfWord& w : placed)
            pdfWords.push_back(w.text);
        // The PDF may give its words in another order than they were drawn. Sorting removes the
        // order but keeps repeats, so a word printed twice and previewed once still fails.
        std::sort(previewWords.begin(), previewWords.end());
        std::sort(pdfWords.begin(), pdfWords.end());
        ASSERT_EQ(previewWords, pdfWords);
        // ...each text starting where the PDF has its first word.
        for (const auto& t : drawn[p]) {
            const std::vector<std::string> first = words(t.text);
            if (first.empty())
                continue;
            const double x = t.x * pointsPerPixel, y = t.y * pointsPerPixel;
            // The same word can stand many times on a page, as "Archived" does on the file rows,
            // so one match at the right spot is enough.
            const bool found = std::any_of(placed.begin(), placed.end(), [&](const PdfWord& w) {
                return w.text == first.front() && std::abs(w.xMin - x) < 0.5 &&
                       std::abs(w.yMin - y) < 3;
            });
            EXPECT_TRUE(found) << t.text << " at " << x << ", " << y;
        }
    }
}

// The steps build on each other: the page typed into the field is the one that must stay current
// through the zooming, so their order matters.
TEST(PrintPreview, NavigationAndZoom) {
    WindowFixture f(300); // 7 pages of 48 rows in landscape, 5 of 61 in portrait
    int32_t portraitCount = 0;
    inPreview(*f.window, [&](const PreviewParts& p) {
        EXPECT_EQ(p.count(), "of 7");
        EXPECT_EQ(p.pageEdit->text(), "1");
        const QSize view = p.pages->viewport()->size();
        struct Step {
            const char* action;
            int32_t page;
        };
        // Each step starts from the page the one before left, going 7, 6, 7, 1, 2. Ending on 2
        // makes the typed 4 below a real move.
        for (const Step s :
             {Step{"lastPageAction", 7}, Step{"previousPageAction", 6}, Step{"nextPageAction", 7},
              Step{"firstPageAction", 1}, Step{"nextPageAction", 2}}) {
            SCOPED_TRACE(s.action);
            p.trigger(s.action);
            EXPECT_EQ(p.pages->currentPage(), s.page);
            EXPECT_EQ(p.pageEdit->text().toStdString(), std::to_string(s.page));
            const QRect shown = p.pages->pageRect(s.page);
            EXPECT_TRUE(shown.intersects(QRect(QPoint(0, 0), view)));
        }
        // The field takes a number: that page comes to the top of the view.
        p.pageEdit->setFocus();
        // Selects the old number so that the key replaces it; otherwise the 4 would join the 2
        // already there.
        p.pageEdit->selectAll();
        QTest::keyClicks(p.pageEdit, "4");
        QTest::keyClick(p.pageEdit, Qt::Key_Return);
        EXPECT_EQ(p.pages->currentPage(), 4);
        EXPECT_GE(p.pages->pageRect(4).top(), 0);
        EXPECT_LT(p.pages->pageRect(4).top(), 20);

        // Only the pages in view are drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog));
        std::set<int32_t> painted;
        QObject::connect(p.pages, &PreviewPages::pagePainted, p.pages,
                         [&](int32_t page) { painted.insert(page); });
        // repaint draws at once instead of waiting for the event loop, so the set is filled when
        // the next line reads it.
        p.pages->viewport()->repaint();
        ASSERT_FALSE(painted.empty());
        for (int32_t page : painted)
            EXPECT_TRUE(p.pages->pageRect(page).intersects(QRect(QPoint(0, 0), view))) << page;
        EXPECT_EQ(painted.count(1), 0u);

        p.trigger("fitWidthAction");
        // Base for the two zoom checks: a fitted width of 800 would go to 1000 on zooming in and
        // back to 800 on zooming out.
        const int fitted = p.pages->pageRect(1).width();
        EXPECT_NEAR(fitted, view.width() - 24, 1);
        p.trigger("zoomInAction");
        EXPECT_NEAR(p.pages->pageRect(1).width(), fitted * 1.25, 1);
        EXPECT_EQ(p.pages->currentPage(), 4); // the page stays in view
        p.trigger("zoomOutAction");
        EXPECT_NEAR(p.pages->pageRect(1).width(), fitted, 1);
        p.trigger("fitPageAction");
        const QRect whole = p.pages->pageRect(p.pages->currentPage());
        EXPECT_TRUE(QRect(QPoint(0, 0), view).contains(whole)) << whole.height();
        // Being inside the view would hold for a tiny page too. One side must also fill the view
        // up to the 24 pixels left free.
        EXPECT_TRUE(whole.width() == view.width() - 24 || whole.height() == view.height() - 24);

        // Turning the page lays the printout out again.
        p.trigger("portraitAction");
        portraitCount = p.pages->pageCount();
        EXPECT_EQ(p.count(), "of " + std::to_string(portraitCount));
        EXPECT_LT(p.pages->pageRect(1).width(), p.pages->pageRect(1).height());
    });
    EXPECT_EQ(portraitCount, 5);
    // The print window follows.
    EXPECT_TRUE(f.get<QRadioButton>("portraitButton")->isChecked());
    EXPECT_EQ(f.pageAmount(), "5");
}

// Catches the preview while it is still counting pages, cancels it, and then prints from the same
// window to show that nothing was left half done.
TEST(PrintPreview, CancelWhileFindingThePages) {
    const size_t saved = PrintPreview::rowsPerSlice();
    // Small slices keep the paging unfinished when the event loop first gets a turn: 300 rows take
    // 30 slices of 10. The setting is shared by all previews, so the old value is put back
    // afterwards.
    PrintPreview::rowsPerSlice() = 10;
    WindowFixture f(300);
    int32_t painted = 0;
    bool finding = false;
    inPreview(*f.window, [&](const PreviewParts& p) {
        QObject::connect(p.pages, &PreviewPages::pagePainted, p.pages, [&] { ++painted; });
        // Here while the rows are paged: the event loop runs meanwhile.
        auto* progress = part<QLabel>(*p.dialog, "progress");
        // Taken before Cancel is pressed, since closing hides the label. While paging runs, Print
        // is disabled and the page count is still 0.
        finding = progress->isVisible() && progress->text().startsWith("Finding the pages: ") &&
                  !part<QPushButton>(*p.dialog, "printButton")->isEnabled() &&
                  p.pages->pageCount() == 0;
        part<QPushButton>(*p.dialog, "cancelButton")->click();
        EXPECT_FALSE(p.dialog->isVisible());
    });
    PrintPreview::rowsPerSlice() = saved;
    EXPECT_TRUE(finding);
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(f.window->findChildren<PrintPreview*>().isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.pdf())));

    // The window is as it was: Print still prints every page.
    DialogAnswer answer([](QPrinter&, QWidget*) { return true; });
    MessageRecorder boxes;
    part<QPushButton>(*f.window, "printButton")->click();
    EXPECT_TRUE(boxes.boxes.empty());
    // The page amount was worked out before the preview was cancelled or Print pressed, so the
    // printed file must agree with it.
    EXPECT_EQ(std::to_string(readPdfPages(f.pdf()).size()), f.pageAmount());
}
