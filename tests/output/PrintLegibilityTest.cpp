// SPDX-License-Identifier: MIT
// Printouts read back from real PDFs: no two texts of a line overlap, nothing
// runs off the page, names come out as they are stored. Both ways of printing
// take part: pellex-list --pdf and the print window's Print button.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "dialogs/PrintWindow.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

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

// The same listing through the print window, on an A4 PDF printer with its margins.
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

TEST(PrintLegibility, LongPathsShortenedInTheMiddle) {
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
            // On paper only: the end of the name stays, the middle of the path gives way.
            const std::string text = test::readPdfText(pdf);
            EXPECT_NE(text.find("…"), std::string::npos);
            // Portrait with 12-hour times leaves the path little more than its title
            // ("/tm…txt"; how much depends on today's date in the creation column).
            if (layout.portrait)
                EXPECT_TRUE(std::regex_search(text, std::regex("…[x.]{0,5}txt"))) << text;
            else
                EXPECT_NE(text.find("xxxxx.txt"), std::string::npos) << text;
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
