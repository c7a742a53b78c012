// SPDX-License-Identifier: MIT
#pragma once

#include "cli/ListOptions.h"

#include <functional>
#include <string>

namespace pellex {

// How a PDF run ended when it did not print.
struct PdfOutcome {
    std::string error;        // why it failed, as a person reads it
    bool stopped = false;     // stopRequested said yes between pages
    bool outOfMemory = false; // after rowsPrinted rows
    size_t rowsPrinted = 0;
};

// Prints the listing to o.pdf ("-": standard output) under the given title;
// false with the outcome. stopRequested is asked before each page. The file is
// replaced only by a whole PDF.
using PdfPrinter = bool (*)(const ListOptions& o, const Search& engine, const std::string& title,
                            const std::function<bool()>& stopRequested, PdfOutcome& outcome);

// Runs pellex-list on the arguments as the process got them; returns its exit
// status. Without printPdf, --pdf runs pellex-list-print, which has one.
int runList(int argc, char** argv, PdfPrinter printPdf = nullptr);

// The PdfPrinter of the print window's run (ListPdf.cpp, in pellex-list-print).
bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& title,
                     const std::function<bool()>& stopRequested, PdfOutcome& outcome);

} // namespace pellex
