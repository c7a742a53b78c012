#pragma once

#include "search/Search.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// The two file types of the save dialog, by their filter index.
enum class ExportType { Comma = 1, Tab = 2 };

std::string_view exportSeparator(ExportType type);
std::string_view exportExtension(ExportType type); // ".csv" or ".txt"
std::string_view exportTitle(Column c);

// The columns a line holds: Path always, the others while their flag is on.
std::vector<Column> exportColumns(const FormatOptions& flags);

// Replaces the extension (from the last "." after the last "/") or appends one.
std::string changeFileExtension(const std::string& name, std::string_view ext);

// Appends one line, CR LF included. A field holding the separator character, a
// double quote, CR or LF is quoted with inner quotes doubled; any other field is
// written exactly as stored. Without a last column the line ends in a separator.
void appendExportLine(std::string& out, const ListingRow& row, const std::vector<Column>& columns,
                      ExportType type);
void appendTitleLine(std::string& out, const std::vector<Column>& columns, ExportType type);

enum class ExportResult { Written, Cancelled, OpenFailed, WriteFailed };

// Writes the title line and every row to fd, which stays open. status may be null;
// with a status it gets its caption, "Files left: " N " File: " path per row, is asked for
// cancel before each row, and the application's pump runs after each row.
ExportResult writeListingTo(int fd, const ListingStore& rows, const FormatOptions& flags,
                            ExportType type, SearchStatus* status);
// Creates or empties fileName and writes it; the close is checked too. The
// status comes from onOpened, called once the file is open, so no status window
// shows for a file that cannot be opened.
ExportResult writeListingFile(const std::string& fileName, const ListingStore& rows,
                              const FormatOptions& flags, ExportType type,
                              const std::function<SearchStatus*()>& onOpened = {});

} // namespace pellex
