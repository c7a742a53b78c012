// SPDX-License-Identifier: MIT
#include "output/Export.h"

#include "platform/DirListing.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pellex {

namespace {

// Lines collect up to about this many bytes before they are written.
constexpr size_t kFlushAt = size_t(256) << 10;

void appendField(std::string& out, std::string_view field, char sep) {
    // A space at either end would be trimmed by readers that skip the space
    // after each ", " separator.
    bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char c : field) {
        if (c == sep || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

template <typename FieldOf>
void appendLine(std::string& out, const std::vector<Column>& columns, ExportType type,
                std::string_view lineEnd, FieldOf fieldOf) {
    const std::string_view sep = exportSeparator(type);
    // The designed columns each end in a separator but the byte size; a column
    // after them starts with one where the line has none yet, and ends the line.
    // A change report's status leads the line as a field of its own.
    bool open = false;
    for (Column c : columns) {
        if (c == Column::Status) {
            appendField(out, fieldOf(c), sep[0]);
            out += sep;
            continue;
        }
        if (c > Column::SizeByte && open)
            out += sep;
        appendField(out, fieldOf(c), sep[0]);
        open = c >= Column::SizeByte;
        if (!open)
            out += sep;
    }
    out += lineEnd;
}

// Writes all of data; written tells how much went out, also when it fails.
bool writeAll(int fd, std::string_view data, size_t& written) {
    written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

std::string_view exportSeparator(ExportType type) {
    return type == ExportType::Tab ? "\t" : ", ";
}

std::string_view exportExtension(ExportType type) {
    return type == ExportType::Tab ? ".txt" : ".csv";
}

std::vector<Column> exportColumns(const FormatOptions& flags) {
    std::vector<Column> cols;
    for (const ColumnDescriptor& d : kColumnTable)
        if (columnShown(flags, d.column))
            cols.push_back(d.column);
    return cols;
}

std::vector<Column> changeColumns(const FormatOptions& flags) {
    std::vector<Column> cols = exportColumns(flags);
    cols.insert(cols.begin(), Column::Status);
    return cols;
}

std::string changeFileExtension(const std::string& name, std::string_view ext) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + std::string(ext);
    return name.substr(0, dot) + std::string(ext);
}

void appendExportLine(std::string& out, const ListingRow& row, const std::vector<Column>& columns,
                      ExportType type, std::string_view lineEnd) {
    appendLine(out, columns, type, lineEnd, [&](Column c) { return row.field(c); });
}

void appendTitleLine(std::string& out, const std::vector<Column>& columns, ExportType type,
                     const FormatOptions& flags) {
    appendLine(out, columns, type, "\r\n",
               [&](Column c) { return columnTitle(flags, c, &ColumnDescriptor::exportTitle); });
}

LineWriter::LineWriter(int fd) : fd_(fd), wholeLines_(-1) {
    // Only a regular file can be cut back; a device may seek but not truncate.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        wholeLines_ = ::lseek(fd, 0, SEEK_CUR);
    buf_.reserve(kFlushAt + 4096);
    lineEnds_.reserve(4096);
}

void LineWriter::row(const ListingRow& texts, const RowFacts& facts) {
    if (failed())
        return;
    const size_t mark = buf_.size();
    try {
        appendRow(buf_, texts, facts);
        lineEnded();
    } catch (...) {
        buf_.resize(mark);
        throw;
    }
    ++lines_;
    if (buf_.size() >= kFlushAt)
        flush();
}

void LineWriter::lineEnded() {
    lineEnds_.push_back(buf_.size());
}

bool LineWriter::finish() {
    if (!failed()) {
        appendEnd(buf_);
        lineEnded();
    }
    return flush();
}

bool LineWriter::flush() {
    if (failed()) {
        errno = error_;
        return false;
    }
    size_t written = 0;
    const bool ok = writeAll(fd_, buf_, written);
    const int err = errno ? errno : EIO;
    // A failed write, such as one past a full disk or the file size limit, is cut
    // back to the last whole line that went out.
    size_t whole = buf_.size();
    if (!ok) {
        auto end = std::upper_bound(lineEnds_.begin(), lineEnds_.end(), written);
        whole = end == lineEnds_.begin() ? 0 : *(end - 1);
    }
    if (wholeLines_ >= 0) {
        wholeLines_ += off_t(whole);
        if (!ok && ::ftruncate(fd_, wholeLines_) != 0) {
            // The failed write is what is reported; the cut line stays.
        }
    }
    buf_.clear();
    lineEnds_.clear();
    if (ok)
        return true;
    error_ = err;
    errno = error_;
    return false;
}

ExportWriter::ExportWriter(int fd, const FormatOptions& flags, ExportType type)
    : ExportWriter(fd, flags, exportColumns(flags), type) {}

ExportWriter::ExportWriter(int fd, const FormatOptions& flags, std::vector<Column> columns,
                           ExportType type)
    : LineWriter(fd), type_(type), columns_(std::move(columns)) {
    appendTitleLine(buf_, columns_, type_, flags);
    lineEnded();
}

ExportResult writeRowsTo(LineWriter& writer, const ListingView& rows, bool withFacts,
                         SearchStatus* status) {
    if (status)
        status->setCaption("Writing to the file, please wait...");
    const size_t n = rows.size();
    RowFacts facts, kindOnly;
    DirEntry entry;
    std::string factsPath;
    ExportResult result = ExportResult::Written;
    for (size_t i = 0; i < n; ++i) {
        if (status && status->cancelRequested()) {
            result = ExportResult::Cancelled;
            break;
        }
        const ListingRow row = rows[i];
        kindOnly.kind = rows.kind(i);
        if (!withFacts)
            writer.row(row, kindOnly);
        else if (rows.store().facts(rows.storeIndex(i), facts, entry, factsPath))
            writer.row(row, facts);
        if (writer.failed())
            return ExportResult::WriteFailed;
        if (status) {
            status->rowsLeft(n - i, row.path);
            status->pump();
        }
    }
    // Only whole lines are ever in the buffer, so a cancelled file ends on a line end.
    if (!writer.finish())
        return ExportResult::WriteFailed;
    return result;
}

ExportResult writeListingTo(int fd, const ListingView& rows, const FormatOptions& flags,
                            ExportType type, SearchStatus* status) {
    return writeListingTo(fd, rows, flags, exportColumns(flags), type, status);
}

ExportResult writeListingTo(int fd, const ListingView& rows, const FormatOptions& flags,
                            const std::vector<Column>& columns, ExportType type,
                            SearchStatus* status) {
    ExportWriter writer(fd, flags, columns, type);
    return writeRowsTo(writer, rows, false, status);
}

ExportResult writeOutputFile(const std::string& fileName,
                             const std::function<SearchStatus*()>& onOpened,
                             const std::function<ExportResult(int fd, SearchStatus*)>& write) {
    OutputFile file;
    switch (file.open(fileName, OutputFile::NonRegular::Refuse)) {
    case OutputFile::Opened::Ok:
        break;
    case OutputFile::Opened::NotRegular:
        return ExportResult::NotRegular;
    case OutputFile::Opened::Failed:
        return ExportResult::OpenFailed;
    }
    SearchStatus* status = onOpened ? onOpened() : nullptr;
    const ExportResult result = write(file.fd(), status);
    // A cancelled listing is kept as far as it got, as it always was.
    if (result == ExportResult::WriteFailed)
        return result;
    return file.commit() ? result : ExportResult::WriteFailed;
}

ExportResult writeListingFile(const std::string& fileName, const ListingView& rows,
                              const FormatOptions& flags, ExportType type,
                              const std::function<SearchStatus*()>& onOpened) {
    return writeListingFile(fileName, rows, flags, exportColumns(flags), type, onOpened);
}

ExportResult writeListingFile(const std::string& fileName, const ListingView& rows,
                              const FormatOptions& flags, const std::vector<Column>& columns,
                              ExportType type, const std::function<SearchStatus*()>& onOpened) {
    return writeOutputFile(fileName, onOpened, [&](int fd, SearchStatus* status) {
        return writeListingTo(fd, rows, flags, columns, type, status);
    });
}

} // namespace pellex
