#include "PrintTestSupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

namespace pellex::test {

void setUpPdfPrinter(QPrinter& printer, const std::string& fileName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(fileName));
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 10), QPageSize::Inch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

std::vector<std::vector<std::string>> readPdfPages(const std::string& fileName) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(fileName), QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string out = p.readAllStandardOutput().toStdString();
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    auto endLine = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            pages.back().push_back(line);
        line.clear();
    };
    for (char c : out) {
        if (c == '\n') {
            endLine();
        } else if (c == '\f') {
            endLine();
            pages.emplace_back();
        } else {
            line += c;
        }
    }
    endLine();
    if (pages.back().empty())
        pages.pop_back(); // pdftotext ends every page with a form feed
    return pages;
}

void fillRows(Search& options, int count) {
    for (int i = 1; i <= count; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "row%04d", i);
        options.rows.append(
            {path, "c" + std::string(path + 3), "a", "w", "Archived", "2KB", "1500"});
    }
    options.maxPathLength = 9; // some room after the path
}

bool RecordingCanvas::beginPage(int32_t pageNumber) {
    pages.push_back(pageNumber);
    return true;
}

void RecordingCanvas::drawText(int32_t x, int32_t y, std::string_view text) {
    texts.push_back({int32_t(pages.size()) - 1, x, y, std::string(text)});
}

std::vector<RecordingCanvas::Text> RecordingCanvas::onPage(size_t i) const {
    std::vector<Text> out;
    for (const Text& t : texts)
        if (t.page == int32_t(i))
            out.push_back(t);
    return out;
}

} // namespace pellex::test
