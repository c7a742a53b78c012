// SPDX-License-Identifier: MIT
// Printouts read back from real PDFs: no two texts of a line overlap, nothing
// runs off the page, names come out as they are stored. Both ways of printing
// take part: pellex-list --pdf and the print window's Print button.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "dialogs/PrintWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sys/stat.h>

using namespace pellex;

namespace {

// 15:51:27 on Wednesday 16 December 2026, UTC: a long time text in either clock.
constexpr int64_t kAfternoon = 1797436287;

// A folder with names that fonts like to join ("fi", "ffl"), a Unicode name,
// a hidden read-only file and a sub-folder.
struct NameTree {
    // depth: how long the path above the listed folder is, at least.
    explicit NameTree(size_t depth = 0) {
        root = dir.path();
        while (root.size() < depth) {
            root += "/folder-with-a-long-name";
            test::makeDir(root);
        }
        root += "/Reports";
        test::makeDir(root);
        test::makeDir(root + "/sub");
        for (const char* name : {"file2.txt", "office.doc", "waffle.bin", "affluent.txt",
                                 "shuffle flow.txt", "Ünïcödé façade.txt", "sub/fifty.txt"})
            add(name);
        add(".hidden");
        ::chmod((root + "/.hidden").c_str(), 0444);
    }
    void add(const std::string& name) {
        test::writeFile(root + "/" + name, "some bytes");
        test::setTimes(root + "/" + name, kAfternoon, kAfternoon);
        names.push_back(name.substr(name.rfind('/') + 1));
    }
    test::TempDir dir;
    std::string root;
    std::vector<std::string> names;
};

struct Layout {
    bool portrait, twelveHour;
    std::string name() const {
        return std::string(portrait ? "portrait" : "landscape") + (twelveHour ? ", 12" : ", 24") +
               "-hour";
    }
};
constexpr Layout kLayouts[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// pellex-list --pdf with every option on, header and footer as given.
void printWithTool(const std::string& folder, const Layout& layout, const std::string& pdf) {
    QStringList args = {QStringLiteral("-q"),       QStringLiteral("--header"),
                        QStringLiteral("contents"), QStringLiteral("--footer"),
                        QStringLiteral("page-of"),  QStringLiteral("--pdf"),
                        QString::fromStdString(pdf)};
    if (layout.portrait)
        args << QStringLiteral("--portrait");
    if (layout.twelveHour)
        args << QStringLiteral("--no-military-time");
    args << QString::fromStdString(folder);
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/pellex-list", args);
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The same listing through the print window, on an A4 PDF printer with its margins,
// with the same header and footer.
void printWithWindow(const std::string& folder, const Layout& layout, const std::string& pdf) {
    FormatOptions options;
    options.militaryTime = !layout.twelveHour;
    Search search(options);
    search.searchTree(folder + "/");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf));
    printer->setPageSize(QPageSize(QPageSize::A4));
    PrintWindow window(nullptr, search, folder + "/", std::move(printer));
    window.findChild<QRadioButton*>(layout.portrait ? "portraitButton" : "landscapeButton")
        ->click();
    window.findChild<QComboBox*>("headerCombo")->setCurrentIndex(int(PageLine::Contents));
    auto* footer = window.findChild<QComboBox*>("footerCombo");
    footer->setCurrentIndex(int(PageLine::PageOf));
    emit footer->activated(int(PageLine::PageOf)); // the footer follows a click
    auto saved = PrintWindow::printDialogRunner();
    PrintWindow::printDialogRunner() = [](QPrinter&, QWidget*) { return true; };
    window.findChild<QPushButton*>("printButton")->click();
    PrintWindow::printDialogRunner() = saved;
}

} // namespace

TEST(PrintLegibility, NoOverlapAndNothingOffThePage) {
    NameTree tree;
    for (const Layout& layout : kLayouts) {
        for (auto print : {printWithTool, printWithWindow}) {
            SCOPED_TRACE(layout.name() + (print == printWithTool ? ", pellex-list" : ", window"));
            const std::string pdf = tree.dir / "out.pdf";
            print(tree.root, layout, pdf);
            const std::vector<test::PdfPage> pages = test::readPdfWords(pdf);
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(pages[0].width < pages[0].height, layout.portrait);
            test::expectLegible(pages);
            // Landscape has room for every path: each name reads back as stored.
            if (!layout.portrait) {
                const std::string text = test::readPdfText(pdf);
                for (const std::string& name : tree.names)
                    EXPECT_NE(text.find(name), std::string::npos) << name;
            }
        }
    }
}

TEST(PrintLegibility, LongPathsGiveUpTheirFolderPart) {
    // A folder deep enough that one file's path has 150 characters.
    NameTree tree(100);
    ASSERT_LT(tree.root.size(), 130u);
    const std::string name(150 - (tree.root.size() + 1) - 4, 'x');
    tree.add(name + ".txt");
    ASSERT_EQ((tree.root + "/" + name + ".txt").size(), 150u);

    for (const Layout& layout : {kLayouts[0], kLayouts[3]}) {
        for (auto print : {printWithTool, printWithWindow}) {
            SCOPED_TRACE(layout.name() + (print == printWithTool ? ", pellex-list" : ", window"));
            const std::string pdf = tree.dir / "out.pdf";
            print(tree.root, layout, pdf);
            test::expectLegible(test::readPdfWords(pdf));
            // The name is what the paper is for: the folder part gives way from the
            // front, "…" and what is left of it, and the name stays whole (a cut in
            // the middle of the path took the name on a portrait page).
            const std::string text = test::readPdfText(pdf);
            EXPECT_TRUE(std::regex_search(text, std::regex("…[^ ]*/" + name + "\\.txt"))) << text;
        }
    }
}

namespace {

// A page's words by line, top to bottom, each line's words left to right.
std::vector<std::vector<test::PdfWord>> linesOf(const test::PdfPage& page) {
    std::map<long, std::vector<test::PdfWord>> lines;
    for (const test::PdfWord& w : page.words)
        lines[std::lround(w.yMin * 10)].push_back(w);
    std::vector<std::vector<test::PdfWord>> out;
    for (auto& [top, words] : lines) {
        std::sort(words.begin(), words.end(),
                  [](const test::PdfWord& a, const test::PdfWord& b) { return a.xMin < b.xMin; });
        out.push_back(words);
    }
    return out;
}

// What pdfinfo says of the document under key ("Title", "Creator").
std::string pdfInfo(const std::string& pdf, const std::string& key) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    EXPECT_TRUE(info.waitForFinished(60000));
    std::smatch m;
    const std::string out = info.readAllStandardOutput().toStdString();
    const std::regex line("(^|\n)" + key + ": *([^\n]*)");
    return std::regex_search(out, m, line) ? std::string(m[2]) : std::string();
}

// Files named up to 120 characters in folders nested so deep that the longest
// paths have some 250, beside a folder of more files than a page holds; the
// sizes differ in their number of digits.
struct LongNameTree {
    LongNameTree() {
        deep = dir.path();
        while (deep.size() < 125) {
            deep += "/folder-with-a-long-name";
            test::makeDir(deep);
        }
        const std::string phrase = "Quarterly report of the northern region, with figures and "
                                   "notes from every office; the second draft of the year.pdf";
        for (size_t length : {10, 30, 60, 90, 120})
            add(deep, phrase.substr(0, length - 4) + ".txt", length * 97);
        add(deep, "Ünïcödé façade – résumé for the año ÆØÅ.odt", 5);
        many = dir.path() + "/many";
        test::makeDir(many);
        for (int i = 1; i <= 80; ++i)
            add(many, "entry-" + std::to_string(i) + ".dat", size_t(i * i * i * 13));
    }
    void add(const std::string& folder, const std::string& name, size_t bytes) {
        test::writeFile(folder + "/" + name, std::string(bytes, 'b'));
        test::setTimes(folder + "/" + name, kAfternoon, kAfternoon);
        names.push_back(name);
    }
    test::TempDir dir;
    std::string deep, many;
    std::vector<std::string> names;
};

} // namespace

TEST(PrintLegibility, NamesComeWholeSizesAlignAndFoldersGoOn) {
    // The height of a word printed at the designed 8 points, to read the print
    // size by.
    double designedHeight = 0;
    {
        NameTree small;
        const std::string pdf = small.dir / "small.pdf";
        printWithTool(small.root, kLayouts[0], pdf);
        const auto pages = test::readPdfWords(pdf);
        ASSERT_FALSE(pages.empty());
        ASSERT_FALSE(pages[0].words.empty());
        designedHeight = pages[0].words[0].yMax - pages[0].words[0].yMin;
    }
    LongNameTree tree;
    for (const Layout& layout : kLayouts) {
        for (auto print : {printWithTool, printWithWindow}) {
            SCOPED_TRACE(layout.name() + (print == printWithTool ? ", pellex-list" : ", window"));
            const std::string pdf = tree.dir / "out.pdf";
            print(tree.dir.path(), layout, pdf);
            const std::vector<test::PdfPage> pages = test::readPdfWords(pdf);
            ASSERT_GT(pages.size(), 1u);
            test::expectLegible(pages);

            // The print shrinks for the names no further than its least size for them.
            const test::PdfWord& first = pages[0].words[0];
            const double points = 8 * (first.yMax - first.yMin) / designedHeight;
            EXPECT_GE(points, kLeastNamePointSize - 0.05);
            const std::vector<std::vector<std::string>> text = test::readPdfPages(pdf);
            std::string all;
            for (const auto& page : text)
                for (const std::string& line : page)
                    all += line + "\n";
            // Every name whole, the longest on a line of its own in portrait.
            for (const std::string& name : tree.names)
                EXPECT_NE(all.find(name), std::string::npos) << name;

            // Each page says it is one of as many as there are; a page that goes
            // on with a folder's files starts with its heading, "(continued)".
            bool continued = false;
            for (size_t p = 0; p < text.size(); ++p) {
                ASSERT_GE(text[p].size(), 4u);
                EXPECT_EQ(text[p].back(),
                          "Page " + std::to_string(p + 1) + " of " + std::to_string(text.size()));
                if (p == 0)
                    continue;
                const std::string& top = text[p][2]; // after the header and the titles
                const bool heading = top.find(" Directory") != std::string::npos;
                EXPECT_TRUE(heading || top.ends_with("/ (continued)")) << top;
                continued = continued || top == tree.many + "/ (continued)";
            }
            EXPECT_TRUE(continued);

            // The sizes end where their titles end, to a printer pixel (0.12 points
            // at 600 dpi).
            for (const test::PdfPage& page : pages) {
                double kbEnd = -1, bytesEnd = -1;
                for (const auto& line : linesOf(page)) {
                    for (const test::PdfWord& w : line) {
                        if (w.text == "Size/KB")
                            kbEnd = w.xMax;
                        if (w.text == "Size/Bytes")
                            bytesEnd = w.xMax;
                    }
                    const test::PdfWord& last = line.back();
                    if (line.size() < 2 ||
                        !std::regex_match(line[line.size() - 2].text, std::regex("\\d+KB")))
                        continue;
                    EXPECT_NEAR(line[line.size() - 2].xMax, kbEnd, 0.15) << last.text;
                    EXPECT_TRUE(std::regex_match(last.text, std::regex("\\d+"))) << last.text;
                    EXPECT_NEAR(last.xMax, bytesEnd, 0.15) << last.text;
                }
            }

            // The document says what it lists and who made it.
            EXPECT_EQ(pdfInfo(pdf, "Title"), tree.dir.path() + "/");
            EXPECT_EQ(pdfInfo(pdf, "Creator"), std::string("Trelm Pellex ") + PELLEX_VERSION);
        }
    }
}

TEST(PrintLegibility, ADirectoryRowAloneKeepsItsTitlesApart) {
    Search search;
    search.rows.append({"/data/", "", "", "", "Directory", "", ""});
    test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    test::setUpPdfPrinter(printer, dir / "out.pdf");
    ASSERT_EQ(printListing(printer, search.rows, search.options, 0, {}), PrintResult::Printed);
    const auto pages = test::readPdfWords(dir / "out.pdf");
    test::expectLegible(pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(std::regex_match(test::readPdfPages(dir / "out.pdf")[0][0],
                                 std::regex("Path/File +Created +Last Access +Written Last +"
                                            "Attributes +Size/KB +Size/Bytes")));
}
