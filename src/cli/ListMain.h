#pragma once

#include "cli/ListOptions.h"

#include <QStringList>
#include <string>

namespace pellex {

// Prints the listing to o.pdf; false with the reason in error.
using PdfPrinter = bool (*)(const ListOptions& o, const Search& engine,
                            const std::string& searchPath, std::string& error);

// Runs pellex-list; returns its exit status. --pdf needs printPdf.
int runList(const QStringList& args, PdfPrinter printPdf = nullptr);

// The PdfPrinter of the print window's run (ListPdf.cpp, in pellex-list-print).
bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& searchPath,
                     std::string& error);

} // namespace pellex
