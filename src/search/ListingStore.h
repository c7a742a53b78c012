// SPDX-License-Identifier: MIT
#pragma once

#include "search/ColumnTable.h"
#include "search/RowSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pellex {

// One result row. The views point into the store (valid until the next clear) or,
// when a row is being appended, into the caller's buffers, which the store copies.
struct ListingRow {
    std::string_view path, created, access, written, attribute, sizeKB, sizeBytes;
    std::string_view checksum{}; // in hex; empty when not asked for or not read
    std::string_view status{};   // a change report's row: what changed; else empty
    // Each empty unless its column is asked for; the target also for anything
    // but a link.
    std::string_view owner{}, group{}, mode{}, target{};

    // The row of texts given in column order.
    static ListingRow fromColumns(const std::string_view (&f)[ColumnCount]) {
        static_assert(ColumnCount == 13, "a field for each column");
        return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[12], f[8], f[9], f[10], f[11]};
    }

    std::string_view field(Column c) const {
        switch (c) {
        case Column::Path:
            return path;
        case Column::Created:
            return created;
        case Column::Access:
            return access;
        case Column::Written:
            return written;
        case Column::Attribute:
            return attribute;
        case Column::SizeKB:
            return sizeKB;
        case Column::SizeByte:
            return sizeBytes;
        case Column::Checksum:
            return checksum;
        case Column::Owner:
            return owner;
        case Column::Group:
            return group;
        case Column::Mode:
            return mode;
        case Column::Target:
            return target;
        case Column::Status:
            return status;
        }
        return {};
    }
};

// Rows packed back to back in large blocks: the count of columns up to the last
// one with text, a length prefix per column and the text bytes, then the row's
// raw facts in a compact record, plus one 8-byte index entry per row, which also
// holds the row's kind. A million rows cost about the bytes of their texts and
// some forty bytes of facts each, not a million times seven heap strings.
class ListingStore : public RowSink {
public:
    ListingStore() = default;
    ListingStore(const ListingStore&) = delete;
    ListingStore& operator=(const ListingStore&) = delete;

    // Copies the row in, without raw facts. On allocation failure throws
    // std::bad_alloc and leaves the store as it was.
    void append(const ListingRow& row, RowKind kind = RowKind::File);
    // Copies the row in with its raw facts: exact times, size, attributes, mode,
    // device, inode, owner and links of a file, the path and name behind any row,
    // a sub-total's bytes, a folder total's numbers. A path the store can rebuild
    // from the row's text and its heading is not kept twice. The same failure
    // guarantee as append().
    void row(const ListingRow& texts, const RowFacts& facts) override;
    // Empties the store and keeps the room it had reserved.
    void clear();
    // Trades rows with other: a result made aside takes the place of the shown one.
    void swap(ListingStore& other) noexcept;

    size_t size() const { return index_.size(); }
    ListingRow operator[](size_t i) const;
    // The path text alone, without reading the other six fields.
    std::string_view path(size_t i) const;
    RowKind kind(size_t i) const { return RowKind(index_[i] >> kKindShift); }
    // The raw facts of row i as the walk gave them, rebuilt: facts points into the
    // store, into entry (a file row's examined entry, its name included) and into
    // path (a path the store keeps in two parts). Valid until the next clear or
    // the next call with the same entry and path. The digest is the checksum
    // text. False for a row stored without facts, or a file row without its entry.
    bool facts(size_t i, RowFacts& facts, DirEntry& entry, std::string& path) const;

    // The headings stored so far, and the row of the last one at or before row
    // i (SIZE_MAX: none), which is the folder row i lies in.
    size_t headingCount() const { return headings_.size(); }
    size_t headingAt(size_t i) const;
    // What a walk found below the folder of heading number n (from 0, in store
    // order), kept for a caller that shows it whether or not the listing has
    // total rows. A walk may keep it before the heading itself is stored.
    void keepFolderTotals(size_t n, const FolderTotals& totals);
    // Those of the heading in row i; null where none were kept (a folder listed
    // but not entered, or a walk stopped before it left the folder).
    const FolderTotals* folderTotals(size_t i) const;

    // Bytes held by the store (blocks, index and headings), for the memory budget.
    size_t reservedBytes() const;

private:
    // Copies the texts and the record in raw_ (empty: no facts) as row kind.
    void store(const ListingRow& row, RowKind kind, std::string_view raw);
    // The number of a file's user and group pair, added when new.
    uint32_t ownerNumber(const DirEntry& e);
    const char* rowStart(size_t i) const;

    static constexpr size_t kBlockSize = size_t(4) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0; // block being filled
    size_t used_ = 0;  // bytes used in it
    static constexpr int kKindShift = 61;
    static constexpr uint64_t kBlockMask = 0x1fffffff;
    std::vector<uint64_t> index_;  // kind << 61 | block << 32 | offset
    size_t heading_ = SIZE_MAX;    // the last directory heading stored
    std::vector<size_t> headings_; // the row of each heading, in order
    std::string raw_;              // the record being made, kept for its room
    // By heading number: what keepFolderTotals() was given.
    std::vector<std::optional<FolderTotals>> folderTotals_;
    // The user and group pairs of the files, uid << 32 | gid: a record holds
    // the pair's number here, which is one byte for the few pairs most trees have.
    std::vector<uint64_t> owners_;
    std::unordered_map<uint64_t, uint32_t> ownerNumbers_;
    size_t lastOwner_ = SIZE_MAX; // the number of the pair stored last
};

} // namespace pellex
