#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pellex {

// The seven columns of a listing line, in the order every reader uses: list view,
// stored column widths, export and print.
enum class Column : int { Path, Created, Access, Written, Attribute, SizeKB, SizeByte };
inline constexpr int ColumnCount = 7;

// One result row. The views point into the store (valid until the next clear) or,
// when a row is being appended, into the caller's buffers, which the store copies.
struct TrelmFileListing {
    std::string_view Path, Created, Access, Written, Attribute, SizeKB, SizeByte;

    std::string_view Field(Column c) const {
        switch (c) {
        case Column::Path:
            return Path;
        case Column::Created:
            return Created;
        case Column::Access:
            return Access;
        case Column::Written:
            return Written;
        case Column::Attribute:
            return Attribute;
        case Column::SizeKB:
            return SizeKB;
        case Column::SizeByte:
            return SizeByte;
        }
        return {};
    }
};

// Rows packed back to back in large blocks: seven length prefixes and the text
// bytes, plus one 8-byte index entry per row. A million rows cost about the bytes
// of their texts, not a million times seven heap strings.
class TrelmListings {
public:
    TrelmListings() = default;
    TrelmListings(const TrelmListings&) = delete;
    TrelmListings& operator=(const TrelmListings&) = delete;

    // Copies the row in. On allocation failure throws std::bad_alloc and leaves
    // the store as it was.
    void AppendListing(const TrelmFileListing& row);
    // Empties the store and keeps the room it had reserved.
    void ClearListings();

    size_t Count() const { return index_.size(); }
    TrelmFileListing operator[](size_t i) const;

    // Bytes held by the store (blocks and index), for the memory budget.
    size_t ReservedBytes() const;

private:
    static constexpr size_t kBlockSize = size_t(4) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0;            // block being filled
    size_t used_ = 0;             // bytes used in it
    std::vector<uint64_t> index_; // block << 32 | offset
};

} // namespace pellex
