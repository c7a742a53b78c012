// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/InventoryCompare.h"
#include "output/Export.h"
#include "output/JsonLines.h"

#include <memory>
#include <string>
#include <vector>

namespace pellex {

// "Added", "Removed", "Modified (size, written)", "Moved from OLDPATH", "Attributes".
std::string changeStatus(const Change& c);

// The row of a change as a report shows it: its status, and the row's texts as
// the listing writes them (the new row's, the old one's for a missing file; a
// directory as the listing's heading for it). The texts are kept in fields.
ListingRow changeRow(const Change& c, const FormatOptions& options, bool isoTimes,
                     std::array<std::string, ColumnCount>& fields);

// The changes as csv or txt: a title line, "Status" and the listing's columns,
// then a line per change as changeRow() has it.
class ChangeTextWriter : public LineWriter, public ChangeSink {
public:
    ChangeTextWriter(int fd, const FormatOptions& options, ExportType type, bool isoTimes);
    void change(const Change& c) override;

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) override;

private:
    FormatOptions options_;
    ExportType type_;
    bool isoTimes_;
    std::vector<Column> columns_;
    const Change* change_ = nullptr;
    std::array<std::string, ColumnCount> fields_;
};

// A row object as the snapshot has it, for a change's "old" and "new": the
// fields an inventory compares, without the owner's.
class RowJson : public JsonLinesWriter {
public:
    explicit RowJson(const FormatOptions& options) : JsonLinesWriter(-1, options) {
        withOwnership_ = false;
    }
    // The object without its line end.
    void append(std::string& out, const InventoryRow& row);
};

// The changes as JSON Lines: {"type":"change","change":"modified","path":"rel",
// "differ":[...],"old":{...},"new":{...}}; a move adds "from".
class ChangeJsonWriter : public LineWriter, public ChangeSink {
public:
    ChangeJsonWriter(int fd, const FormatOptions& oldOptions, const FormatOptions& newOptions);
    void change(const Change& c) override;

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) override;

private:
    RowJson old_, new_;
    const Change* change_ = nullptr;
};

} // namespace pellex
