#pragma once

#include "cli/ListOptions.h"

#include <string>

namespace pellex {

// Prints the listing to o.pdf under the given title; false with the reason in error.
using PdfPrinter = bool (*)(const ListOptions& o, const Search& engine, const std::string& title,
                            std::string& error);

// Runs pellex-list on the arguments as the process got them; returns its exit
// status. Without printPdf, --pdf runs pellex-list-print, which has one.
int runList(int argc, char** argv, PdfPrinter printPdf = nullptr);

// The PdfPrinter of the print window's run (ListPdf.cpp, in pellex-list-print).
bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& title,
                     std::string& error);

} // namespace pellex
