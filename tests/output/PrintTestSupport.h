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

// Rows "row0001" ... with all seven fields filled; MaxPathLength 9.
void fillRows(Search& options, int count);

// Records what a run draws.
class RecordingCanvas : public PrintCanvas {
public:
    struct Text {
        int32_t page, x, y;
        std::string text;
    };
    bool beginDocument() override { return true; }
    bool beginPage(int32_t pageNumber) override;
    void drawText(int32_t x, int32_t y, std::string_view text) override;
    bool endDocument() override { return true; }
    void abortDocument() override {}

    std::vector<int32_t> pages; // page numbers in the order begun
    std::vector<Text> texts;
    // The texts drawn on page index i (0 based, in order begun).
    std::vector<Text> onPage(size_t i) const;
};

} // namespace pellex::test
