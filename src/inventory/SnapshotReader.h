// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/JsonLine.h"
#include "inventory/LineFile.h"
#include "output/JsonLines.h"
#include "platform/DirListing.h"
#include "search/RowSink.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pellex {

// Which facts a row carries: a snapshot leaves out the columns whose option
// was off, and a walk fills only what its options ask for.
enum RowFact : unsigned {
    kFactSize = 0x1,
    kFactCreated = 0x2,
    kFactAccessed = 0x4,
    kFactWritten = 0x8,
    kFactAttributes = 0x10,
    kFactDigest = 0x20, // a checksum was read (an unreadable file has none)
    kFactPlace = 0x40,  // device and inode
};

// One row of an inventory: read from a snapshot or made by a walk, valid until
// the next.
struct InventoryRow {
    RowKind kind = RowKind::File; // Directory, File or SubDir; totals are passed over
    std::string_view path;        // exact bytes, as walked: "root/sub/name", "root/sub/"
    size_t root = 0;              // the index of the root it lies under
    std::string_view relative;    // path after its root
    DirEntry entry;               // Name is the path's last part; times unknown where not given
    std::string_view digest;      // lower-case hex; empty when none
    unsigned facts = 0;           // RowFact bits
    size_t line = 0;
};

// Reads a JSON Lines listing written by pellex-list --format json, row by row,
// in a few megabytes whatever its length. A damaged line ends the reading with
// "FILE:LINE: reason" in error().
class SnapshotReader {
public:
    SnapshotReader() = default;
    ~SnapshotReader();
    SnapshotReader(const SnapshotReader&) = delete;
    SnapshotReader& operator=(const SnapshotReader&) = delete;

    // Opens file and reads its header; a file without one (an older
    // pellex-list wrote none) is taken with its first directory as its root
    // and all options on. False with error() set.
    bool open(const std::string& file);
    bool hasHeader() const { return hasHeader_; }
    const SnapshotHeader& header() const { return header_; }
    // The next directory or file row; false at the end, or on a damaged line
    // with error() set.
    bool next(InventoryRow& row);
    const std::string& error() const { return error_; }
    const std::string& fileName() const { return lines_.name(); }

private:
    enum class Line { Got, End, Failed };
    Line nextLine(std::string_view& line);
    bool readHeader(const JsonValue& root);
    bool readRow(const JsonValue& root, InventoryRow& row);
    bool placeUnderRoot(InventoryRow& row);
    bool damaged(const std::string& reason);

    LineFile lines_;
    JsonLine json_;
    bool pending_ = false; // the first row of a file without a header is parsed already
    bool hasHeader_ = false;
    SnapshotHeader header_;
    size_t currentRoot_ = 0;
    std::string path_;
    std::string error_;
};

// The inverse of appendIsoTime: "2026-12-16T03:47:37.123456789+01:00" (also
// "Z", and fewer digits of the fraction) to seconds and nanoseconds since 1970
// UTC. False for anything else, or a date that does not exist.
bool parseIsoTime(std::string_view text, struct timespec& utc);

// Standard base64 with padding, strictly; false for anything else.
bool decodeBase64(std::string_view text, std::string& bytes);

} // namespace pellex
