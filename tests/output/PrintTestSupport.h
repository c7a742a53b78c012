// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"

#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace pellex::test {

// A PDF printer at 600 dpi on an 8 x 10 inch sheet without margins: a line is
// 93 pixels, so a landscape page (8 inches high) holds 51 lines, a portrait one 64.
void setUpPdfPrinter(QPrinter& printer, const std::string& fileName);

// The pages of a PDF as pdftotext -layout reads them: lines without trailing
// blanks, empty lines dropped. Fails the test when the file cannot be read.
std::vector<std::vector<std::string>> readPdfPages(const std::string& fileName);

// A word of a PDF page as pdftotext -bbox-layout places it, in points.
struct PdfWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};
struct PdfPage {
    double width, height;
    std::vector<PdfWord> words;
};
std::vector<PdfPage> readPdfWords(const std::string& fileName);

// Fails the test for two words of one printed line that overlap, and for a word
// that is not wholly on its page.
void expectLegible(const std::vector<PdfPage>& pages);

// The whole text of a PDF as pdftotext -layout reads it.
std::string readPdfText(const std::string& fileName);

// Rows "row0001" ... with all seven fields filled; MaxPathLength 9.
void fillRows(Search& options, int count);

// Records what a run draws.
class RecordingCanvas : public PrintCanvas {
public:
    struct Text {
        int32_t page, x, y;
        std::string text;
        int32_t room = kAnyWidth;
    };
    bool beginDocument(double size) override {
        pointSize = size;
        return true;
    }
    bool beginPage(int32_t pageNumber) override;
    void drawText(int32_t x, int32_t y, std::string_view text, int32_t room) override;
    // Ten pixels a byte: enough to place right-aligned texts by.
    int32_t textWidth(std::string_view text) const override { return 10 * int32_t(text.size()); }
    bool endDocument() override { return true; }
    void abortDocument() override {}

    std::vector<int32_t> pages; // page numbers in the order begun
    std::vector<Text> texts;
    double pointSize = 0;
    // The texts drawn on page index i (0 based, in order begun).
    std::vector<Text> onPage(size_t i) const;
};

} // namespace pellex::test
