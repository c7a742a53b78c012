// SPDX-License-Identifier: MIT
#pragma once

#include "output/Export.h"
#include "platform/AccountNames.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// What a snapshot's first line tells of the listing after it, so that it can be
// read back, and listed again, without guessing.
struct SnapshotHeader {
    static constexpr int kVersion = 1;
    std::vector<std::string> roots; // the directories as walked, each ending in "/"
    std::string workingDirectory;   // where relative roots were walked from
    FormatOptions options;
    struct timespec created {};
    std::string host;

    // Now, on this host, from the working directory.
    static SnapshotHeader now(std::vector<std::string> roots, const FormatOptions& options);
};
// {"type":"listing","version":1,...} and its line end.
void appendSnapshotHeader(std::string& out, const SnapshotHeader& header);

// The listing as JSON Lines, one object per row in listing order, with raw
// values: times in ISO 8601 with the local offset (null where not known), sizes
// in bytes, attributes by name. Fields whose format option is off are left out;
// a file's owner, group, mode, links and, for a link, its target are always
// there. A path or link target that is not UTF-8 is written with U+FFFD for
// each stray byte and again, exactly, in base64 under the same key with "_bytes"
// added.
class JsonLinesWriter : public LineWriter {
public:
    JsonLinesWriter(int fd, const FormatOptions& options);
    // The snapshot's header, as the first line.
    void writeHeader(const SnapshotHeader& header);

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) override;
    // Whether a file's object has "uid", "gid", "owner", "group", "mode", "nlink"
    // and "target": facts of a file on disk, not of a row read back.
    bool withOwnership_ = true;

private:
    void appendOwnership(std::string& out, const ListingRow& texts, const RowFacts& facts);

    FormatOptions options_;
    AccountNames names_;
    std::string target_;
};

// The snapshot of the view's rows: the header line, then a line per row in the
// view's order, made from the raw facts the store keeps (a row stored without
// them is passed over). Status, cancel and failures as writeListingTo.
ExportResult writeSnapshotTo(int fd, const ListingView& rows, const SnapshotHeader& header,
                             SearchStatus* status);
// The same into fileName, written as writeListingFile writes.
ExportResult writeSnapshotFile(const std::string& fileName, const ListingView& rows,
                               const SnapshotHeader& header,
                               const std::function<SearchStatus*()>& onOpened = {});

// A JSON string of text, invalid UTF-8 bytes replaced by U+FFFD.
void appendJsonString(std::string& out, std::string_view text);
// Standard base64 with padding.
void appendBase64(std::string& out, std::string_view bytes);

} // namespace pellex
