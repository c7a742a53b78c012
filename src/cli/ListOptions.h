// SPDX-License-Identifier: MIT
#pragma once

#include "output/Export.h"
#include "search/Search.h"
#include "search/Selection.h"
#include "search/SortingSink.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellex {

enum class ListFormat { Csv, Txt, Json, Sha256sum, Markdown, Html };

// What pellex-list was asked to do. Names are raw bytes exactly as given.
struct ListOptions {
    FormatOptions flags;
    WalkLimits limits; // --max-depth, --one-file-system, --exclude, --exclude-from
    std::vector<std::string> directories; // at least one: "." when none was given
    ListFormat format = ListFormat::Csv;
    bool isoTimes = false;         // --time-style=iso
    std::optional<FileOrder> sort; // --sort
    std::string output;            // empty: standard output
    std::string pdf;               // empty: no PDF
    bool portrait = false;
    int header = 0; // the print window's choices: none, contents, page, page-of
    int footer = 0;
    std::optional<double> spacing; // empty: the default spacing
    bool quiet = false;
    // --compare: the old snapshot, and each DIRECTORY or the new snapshot as
    // given (none: the snapshot's own roots).
    std::string compare;
    std::vector<std::string> compareWith;
    std::string verify;  // --verify: a snapshot with checksums, or checksum lines
    Selection selection; // --filter; empty: every row

    ExportType exportType() const {
        return format == ListFormat::Txt ? ExportType::Tab : ExportType::Comma;
    }
};

struct ParsedArgs {
    enum Outcome { Run, Help, Version, Usage } outcome = Run;
    ListOptions options;
    std::string error; // one line without the program name, for Usage
};

// One command-line option. The parser, --help and the shell completions are all
// made from the one table of them.
struct OptionSpec {
    std::string longName;
    char shortName = 0;               // 0: none
    std::string valueName;            // empty: a switch
    std::string help;                 // empty: described with the format flags
    std::vector<std::string> choices; // the values it takes, when they are few
};

const std::vector<OptionSpec>& listOptionTable();

// Parses the arguments after the program name. storedFlags is asked only for --saved.
ParsedArgs parseListArgs(const std::vector<std::string>& args,
                         const std::function<FormatOptions()>& storedFlags);
std::string listUsage();

} // namespace pellex
