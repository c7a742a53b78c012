#pragma once

#include "cli/ListOptions.h"

#include <QStringList>
#include <string>

namespace pellex {

// Runs pellex-list; returns its exit status.
int RunList(const QStringList& args);

// Prints the listing to o.pdf through the print window's run (ListPdf.cpp).
bool PrintListingPdf(const ListOptions& o, const TrelmFormatOptions& engine,
                     const std::string& searchPath, std::string& error);

} // namespace pellex
