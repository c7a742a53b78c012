#pragma once

#include "search/Dodirsearch.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// The two file types of the save dialog, by their filter index.
enum class ExportType { Comma = 1, Tab = 2 };

std::string_view ExportSeparator(ExportType type);
std::string_view ExportExtension(ExportType type); // ".csv" or ".txt"
std::string_view ExportTitle(Column c);

// The columns a line holds: Path always, the others while their flag is on.
std::vector<Column> ExportColumns(const TrelmFlags& flags);

// Replaces the extension (from the last "." after the last "/") or appends one.
std::string ChangeFileExt(const std::string& name, std::string_view ext);

// Appends one line, CR LF included. A field holding the separator character, a
// double quote, CR or LF is quoted with inner quotes doubled; any other field is
// written exactly as stored. Without a last column the line ends in a separator.
void AppendExportLine(std::string& out, const TrelmFileListing& row,
                      const std::vector<Column>& columns, ExportType type);
void AppendTitleLine(std::string& out, const std::vector<Column>& columns, ExportType type);

enum class ExportResult { Written, Cancelled, OpenFailed, WriteFailed };

// Writes the title line and every row to fd, which stays open. status may be null;
// with a status it gets its caption, "Files left: " N " File: " path per row, is asked for
// cancel before each row, and the application's pump runs after each row.
ExportResult WriteListingTo(int fd, const TrelmListings& rows, const TrelmFlags& flags,
                            ExportType type, TrelmStatus* status);
// Creates or empties fileName and writes it; the close is checked too. The
// status comes from onOpened, called once the file is open, so no status window
// shows for a file that cannot be opened.
ExportResult WriteListingFile(const std::string& fileName, const TrelmListings& rows,
                              const TrelmFlags& flags, ExportType type,
                              const std::function<TrelmStatus*()>& onOpened = {});

} // namespace pellex
