// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/SnapshotReader.h"
#include "platform/ContentDigest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellex {

// Rows kept compactly, a million in about 150 MB: their paths packed in large
// blocks, a fixed-size record each, checksums as bytes. Nothing is ever moved,
// so growing never needs room for two copies.
class RowArchive {
public:
    explicit RowArchive(DigestKind digest);
    RowArchive(const RowArchive&) = delete;
    RowArchive& operator=(const RowArchive&) = delete;

    // Copies the row in and gives its number; throws std::bad_alloc.
    uint32_t add(const InventoryRow& row);
    size_t size() const { return count_; }
    // Row i as it was added; its texts live in the archive, the digest in hex.
    void get(uint32_t i, InventoryRow& row, std::string& hex) const;

    // What a comparison reads of a row without rebuilding it.
    struct Record;
    const Record& record(uint32_t i) const;
    Record& record(uint32_t i);
    const uint8_t* digest(uint32_t i) const;
    size_t digestBytes() const { return digestBytes_; }
    std::string_view key(const Record& r) const; // the relative path without a final "/"

private:
    static constexpr size_t kChunkShift = 16; // rows per chunk, as a power of two
    static constexpr size_t kBlockSize = size_t(1) << 20;
    const char* keep(std::string_view bytes);

    size_t digestBytes_;
    size_t count_ = 0;
    std::vector<std::unique_ptr<Record[]>> records_;
    std::vector<std::unique_ptr<uint8_t[]>> digests_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> large_; // a path too long to share a block
    size_t blockUsed_ = kBlockSize;
};

#pragma pack(push, 4)
struct RowArchive::Record {
    const char* path = nullptr;
    uint32_t pathLength = 0;
    uint32_t relativeStart = 0;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t seconds[3] = {}; // created, accessed, written
    uint32_t nanos[3] = {};  // kUnknown where not known
    uint32_t attributes = 0;
    uint16_t root = 0;
    uint8_t kind = 0;
    uint8_t facts = 0;
    uint8_t state = 0; // the comparison's marks
    static constexpr uint32_t kUnknown = ~uint32_t(0);
};
#pragma pack(pop)

// What differs between an old and a new row.
enum Differ : unsigned {
    kDifferType = 0x1,
    kDifferSize = 0x2,
    kDifferWritten = 0x4,
    kDifferChecksum = 0x8,
    kDifferAttributes = 0x10,
};
// "type", "size", "written", "checksum", "attributes" for each bit set, in that order.
std::vector<std::string_view> differNames(unsigned differ);

struct Change {
    enum class Kind : uint8_t { Added, Removed, Modified, Moved, Attributes };
    Kind kind = Kind::Added;
    unsigned differ = 0;                  // Differ bits; Moved: what changed besides the place
    const InventoryRow* before = nullptr; // all but Added
    const InventoryRow* after = nullptr;  // all but Removed
};

// Where the records of a comparison go, in the order they are found.
class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    virtual void change(const Change& c) = 0;
};

// Compares an old inventory with a new one, rows matched by root number and
// path below their root. The old rows are taken first, whole; the new ones
// stream past, and a change of a file both have is told at once. Moves, new
// files and missing ones follow at the end. Memory: the old rows, and the new
// rows that have no old one, in a RowArchive each.
class InventoryCompare {
public:
    // Everything: presence, type, size, write time, checksum, attributes and
    // moves. Content: files only, by presence and checksum.
    enum class Mode { Everything, Content };
    InventoryCompare(DigestKind oldDigest, DigestKind newDigest, Mode mode, ChangeSink& sink);
    ~InventoryCompare();

    // The old rows in listing order, then indexOld() once.
    void addOld(const InventoryRow& row);
    void indexOld();
    // The new rows in listing order.
    void addNew(const InventoryRow& row);
    // Moves and new files in new-listing order, then missing ones in old-listing order.
    void finish();

    struct Counts {
        size_t added = 0, removed = 0, modified = 0, moved = 0, attributes = 0;
        size_t total() const { return added + removed + modified + moved + attributes; }
    };
    const Counts& counts() const { return counts_; }

private:
    uint32_t findOld(const InventoryRow& row) const;
    unsigned compareFiles(const RowArchive::Record& old, uint32_t oldIndex,
                          const InventoryRow& row) const;
    void pairMoves(std::vector<uint32_t>& pairedOld);
    void tell(Change::Kind kind, unsigned differ, const InventoryRow* before,
              const InventoryRow* after);

    Mode mode_;
    bool sameDigest_;
    ChangeSink& sink_;
    RowArchive old_;
    RowArchive added_;
    std::vector<uint64_t> index_; // hash << 32 | old row + 1; 0 is empty
    Counts counts_;
};

} // namespace pellex
