// SPDX-License-Identifier: MIT
// The main window's list for daily use: sorting, filtering, and what follows them.
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/CutTextTips.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowOpen.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/PrintWindow.h"
#include "output/Export.h"
#include "output/PrintTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pellex {
namespace {

using test::totalsText;

class ListView : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        test::writeFile(tree / "a.txt", std::string(1500, 'a'));
        test::writeFile(tree / "b.txt", std::string(200, 'b'));
        test::writeFile(tree / "notes.pdf", std::string(700, 'n'));
        test::makeDir(tree / "Old");
        test::writeFile(tree / "Old/c.txt", "");
        test::writeFile(tree / "Old/d.txt", std::string(3000, 'd'));
        test::writeFile(tree / "Old/e.pdf", std::string(10, 'e'));
        window = std::make_unique<MainWindow>();
        window->search().options.showFullPath = false;
        window->listDirectory(tree.path());
        // The status windows of the search took the focus with them.
        ASSERT_TRUE(test::activate(*window));
    }
    void TearDown() override { window.reset(); }

    std::vector<std::string> shown(Column column = Column::Path) const {
        std::vector<std::string> texts;
        auto* model = window->listingModel();
        for (int r = 0; r < model->rowCount(); ++r)
            texts.push_back(model->index(r, int(column)).data().toString().toStdString());
        return texts;
    }
    // The rows of each directory, heading first, in the order shown.
    std::vector<std::vector<std::string>> groups() const {
        std::vector<std::vector<std::string>> out;
        for (const std::string& path : shown())
            if (path.ends_with("/"))
                out.push_back({path});
            else if (!path.starts_with("Sub Total"))
                out.back().push_back(path);
        return out;
    }
    void clickHeading(Column column) {
        QHeaderView* header = test::listView(*window)->horizontalHeader();
        const int x =
            header->sectionViewportPosition(int(column)) + header->sectionSize(int(column)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    test::TempSettings settings;
    test::TempDir tree;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ListView, HeadingClicksSortBySizeWithinDirectoriesThenReturnToWalkOrder) {
    const std::vector<std::string> walkOrder = shown();
    ASSERT_EQ(walkOrder.size(), 10u); // two headings, six files, two sub-totals
    const std::string dir = tree.path() + "/", old = tree / "Old/";

    clickHeading(Column::SizeByte);
    EXPECT_EQ(groups(), (std::vector<std::vector<std::string>>{{dir, "b.txt", "notes.pdf", "a.txt"},
                                                               {old, "c.txt", "e.pdf", "d.txt"}}));
    EXPECT_EQ(shown().size(), walkOrder.size());
    EXPECT_TRUE(shown()[4].starts_with("Sub Total")); // sub-totals keep their places
    EXPECT_TRUE(shown()[9].starts_with("Sub Total"));

    clickHeading(Column::SizeByte);
    EXPECT_EQ(groups(), (std::vector<std::vector<std::string>>{{dir, "a.txt", "notes.pdf", "b.txt"},
                                                               {old, "d.txt", "e.pdf", "c.txt"}}));

    clickHeading(Column::SizeByte);
    EXPECT_EQ(shown(), walkOrder);
    EXPECT_FALSE(test::listView(*window)->horizontalHeader()->isSortIndicatorShown());

    // Names, then another column: the first click on a column sorts it ascending.
    clickHeading(Column::Path);
    EXPECT_EQ(groups(), (std::vector<std::vector<std::string>>{{dir, "a.txt", "b.txt", "notes.pdf"},
                                                               {old, "c.txt", "d.txt", "e.pdf"}}));
    clickHeading(Column::SizeKB); // "1KB", "1KB", "2KB": the two equal keep their walk order
    EXPECT_EQ(groups()[0].back(), "a.txt");
}

TEST_F(ListView, SortByMenuItemsDoWhatHeadingClicksDo) {
    auto* model = window->listingModel();
    auto storeOrder = [&] {
        std::vector<size_t> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows.push_back(model->storeRow(r));
        return rows;
    };
    QMenu* menu = test::part<QMenu>(*window, "sortMenu");
    // The menu's item for a column, as the menu shows it when opened.
    auto itemFor = [&](Column column) -> QAction* {
        emit menu->aboutToShow();
        const QString title = model->headerData(int(column), Qt::Horizontal).toString();
        for (QAction* item : menu->actions())
            if (item->text() == title || item->text().startsWith(title + " ("))
                return item;
        return nullptr;
    };
    const std::vector<size_t> walkOrder = storeOrder();

    for (Column column : {Column::SizeByte, Column::Path, Column::Written}) {
        SCOPED_TRACE(int(column));
        std::vector<std::vector<size_t>> byClicks, byMenu;
        for (int step = 0; step < 3; ++step) {
            clickHeading(column);
            byClicks.push_back(storeOrder());
        }
        for (int step = 0; step < 3; ++step) {
            QAction* item = itemFor(column);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isChecked(), step > 0); // sorted by it before this step
            item->trigger();
            byMenu.push_back(storeOrder());
        }
        EXPECT_EQ(byMenu, byClicks);
        EXPECT_FALSE(itemFor(column)->isChecked());
        EXPECT_EQ(byClicks[2], walkOrder);
    }
    // Ascending and descending by size differ here, so the orders above tell them apart.
    clickHeading(Column::SizeByte);
    const auto ascending = storeOrder();
    itemFor(Column::SizeByte)->trigger();
    EXPECT_NE(storeOrder(), ascending);
    // Another column's item starts that column ascending, as its heading would.
    itemFor(Column::Path)->trigger();
    const auto byMenu = storeOrder();
    clickHeading(Column::Path);
    clickHeading(Column::Path);
    clickHeading(Column::Path); // round to ascending by name again
    EXPECT_EQ(storeOrder(), byMenu);

    // A hidden column has no item.
    ASSERT_NE(itemFor(Column::Created), nullptr);
    window->setColumnWidth(Column::Created, 0);
    EXPECT_EQ(itemFor(Column::Created), nullptr);
}

TEST_F(ListView, FilterKeepsMatchingFilesWithHeadingsAndSaveAsWritesExactlyThose) {
    QTest::keySequence(window.get(), QKeySequence("Ctrl+F"));
    auto* edit = test::part<QLineEdit>(*window, "filterEdit");
    ASSERT_TRUE(edit->isVisible());
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "*.txt");
    const std::vector<std::string> kept = {tree.path() + "/", "a.txt", "b.txt",
                                           tree / "Old/",     "c.txt", "d.txt"};
    std::vector<std::string> shownNow = shown();
    std::sort(shownNow.begin() + 1, shownNow.begin() + 3);
    std::sort(shownNow.begin() + 4, shownNow.end());
    EXPECT_EQ(shownNow, kept);
    EXPECT_EQ(totalsText(*window), "Total dirs: 2\\Total files: 6\\Shown: 6 of 10 rows");

    // Sorted as well: the filter keeps the order asked for.
    clickHeading(Column::SizeByte);
    EXPECT_EQ(shown(), (std::vector<std::string>{tree.path() + "/", "b.txt", "a.txt", tree / "Old/",
                                                 "c.txt", "d.txt"}));

    test::TempDir out;
    const SaveAsPrompts old = setSaveAsPrompts({[&](QFileDialog& d) {
                                                    d.selectNameFilter(d.nameFilters().at(1));
                                                    d.selectFile(QString::fromStdString(out / "x"));
                                                    return true;
                                                },
                                                {}});
    window->saveAs();
    setSaveAsPrompts(old);
    std::istringstream lines(test::readFile(out / "x.txt"));
    std::vector<std::string> written;
    for (std::string line; std::getline(lines, line);)
        written.push_back(line.substr(0, line.find('\t')));
    const std::vector<std::string> expected = {tree.path() + "/", "b.txt", "a.txt",
                                               tree / "Old/",     "c.txt", "d.txt"};
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0], "Path/Names");
    EXPECT_EQ(std::vector<std::string>(written.begin() + 1, written.end()), expected);

    // Print takes the same rows in the same order.
    test::printToPdf(*window, out / "x.pdf");
    // The print shortens long paths in their middle: a heading is known by its end.
    const std::set<std::string> files = {"a.txt", "b.txt", "c.txt", "d.txt", "notes.pdf", "e.pdf"};
    std::vector<std::string> printed;
    std::string word;
    for (const auto& page : test::readPdfPages(out / "x.pdf"))
        for (const std::string& line : page)
            if (std::istringstream words(line); words >> word) {
                if (word.ends_with("/Old/"))
                    printed.push_back("Old/");
                else if (word.ends_with("/"))
                    printed.push_back("/");
                else if (files.contains(word))
                    printed.push_back(word);
            }
    EXPECT_EQ(printed, (std::vector<std::string>{"/", "b.txt", "a.txt", "Old/", "c.txt", "d.txt"}));

    // Esc in the field clears the filter and hides it: every row again.
    ASSERT_TRUE(test::activate(*window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(shown().size(), 10u);
    EXPECT_EQ(totalsText(*window), "Total dirs: 2\\Total files: 6");
}

// Whatever is typed, the filter writes nothing per row; a backwards range, the
// one pattern that cannot match as written, says so in the field.
TEST_F(ListView, FilterFieldFlagsABackwardsRangeAndLogsNothing) {
    QTest::keySequence(window.get(), QKeySequence("Ctrl+F"));
    auto* edit = test::part<QLineEdit>(*window, "filterEdit");
    static int logged;
    logged = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++logged; });
    const auto framedInRed = [&] {
        const QColor edge = edit->grab().toImage().pixelColor(0, edit->height() / 2);
        return edge.red() > 150 && edge.green() < 80 && edge.blue() < 80;
    };
    QTest::keyClicks(edit, "[a"); // an unclosed "[" is the character itself
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(edit->toolTip().isEmpty());
    EXPECT_FALSE(framedInRed());

    edit->clear();
    QTest::keyClicks(edit, "[z-a]*");
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(edit->toolTip().contains("z-a")) << edit->toolTip().toStdString();
    EXPECT_TRUE(framedInRed());

    edit->clear();
    QTest::keyClicks(edit, "[a-z]*");
    EXPECT_EQ(shown().size(), 8u); // the six files and their two headings
    EXPECT_TRUE(edit->toolTip().isEmpty());
    EXPECT_FALSE(framedInRed());
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, 0);
}

// The application's palette for as long as the object lives, taken by the
// widgets there are (through the event loop, as a change of theme reaches them).
struct AppPalette {
    QPalette previous = QApplication::palette();
    explicit AppPalette(const QPalette& palette) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
    }
    ~AppPalette() {
        QApplication::setPalette(previous);
        QApplication::processEvents();
    }
};

// The colour most of a widget is painted in: its background.
QColor backgroundOf(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                  })->first);
}

// The contrast ratio of two colours as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// An expression that does not read (yet: "size>" on the way to "size>1k") turns
// the field red, on a light palette and on a dark one, with its text as readable;
// its tool tip says at which character and why; the rows stay those of the last
// expression that read, until one reads again.
TEST_F(ListView, FilterFieldRefusesWhatItCannotReadInRedKeepingTheRows) {
    QTest::keySequence(window.get(), QKeySequence("Ctrl+F"));
    auto* edit = test::part<QLineEdit>(*window, "filterEdit");
    const auto reddish = [](const QColor& c) {
        return c.red() > c.green() + 40 && c.red() > c.blue() + 40;
    };
    const QColor plain = backgroundOf(edit);
    ASSERT_FALSE(reddish(plain));

    edit->setText("*.txt");
    const std::vector<std::string> txtRows = shown();
    ASSERT_EQ(txtRows.size(), 6u);
    const QString totals = totalsText(*window);
    edit->setText("*.txt size>");
    EXPECT_EQ(edit->toolTip().toStdString(), "Character 12: a value is missing after \"size>\"");
    EXPECT_TRUE(reddish(backgroundOf(edit))) << backgroundOf(edit).name().toStdString();
    EXPECT_GE(contrast(backgroundOf(edit), edit->palette().color(QPalette::Text)), 4.5);
    EXPECT_EQ(shown(), txtRows);
    EXPECT_EQ(totalsText(*window), totals);

    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "1k");
    EXPECT_EQ(shown(),
              (std::vector<std::string>{tree.path() + "/", "a.txt", tree / "Old/", "d.txt"}));
    EXPECT_TRUE(edit->toolTip().isEmpty());
    EXPECT_EQ(backgroundOf(edit), plain);

    QPalette dark(QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    const AppPalette darkTheme(dark);
    edit->setText("\"my file\" type:q");
    EXPECT_EQ(edit->toolTip().toStdString(),
              "Character 16: \"q\" is not a type (use f, d, l, p, s, c or b)");
    const QColor refused = backgroundOf(edit);
    EXPECT_TRUE(reddish(refused)) << refused.name().toStdString();
    EXPECT_LT(refused.lightness(), 100) << refused.name().toStdString();
    EXPECT_GE(contrast(refused, edit->palette().color(QPalette::Text)), 4.5);
    EXPECT_EQ(shown().size(), 4u);
    edit->clear();
    EXPECT_EQ(backgroundOf(edit), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(shown().size(), 10u);
}

TEST_F(ListView, CellsCutShortShowTheirWholeTextAsToolTip) {
    window->setColumnWidth(Column::Path, 60); // room for "a.txt", not for the folder's path
    QTableView* list = test::listView(*window);
    auto tipOver = [&](const std::string& text) {
        const auto texts = shown();
        const int row = int(std::find(texts.begin(), texts.end(), text) - texts.begin());
        const QPoint at = list->visualRect(window->listingModel()->index(row, 0)).center();
        QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &tip);
    };
    tipOver("a.txt");
    EXPECT_FALSE(QToolTip::isVisible());
    tipOver(tree.path() + "/");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), tree.path() + "/");
    QToolTip::hideText();
}

TEST_F(ListView, CellsKeepTheirTextLeftToRightInAMirroredLayout) {
    struct Mirrored {
        Mirrored() { QApplication::setLayoutDirection(Qt::RightToLeft); }
        ~Mirrored() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } mirrored;
    QTableView* list = test::listView(*window);
    ASSERT_EQ(list->layoutDirection(), Qt::RightToLeft);
    auto* cells = qobject_cast<CutTextTips*>(list->itemDelegate());
    ASSERT_NE(cells, nullptr);
    struct Case {
        Column column;
        Qt::Alignment side; // where the mirrored layout puts the text
    };
    const Case cases[] = {
        {Column::Path, Qt::AlignRight},
        {Column::Written, Qt::AlignHCenter},
        {Column::SizeByte, Qt::AlignLeft},
    };
    const auto texts = shown();
    const int row = int(std::find(texts.begin(), texts.end(), tree.path() + "/") - texts.begin());
    ASSERT_LT(size_t(row), texts.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.column));
        // As the view starts each cell's drawing.
        QStyleOptionViewItem option;
        option.initFrom(list);
        cells->initStyleOption(&option, window->listingModel()->index(row, int(c.column)));
        EXPECT_EQ(option.direction, Qt::LeftToRight);
        EXPECT_EQ(QStyle::visualAlignment(option.direction, option.displayAlignment) &
                      Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute,
                  c.side);
    }
}

TEST_F(ListView, CtrlACtrlCCopiesTheRowsShownAsTheTabExportWritesThem) {
    clickHeading(Column::SizeByte); // the order shown, not the walk's
    QTableView* list = test::listView(*window);
    ASSERT_TRUE(test::activate(*window));
    list->setFocus();
    QTest::keySequence(list, QKeySequence("Ctrl+A"));
    QTest::keySequence(list, QKeySequence("Ctrl+C"));

    test::TempDir out;
    ASSERT_EQ(writeListingFile(out / "x.txt", window->listingModel()->view(),
                               window->search().options, ExportType::Tab),
              ExportResult::Written);
    std::string exported = test::readFile(out / "x.txt");
    exported.erase(0, exported.find("\r\n") + 2); // the title line is no row
    ASSERT_EQ(std::count(exported.begin(), exported.end(), '\n'), 10);
    // The lines of the file, with the LF line ends other programs take.
    for (size_t at; (at = exported.find("\r\n")) != std::string::npos;)
        exported.erase(at, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), exported);

    // Two rows picked apart: their lines in the order shown.
    auto* selection = list->selectionModel();
    selection->clearSelection();
    auto* model = window->listingModel();
    for (int row : {6, 2})
        selection->select(model->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keySequence(list, QKeySequence("Ctrl+C"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.count("\n"), 2);
    EXPECT_TRUE(copied.startsWith(model->index(2, 0).data().toString() + "\t"))
        << copied.toStdString();
}

TEST_F(ListView, MenuKeyOpensTheMenuOnTheCurrentRowWhereverThePointerIs) {
    QTableView* list = test::listView(*window);
    auto* model = window->listingModel();
    list->setCurrentIndex(model->index(6, 0));
    list->setFocus();
    QWidget* pointer = test::part<QWidget>(*window, "buttonBar");
    QTest::mouseMove(pointer, QPoint(200, 10));
    QWidget* opened = nullptr;
    QPoint at;
    QTimer::singleShot(0, window.get(), [&] {
        opened = QApplication::activePopupWidget();
        if (opened) {
            at = opened->pos();
            opened->close();
        }
    });
    // The menu key as the desktop passes it on: to the focus, at the pointer.
    QContextMenuEvent key(QContextMenuEvent::Keyboard,
                          list->mapFromGlobal(pointer->mapToGlobal(QPoint(200, 10))),
                          pointer->mapToGlobal(QPoint(200, 10)));
    QApplication::sendEvent(list, &key);
    QApplication::processEvents();
    ASSERT_EQ(opened, test::part<QMenu>(*window, "popupMenu"));
    const QRect cell = list->visualRect(model->index(6, 0));
    const QRect row(list->viewport()->mapToGlobal(QPoint(0, cell.top())),
                    QSize(list->viewport()->width(), cell.height()));
    EXPECT_TRUE(row.contains(at)) << at.x() << "," << at.y() << " outside " << row.x() << ","
                                  << row.y() << " " << row.width() << "x" << row.height();
}

TEST_F(ListView, EnterOpensTheFileAndTheMenuItsFolderOrItself) {
    std::vector<QUrl> opened;
    bool succeed = true;
    const FileOpener old = setFileOpener([&](const QUrl& url) {
        opened.push_back(url);
        return succeed;
    });
    auto* model = window->listingModel();
    auto rowOf = [&](const std::string& text) {
        const auto texts = shown();
        return int(std::find(texts.begin(), texts.end(), text) - texts.begin());
    };
    QTableView* list = test::listView(*window);
    auto makeCurrent = [&](int row) {
        list->setCurrentIndex(model->index(row, 0));
        list->setFocus();
    };
    const QString dir = QString::fromStdString(tree.path());

    makeCurrent(rowOf("c.txt")); // listed without its path: the heading gives it
    QTest::keyClick(list, Qt::Key_Return);
    test::action(*window, "openFolderAction")->trigger();
    makeCurrent(rowOf(tree / "Old/")); // a heading opens its own folder
    test::action(*window, "openAction")->trigger();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(dir + "/Old/c.txt"),
                                         QUrl::fromLocalFile(dir + "/Old/"),
                                         QUrl::fromLocalFile(dir + "/Old/")}));

    // A sub-total is no file: nothing to open.
    opened.clear();
    makeCurrent(int(shown().size()) - 1);
    ASSERT_TRUE(shown().back().starts_with("Sub Total"));
    window->openCurrent();
    EXPECT_FALSE(test::action(*window, "openAction")->isEnabled());
    EXPECT_TRUE(opened.empty());

    // A file the desktop cannot open is reported.
    succeed = false;
    makeCurrent(rowOf("b.txt"));
    window->openCurrent();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not open " + dir + "/b.txt");
    EXPECT_EQ(boxes.boxes[0].caption, "Open");
    setFileOpener(old);
}

TEST_F(ListView, OpenOfAFileNoApplicationTakesSaysSoNamingTheFile) {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        GTEST_SKIP() << "no xdg-open";
    // No desktop and no browser: xdg-open's plain way, which finds nothing for an
    // unknown kind of file.
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    test::ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    test::ScopedEnv browser("BROWSER", "pellex-test-no-such-browser");
    test::writeFile(tree / "Old/data.pellex-unknown", std::string("\x01\x02\xfe\xff", 4));
    test::writeFile(tree / "Old/gone.pellex-unknown", "x");
    test::writeFile(tree / "Old/b\xff.pellex-unknown", "x"); // its name is not UTF-8
    window->listDirectory(tree.path());
    ASSERT_TRUE(test::activate(*window));
    test::removeTree(tree / "Old/gone.pellex-unknown"); // since it was listed

    struct Case {
        std::string name; // as shown
        std::string says;
    };
    const std::string old = tree / "Old/";
    const std::string notUtf8 = "b\uFFFD.pellex-unknown";
    const Case cases[] = {
        {"data.pellex-unknown", "No application could open " + old + "data.pellex-unknown."},
        {"gone.pellex-unknown", old + "gone.pellex-unknown does not exist."},
        // Found by its bytes, not by the name shown.
        {notUtf8, "No application could open " + old + notUtf8 + "."},
    };
    QTableView* list = test::listView(*window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        const auto texts = shown();
        const int row = int(std::find(texts.begin(), texts.end(), c.name) - texts.begin());
        ASSERT_LT(size_t(row), texts.size());
        list->setCurrentIndex(window->listingModel()->index(row, 0));
        test::action(*window, "openAction")->trigger();
        // The launcher runs on its own; the window hears when it ends.
        for (int i = 0; i < 1000 && boxes.boxes.empty(); ++i)
            QTest::qWait(10);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), c.says);
        EXPECT_EQ(boxes.boxes[0].caption, "Open");
    }
}

} // namespace
} // namespace pellex
