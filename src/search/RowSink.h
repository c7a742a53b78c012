// SPDX-License-Identifier: MIT
#pragma once

#include "platform/FileTime.h"
#include "search/FieldFormat.h"

#include <cstdint>
#include <ctime>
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
    // What a directory's whole subtree holds, after the last row of it
    FolderTotal,
};

// What the listing shows below a directory, its own files included: the bytes
// and the number of its file rows, the directories the walk found below it (entered,
// failed or not entered for a limit; never those left out), and the newest
// last-write time among those files.
struct FolderTotals {
    ByteTotal bytes = 0;
    uint64_t files = 0;
    uint64_t dirs = 0;
    uint64_t newest = kFileTimeUnknown; // a file time; unknown: no file with a known one
    struct timespec newestExact {};     // the same since 1970 UTC, to the nanosecond

    void addFile(uint64_t size, uint64_t writeTime, const struct timespec& exact) {
        bytes += size;
        ++files;
        takeNewest(writeTime, exact);
    }
    void add(const FolderTotals& below) {
        bytes += below.bytes;
        files += below.files;
        dirs += below.dirs;
        takeNewest(below.newest, below.newestExact);
    }

private:
    void takeNewest(uint64_t time, const struct timespec& exact) {
        if (time & kFileTimeUnknown)
            return;
        if ((newest & kFileTimeUnknown) || exact.tv_sec > newestExact.tv_sec ||
            (exact.tv_sec == newestExact.tv_sec && exact.tv_nsec > newestExact.tv_nsec)) {
            newest = time;
            newestExact = exact;
        }
    }
};

// The raw facts behind a row, for writers that format values their own way.
struct RowFacts {
    RowKind kind = RowKind::File;
    // Directory: its path, ending in "/"; File and SubDir: the full path, whatever
    // the full-path option says; SubTotal: the heading directory it totals;
    // FolderTotal: the directory it totals, ending in "/".
    std::string_view path;
    std::string_view name;           // File and SubDir: the entry's own name
    const DirEntry* entry = nullptr; // File: the examined entry, times in UTC
    ByteTotal bytes = 0;             // SubTotal
    // File: the content checksum in hex, when one is asked for and could be read.
    std::string_view digest{};
    FolderTotals folder{}; // FolderTotal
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
