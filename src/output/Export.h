// SPDX-License-Identifier: MIT
#pragma once

#include "search/ColumnTable.h"
#include "search/ListingView.h"
#include "search/Search.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pellex {

// The two file types of the save dialog, by their filter index.
enum class ExportType { Comma = 1, Tab = 2 };

std::string_view exportSeparator(ExportType type);
std::string_view exportExtension(ExportType type); // ".csv" or ".txt"

// The columns a line holds, as the column table shows them for the flags.
std::vector<Column> exportColumns(const FormatOptions& flags);
// The columns of a change report's line: its status, then the listing's.
std::vector<Column> changeColumns(const FormatOptions& flags);

// Replaces the extension (from the last "." after the last "/") or appends one.
std::string changeFileExtension(const std::string& name, std::string_view ext);

// Appends one line, its end included: CR LF in a file, LF on the clipboard. A
// field holding the separator character, a double quote, CR or LF, or starting or
// ending with a space, is quoted with inner quotes doubled; any other field is
// written exactly as stored. Without a last column the line ends in a separator.
void appendExportLine(std::string& out, const ListingRow& row, const std::vector<Column>& columns,
                      ExportType type, std::string_view lineEnd = "\r\n");
void appendTitleLine(std::string& out, const std::vector<Column>& columns, ExportType type,
                     const FormatOptions& flags);

enum class ExportResult { Written, Cancelled, OpenFailed, WriteFailed, NotRegular };

// Writes a line per row to fd as rows come. Lines collect in a buffer written
// out in whole lines; where fd can be cut back (a file), a failed write leaves
// whole lines only. After a failure rows are no longer taken. Subclasses say
// what a row's line is.
class LineWriter : public RowSink {
public:
    explicit LineWriter(int fd);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // On std::bad_alloc the buffer keeps only the lines before this one.
    void row(const ListingRow& texts, const RowFacts& facts) final;
    // Rows taken so far.
    size_t lines() const { return lines_; }
    // Writes what is buffered; false (errno set) when a write failed, now or before.
    bool flush();
    // Ends the output as its format ends (a page its closing tags), also after
    // a cancel, and writes what is buffered; false as flush().
    bool finish();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

protected:
    virtual void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) = 0;
    // What follows the last row; nothing for a format of lines alone.
    virtual void appendEnd(std::string& /*out*/) {}
    // Marks the end of a line appended to buf_ outside row().
    void lineEnded();
    std::string buf_;

private:
    int fd_;
    off_t wholeLines_;             // -1: the output cannot be cut back (a pipe, a terminal)
    std::vector<size_t> lineEnds_; // where each line in buf_ ends
    int error_ = 0;
    size_t lines_ = 0;
};

// Export lines, the title line first.
class ExportWriter : public LineWriter {
public:
    ExportWriter(int fd, const FormatOptions& flags, ExportType type);
    // The given columns instead of those the flags show; the flags title them.
    ExportWriter(int fd, const FormatOptions& flags, std::vector<Column> columns, ExportType type);
    void addLine(const ListingRow& texts) { row(texts, RowFacts{}); }

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts&) override {
        appendExportLine(out, texts, columns_, type_);
    }

private:
    ExportType type_;
    std::vector<Column> columns_;
};

// Hands every row of the view to writer: with status, as writeListingTo says
// below. withFacts: each row with the raw facts its store keeps; a row stored
// without them is passed over; else each row with its kind alone. Finishes the
// writer at the end.
ExportResult writeRowsTo(LineWriter& writer, const ListingView& rows, bool withFacts,
                         SearchStatus* status);
// Opens fileName as writeListingFile says below and has write fill it.
ExportResult writeOutputFile(const std::string& fileName,
                             const std::function<SearchStatus*()>& onOpened,
                             const std::function<ExportResult(int fd, SearchStatus*)>& write);

// Writes the title line and every row of the view (a store converts to one in
// walk order) to fd, which stays open. status may be null;
// with a status it gets its caption, rowsLeft() for each row, is asked for
// cancel before each row, and the application's pump runs after each row.
ExportResult writeListingTo(int fd, const ListingView& rows, const FormatOptions& flags,
                            ExportType type, SearchStatus* status);
// The same with the given columns, such as a change report's.
ExportResult writeListingTo(int fd, const ListingView& rows, const FormatOptions& flags,
                            const std::vector<Column>& columns, ExportType type,
                            SearchStatus* status);
// Writes fileName through a temporary file that replaces it once written whole
// (a link to a file keeps being a link); a failed write leaves the old file as
// it was. Anything but a regular file or a new name is NotRegular and left
// alone. The status comes from onOpened, called once the file is open, so no
// status window shows for a file that cannot be opened.
ExportResult writeListingFile(const std::string& fileName, const ListingView& rows,
                              const FormatOptions& flags, ExportType type,
                              const std::function<SearchStatus*()>& onOpened = {});
ExportResult writeListingFile(const std::string& fileName, const ListingView& rows,
                              const FormatOptions& flags, const std::vector<Column>& columns,
                              ExportType type, const std::function<SearchStatus*()>& onOpened = {});

} // namespace pellex
