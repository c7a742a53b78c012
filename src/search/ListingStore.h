// SPDX-License-Identifier: MIT
#pragma once

#include "search/ColumnTable.h"
#include "search/RowSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pellex {

// One result row. The views point into the store (valid until the next clear) or,
// when a row is being appended, into the caller's buffers, which the store copies.
struct ListingRow {
    std::string_view path, created, access, written, attribute, sizeKB, sizeBytes;
    std::string_view checksum{}; // in hex; empty when not asked for or not read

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
        }
        return {};
    }
};

// Rows packed back to back in large blocks: a length prefix per column and the text
// bytes, plus one 8-byte index entry per row, which also holds the row's kind. A
// million rows cost about the bytes of their texts, not a million times seven
// heap strings.
class ListingStore : public RowSink {
public:
    ListingStore() = default;
    ListingStore(const ListingStore&) = delete;
    ListingStore& operator=(const ListingStore&) = delete;

    // Copies the row in. On allocation failure throws std::bad_alloc and leaves
    // the store as it was.
    void append(const ListingRow& row, RowKind kind = RowKind::File);
    void row(const ListingRow& texts, const RowFacts& facts) override { append(texts, facts.kind); }
    // Empties the store and keeps the room it had reserved.
    void clear();

    size_t size() const { return index_.size(); }
    ListingRow operator[](size_t i) const;
    // The path text alone, without reading the other six fields.
    std::string_view path(size_t i) const;
    RowKind kind(size_t i) const { return RowKind(index_[i] >> kKindShift); }

    // Bytes held by the store (blocks and index), for the memory budget.
    size_t reservedBytes() const;

private:
    static constexpr size_t kBlockSize = size_t(4) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0; // block being filled
    size_t used_ = 0;  // bytes used in it
    static constexpr int kKindShift = 62;
    std::vector<uint64_t> index_; // kind << 62 | block << 32 | offset
};

} // namespace pellex
