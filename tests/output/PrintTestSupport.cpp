// SPDX-License-Identifier: MIT
#include "PrintTestSupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

namespace pellex::test {

// Produces PDF files for print tests and reads them back through the pdftotext command, so a test
// can judge what landed on the paper. Text goes one way, from readPdfText into readPdfPages, which
// cuts it into pages and lines; word boxes go another, from readPdfWords into expectLegible.
// RecordingCanvas needs no PDF: it keeps drawn texts in memory, filed under the page begun last,
// so beginPage has to come before drawText. fillRows supplies predictable rows to print.
void setUpPdfPrinter(QPrinter& printer, const std::string& fileName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(fileName));
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 10), QPageSize::Inch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

namespace {

// Blocks until the tool is done and returns its standard output, which the "-" argument selects in
// place of an output file.
std::string runPdfToText(const QString& option, const std::string& fileName) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {option, QString::fromStdString(fileName), QStringLiteral("-")});
    // EXPECT does not leave the function, so after a failure the callers still get a string,
    // perhaps an empty one.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

std::string unescapeXml(std::string text) {
    // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", but decoding "&amp;" first
    // would turn it into "<".
    static const std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    // Each search resumes behind the character just put in, so "&amp;amp;" becomes "&amp;" and is
    // not decoded twice.
    for (const auto& [entity, c] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), 1, c);
    return text;
}

} // namespace

std::string readPdfText(const std::string& fileName) {
    return runPdfToText(QStringLiteral("-layout"), fileName);
}

std::vector<PdfPage> readPdfWords(const std::string& fileName) {
    const std::string out = runPdfToText(QStringLiteral("-bbox-layout"), fileName);
    static const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    // Coordinates may carry a minus sign here, so that a word off the sheet is still read and
    // expectLegible can report it.
    static const std::regex word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*)</word>)re");
    std::vector<PdfPage> pages;
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        // A word belongs to the page element read last. Words before the first page are skipped,
        // since back() needs a non-empty vector. The matches point into line, so they are used
        // before the next getline.
        if (std::regex_search(line, m, page)) {
            pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
        } else if (std::regex_search(line, m, word) && !pages.empty()) {
            pages.back().words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                          std::stod(m[4]), unescapeXml(m[5])});
        }
    }
    return pages;
}

void expectLegible(const std::vector<PdfPage>& pages) {
    for (size_t p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages[p];
        // The words of one printed line share their top, whatever pdftotext
        // makes of its lines and blocks.
        std::map<long, std::vector<PdfWord>> lines;
        for (const PdfWord& w : page.words) {
            EXPECT_GE(w.xMin, 0) << "page " << p + 1 << ": " << w.text;
            EXPECT_LE(w.xMax, page.width) << "page " << p + 1 << ": " << w.text;
            EXPECT_GE(w.yMin, 0) << "page " << p + 1 << ": " << w.text;
            EXPECT_LE(w.yMax, page.height) << "page " << p + 1 << ": " << w.text;
            // The key is the top in tenths of a point, rounded: 71.98 and 72.04 both give 720 and
            // count as one line.
            lines[std::lround(w.yMin * 10)].push_back(w);
        }
        for (auto& [top, words] : lines) {
            // Once sorted by left edge, comparing neighbours is enough: a word that reaches into a
            // later one also reaches into the one right after it. Words that just touch pass.
            std::sort(words.begin(), words.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
            for (size_t i = 1; i < words.size(); ++i)
                EXPECT_LE(words[i - 1].xMax, words[i].xMin)
                    << "page " << p + 1 << ": \"" << words[i - 1].text << "\" runs into \""
                    << words[i].text << "\"";
        }
    }
}

std::vector<std::vector<std::string>> readPdfPages(const std::string& fileName) {
    const std::string out = readPdfText(fileName);
    // Starts with one open page, so that pages.back() is valid before any character is read.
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
            // A form feed also ends a line that had no newline. A blank page in the middle stays
            // as an empty entry, which keeps later page indexes right.
            endLine();
            pages.emplace_back();
        } else {
            line += c;
        }
    }
    // Takes in a last line without a newline. For "a\n\fb\n\f" the loop leaves three pages, the
    // last one empty, and two remain after the pop.
    endLine();
    if (pages.back().empty())
        pages.pop_back(); // pdftotext ends every page with a form feed
    return pages;
}

void fillRows(Search& options, int count) {
    for (int i = 1; i <= count; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "row%04d", i);
        // Skipping the three letters "row" gives the second field the same digits: "row0012" goes
        // with "c0012".
        options.rows.append(
            {path, "c" + std::string(path + 3), "a", "w", "Archived", "2KB", "1500"});
    }
    options.totals.maxPathLength = 9; // some room after the path
}

bool RecordingCanvas::beginPage(int32_t pageNumber) {
    pages.push_back(pageNumber);
    return true;
}

// Stores the 0 based index of the current page, not its number, and copies the text because a
// string_view does not own its characters.
void RecordingCanvas::drawText(int32_t x, int32_t y, std::string_view text, int32_t room) {
    texts.push_back({int32_t(pages.size()) - 1, x, y, std::string(text), room});
}

// If pages 3 and 5 were begun, onPage(1) returns the texts of page 5, in drawing order.
std::vector<RecordingCanvas::Text> RecordingCanvas::onPage(size_t i) const {
    std::vector<Text> out;
    for (const Text& t : texts)
        if (t.page == int32_t(i))
            out.push_back(t);
    return out;
}

} // namespace pellex::test
