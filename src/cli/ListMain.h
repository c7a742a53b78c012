#pragma once

#include "cli/ListOptions.h"

#include <QStringList>
#include <string>

namespace pellex {

// Runs pellex-list; returns its exit status.
int runList(const QStringList& args);

// Prints the listing to o.pdf through the print window's run (ListPdf.cpp).
bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& searchPath,
                     std::string& error);

} // namespace pellex
