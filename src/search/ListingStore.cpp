// SPDX-License-Identifier: MIT
#include "search/ListingStore.h"

#include <cstring>

namespace pellex {

namespace {

size_t varintSize(size_t n) {
    size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

char* putVarint(char* p, size_t n) {
    while (n >= 0x80) {
        *p++ = char(uint8_t(n) | 0x80);
        n >>= 7;
    }
    *p++ = char(n);
    return p;
}

const char* getVarint(const char* p, size_t& n) {
    n = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t b = uint8_t(*p++);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return p;
    }
}

} // namespace

void ListingStore::append(const ListingRow& row, RowKind kind) {
    size_t need = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        size_t len = row.field(Column(c)).size();
        need += varintSize(len) + len;
    }
    // Everything that can fail happens before the store changes.
    index_.reserve(index_.size() + 1 > index_.capacity()
                       ? std::max<size_t>(36, index_.capacity() * 2)
                       : index_.capacity());
    size_t block = block_, offset = used_;
    if (blocks_.empty() || offset + need > blocks_[block].size) {
        // Rows never straddle blocks; a row larger than a block gets one of its own.
        block = blocks_.empty() ? 0 : block + 1;
        offset = 0;
        while (block < blocks_.size() && blocks_[block].size < need)
            ++block;
        if (block >= blocks_.size()) {
            size_t size = std::max(kBlockSize, need);
            blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size});
            block = blocks_.size() - 1;
        }
    }
    char* p = blocks_[block].data.get() + offset;
    for (int c = 0; c < ColumnCount; ++c) {
        std::string_view f = row.field(Column(c));
        p = putVarint(p, f.size());
        if (!f.empty())
            std::memcpy(p, f.data(), f.size());
        p += f.size();
    }
    index_.push_back(uint64_t(kind) << kKindShift | uint64_t(block) << 32 | offset);
    block_ = block;
    used_ = offset + need;
}

void ListingStore::clear() {
    index_.clear();
    block_ = 0;
    used_ = 0;
}

ListingRow ListingStore::operator[](size_t i) const {
    uint64_t at = index_[i];
    const char* p = blocks_[size_t(at >> 32 & 0x3fffffff)].data.get() + uint32_t(at);
    std::string_view f[ColumnCount];
    for (auto& v : f) {
        size_t len;
        p = getVarint(p, len);
        v = std::string_view(p, len);
        p += len;
    }
    return ListingRow{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::string_view ListingStore::path(size_t i) const {
    uint64_t at = index_[i];
    const char* p = blocks_[size_t(at >> 32 & 0x3fffffff)].data.get() + uint32_t(at);
    size_t len;
    p = getVarint(p, len);
    return std::string_view(p, len);
}

size_t ListingStore::reservedBytes() const {
    size_t total = index_.capacity() * sizeof(uint64_t);
    for (const Block& b : blocks_)
        total += b.size;
    return total;
}

} // namespace pellex
