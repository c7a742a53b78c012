// SPDX-License-Identifier: MIT
#pragma once

#include "search/FieldFormat.h"

#include <cstdint>
#include <string_view>

namespace pellex {

struct DirEntry;
struct ListingRow;

// What a row of a listing stands for.
enum class RowKind : uint8_t {
    Directory, // a heading: the directory whose files follow
    File,      // a file (anything but a directory) that passed the filters
    SubDir,    // the one-level walk's line for a sub-directory
    SubTotal,  // the bytes of the files since the last heading
};

// The raw facts behind a row, for writers that format values their own way.
struct RowFacts {
    RowKind kind = RowKind::File;
    // Directory: its path, ending in "/"; File and SubDir: the full path, whatever
    // the full-path option says; SubTotal: the heading directory it totals.
    std::string_view path;
    std::string_view name;           // File and SubDir: the entry's own name
    const DirEntry* entry = nullptr; // File: the examined entry, times in UTC
    ByteTotal bytes = 0;             // SubTotal
    // File: the content checksum in hex, when one is asked for and could be read.
    std::string_view digest{};
};

// Where a walk hands its rows, in listing order, as it makes them. texts is the
// row as the listing shows it; both arguments are valid during the call only.
// A sink may throw std::bad_alloc: the walk then stops as if out of memory.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void row(const ListingRow& texts, const RowFacts& facts) = 0;
};

} // namespace pellex
