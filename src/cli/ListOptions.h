#pragma once

#include "output/Export.h"
#include "search/Search.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>

namespace pellex {

// What pellex-list was asked to do.
struct ListOptions {
    FormatOptions flags;
    std::string directory; // raw bytes, as given
    ExportType type = ExportType::Comma;
    std::string output; // empty: standard output
    std::string pdf;    // empty: no PDF
    bool portrait = false;
    int header = 0; // the print window's choices: none, contents, page, page-of
    int footer = 0;
    std::optional<double> spacing; // empty: the default spacing
    bool quiet = false;
};

struct ParsedArgs {
    enum Outcome { Run, Help, Version, Usage } outcome = Run;
    ListOptions options;
    std::string error; // one line, for Usage
};

// The command-line option names of the fifteen flags, in storage order.
extern const char* const kFlagOptionNames[15];

// Parses arguments (argv[0] included). storedFlags is asked only for --saved.
ParsedArgs parseListArgs(const QStringList& args,
                         const std::function<FormatOptions()>& storedFlags);
QString listUsage();

} // namespace pellex
