// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/LineFile.h"
#include "inventory/SnapshotReader.h"
#include "output/Export.h"

#include <string>
#include <string_view>

namespace pellex {

// Lines as sha256sum writes them and "sha256sum -c" reads them: the hex digest,
// two spaces and the path; a path holding "\", a line feed or a carriage
// return is escaped ("\\", "\n", "\r") and its line starts with "\".
void appendChecksumLine(std::string& out, std::string_view hex, std::string_view path);

// A listing in that form: a line for each file whose checksum could be read,
// nothing for directories and sub-totals.
class ChecksumListWriter : public LineWriter {
public:
    explicit ChecksumListWriter(int fd) : LineWriter(fd) {}

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) override;
};

// Reads such lines ("HEX  NAME", "HEX *NAME", and the escaped form), one file
// each, as rows of root 0 relative to the working directory. The algorithm
// follows from the length of the first digest: sha256, sha512, sha1 or md5.
class ChecksumListReader {
public:
    ChecksumListReader() = default;
    ~ChecksumListReader();
    ChecksumListReader(const ChecksumListReader&) = delete;
    ChecksumListReader& operator=(const ChecksumListReader&) = delete;

    bool open(const std::string& file);
    DigestKind kind() const { return kind_; }
    // The next file; false at the end, or on a damaged line with error() set.
    bool next(InventoryRow& row);
    const std::string& error() const { return error_; }

private:
    bool damaged(const std::string& reason);

    LineFile lines_;
    DigestKind kind_ = DigestKind::None;
    std::string path_, hex_;
    std::string error_;
};

// Whether the file starts like a snapshot ("{") rather than checksum lines.
bool looksLikeSnapshot(const std::string& file);

} // namespace pellex
