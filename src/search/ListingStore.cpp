// SPDX-License-Identifier: MIT
#include "search/ListingStore.h"

#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pellex {

namespace {

// Keeps listing rows as packed bytes in large blocks, with one 64-bit index entry per row for its
// kind, block and offset. append stores texts alone, row also encodes raw facts through
// makeRecord, and both end in store, which writes the column texts and then the record. The
// readers find a row through rowStart and decode it in the order it was written, so writer and
// readers must change together. A record may refer back to an earlier directory row for its path
// and to owners_ for its owner, so it can be read only within its store.
size_t varintSize(size_t n) {
    size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Writes seven bits per byte, lowest first, with the high bit set on each byte but the last: 300
// becomes AC 02. The caller provides varintSize(n) bytes of room, and the return value points past
// the last byte written.
char* putVarint(char* p, size_t n) {
    while (n >= 0x80) {
        *p++ = char(uint8_t(n) | 0x80);
        n >>= 7;
    }
    *p++ = char(n);
    return p;
}

// Stops at the first byte without the high bit. It knows no end of buffer, so p must stand exactly
// where putVarint wrote a number.
const char* getVarint(const char* p, size_t& n) {
    n = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t b = uint8_t(*p++);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return p;
    }
}

// The raw record after a row's texts. Its first byte says what follows:
enum : uint8_t {
    // A file row whose path is heading plus name, with its entry, has the first byte 0x1 + (1 <<
    // 1) + 0x10 = 0x13.
    kHasFacts = 0x1,
    kPathShift = 1, // two bits: where the path comes from
    kOwnName = 0x8, // the name's bytes follow; else it ends the row's path text
    kHasEntry = 0x10,
};
// The values have to fit the two bits between kHasFacts and kOwnName, so a fifth source would need
// a new layout.
enum PathFrom : uint8_t {
    kPathIsText,        // the row's path text
    kPathIsHeadingName, // the heading's path, then the name
    kPathIsHeading,     // the heading's path
    kPathIsOwn,         // its bytes follow
};
// The times a file row's entry knows, in its second byte.
constexpr uint8_t kCreationKnown = 0x1, kAccessKnown = 0x2, kWriteKnown = 0x4;

// The same encoding for 128-bit totals, appended to the string directly; the largest total takes
// 19 bytes.
void putVarint128(std::string& out, ByteTotal n) {
    while (n >= 0x80) {
        out += char(uint8_t(n) | 0x80);
        n >>= 7;
    }
    out += char(uint8_t(n));
}

const char* getVarint128(const char* p, ByteTotal& n) {
    n = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t b = uint8_t(*p++);
        n |= ByteTotal(b & 0x7f) << shift;
        if (!(b & 0x80))
            return p;
    }
}

void putNumber(std::string& out, uint64_t n) {
    // Ten bytes of seven bits each cover a full 64-bit number.
    char bytes[10];
    out.append(bytes, putVarint(bytes, size_t(n)));
}

void putBytes(std::string& out, std::string_view bytes) {
    putNumber(out, bytes.size());
    out.append(bytes);
}

// The view points into the bytes read, with no copy, so it lives only as long as they do.
const char* getBytes(const char* p, std::string_view& bytes) {
    size_t len;
    p = getVarint(p, len);
    bytes = std::string_view(p, len);
    return p + len;
}

// Times of one file lie close together: each second count is kept as its
// distance from the one before, signed.
uint64_t zigzag(int64_t n) {
    // The right shift spreads the sign over all bits, so short distances either way stay short
    // numbers: 0, -1, 1, -2 become 0, 1, 2, 3.
    return (uint64_t(n) << 1) ^ uint64_t(n >> 63);
}
int64_t unzigzag(uint64_t n) {
    // The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
    return int64_t(n >> 1) ^ -int64_t(n & 1);
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The record of a row's raw facts; heading is the last heading stored before it.
void makeRecord(std::string& raw, const ListingRow& texts, const RowFacts& facts,
                std::string_view heading, size_t headingDistance, uint32_t owner) {
    raw.clear();
    uint8_t flags = kHasFacts;
    PathFrom from = kPathIsOwn;
    // A distance of 0 means that no heading has been stored yet.
    const bool underHeading = headingDistance > 0 && facts.path.size() >= heading.size() &&
                              facts.path.substr(0, heading.size()) == heading;
    // Forms that repeat no path bytes are tried first. With heading "/a/" and name "b.txt", the
    // path "/a/b.txt" needs only the distance to the heading, because the name is recorded anyway.
    if (facts.path == texts.path)
        from = kPathIsText;
    else if (underHeading && facts.path.size() == heading.size())
        from = kPathIsHeading;
    else if (underHeading && facts.path.substr(heading.size()) == facts.name)
        from = kPathIsHeadingName;
    flags |= uint8_t(from << kPathShift);
    // A name that ends the path text is recorded by its length alone, and facts cuts it from the
    // end of that text.
    const bool ownName = !endsWith(texts.path, facts.name);
    if (ownName)
        flags |= kOwnName;
    const DirEntry* e = facts.kind == RowKind::File ? facts.entry : nullptr;
    if (e)
        flags |= kHasEntry;
    raw += char(flags);
    if (from == kPathIsHeading || from == kPathIsHeadingName)
        putNumber(raw, headingDistance);
    else if (from == kPathIsOwn)
        putBytes(raw, facts.path);
    if (ownName)
        putBytes(raw, facts.name);
    else
        putNumber(raw, facts.name.size());
    if (facts.kind == RowKind::SubTotal)
        putVarint128(raw, facts.bytes);
    if (facts.kind == RowKind::FolderTotal) {
        const FolderTotals& t = facts.folder;
        putVarint128(raw, t.bytes);
        putNumber(raw, t.files);
        putNumber(raw, t.dirs);
        // The newest time is written only when known; the byte before it tells facts whether two
        // more numbers follow.
        const bool known = !(t.newest & kFileTimeUnknown);
        raw += char(known ? kWriteKnown : 0);
        if (known) {
            putNumber(raw, zigzag(int64_t(t.newestExact.tv_sec)));
            putNumber(raw, uint64_t(t.newestExact.tv_nsec));
        }
    }
    if (!e)
        return;
    const std::pair<uint64_t, const struct timespec*> times[] = {
        {e->CreationTime, &e->CreationExact},
        {e->LastAccessTime, &e->LastAccessExact},
        {e->LastWriteTime, &e->LastWriteExact}};
    // Bit t stands for times[t], so the order of the array has to match kCreationKnown,
    // kAccessKnown and kWriteKnown.
    uint8_t known = 0;
    for (int t = 0; t < 3; ++t)
        if (!(times[t].first & kFileTimeUnknown))
            known |= uint8_t(1 << t);
    raw += char(known);
    int64_t seconds = 0;
    for (int t = 0; t < 3; ++t) {
        if (!(known & (1 << t)))
            continue;
        // Times at 1000, 1005 and 1003 seconds are stored as the distances 1000, 5 and -2. An
        // unknown time is skipped and does not move the base for the next one.
        putNumber(raw, zigzag(int64_t(times[t].second->tv_sec) - seconds));
        seconds = int64_t(times[t].second->tv_sec);
        putNumber(raw, uint64_t(times[t].second->tv_nsec));
    }
    // These numbers carry no tags, so facts has to read them in exactly this order.
    for (uint64_t n : {e->Size, uint64_t(e->Attributes), uint64_t(e->Mode), e->Device, e->Inode,
                       uint64_t(owner), uint64_t(e->Links)})
        putNumber(raw, n);
}

// A row's fields in column order, read without a switch per field.
constexpr std::string_view ListingRow::*kFields[ColumnCount] = {
    &ListingRow::path,      &ListingRow::created, &ListingRow::access,    &ListingRow::written,
    &ListingRow::attribute, &ListingRow::sizeKB,  &ListingRow::sizeBytes, &ListingRow::checksum,
    &ListingRow::owner,     &ListingRow::group,   &ListingRow::mode,      &ListingRow::target,
    &ListingRow::status,
};

// The columns a row stores: up to the last with text, so the empty ones after it
// (the checksum, the status, the columns not asked for) cost nothing.
int storedColumns(const ListingRow& row) {
    // A row with only a path stores one column, but one with a path and a status stores them all,
    // each empty field between costing one zero length byte.
    int n = ColumnCount;
    while (n > 0 && (row.*kFields[n - 1]).empty())
        --n;
    return n;
}

} // namespace

// The empty record makes facts return false for this row, while its texts read back like those of
// any other.
void ListingStore::append(const ListingRow& row, RowKind kind) {
    store(row, kind, std::string_view());
}

void ListingStore::row(const ListingRow& texts, const RowFacts& facts) {
    // This is the heading's path text as stored, the same text that facts will later join with the
    // name.
    const std::string_view heading = heading_ == SIZE_MAX ? std::string_view() : path(heading_);
    const uint32_t owner =
        facts.kind == RowKind::File && facts.entry ? ownerNumber(*facts.entry) : 0;
    makeRecord(raw_, texts, facts, heading, heading_ == SIZE_MAX ? 0 : index_.size() - heading_,
               owner);
    store(texts, facts.kind, raw_);
}

// Gives each distinct pair of user and group ids a small number, its position in owners_.
// Neighbouring files often share an owner, so the last pair is compared before the map is
// searched.
uint32_t ListingStore::ownerNumber(const DirEntry& e) {
    const uint64_t pair = uint64_t(e.Uid) << 32 | e.Gid;
    if (lastOwner_ != SIZE_MAX && owners_[lastOwner_] == pair)
        return uint32_t(lastOwner_);
    // A failed insertion leaves a pair no row uses: the store is as it was.
    const auto [at, added] = ownerNumbers_.try_emplace(pair, uint32_t(owners_.size()));
    if (added) {
        try {
            owners_.push_back(pair);
        } catch (...) {
            // Without this the map would hold a number for which owners_ has no pair, and the next
            // new pair would get the same number.
            ownerNumbers_.erase(at);
            throw;
        }
    }
    lastOwner_ = at->second;
    return at->second;
}

void ListingStore::store(const ListingRow& row, RowKind kind, std::string_view raw) {
    // A row without facts still has the record's first byte, saying so.
    const int columns = storedColumns(row);
    // Must add up to exactly what is written below: the column count, each text with its length,
    // and the record or its single zero byte.
    size_t need = 1 + (raw.empty() ? 1 : raw.size());
    for (int c = 0; c < columns; ++c) {
        size_t len = (row.*kFields[c]).size();
        need += varintSize(len) + len;
    }
    // Everything that can fail happens before the store changes.
    index_.reserve(index_.size() + 1 > index_.capacity()
                       ? std::max<size_t>(36, index_.capacity() * 2)
                       : index_.capacity());
    if (kind == RowKind::Directory)
        headings_.reserve(headings_.size() + 1 > headings_.capacity()
                              ? std::max<size_t>(16, headings_.capacity() * 2)
                              : headings_.capacity());
    size_t block = block_, offset = used_;
    if (blocks_.empty() || offset + need > blocks_[block].size) {
        // Rows never straddle blocks; a row larger than a block gets one of its own.
        block = blocks_.empty() ? 0 : block + 1;
        offset = 0;
        // Blocks kept by clear are used again here. One too small for this row is passed over and
        // stays unused until the next clear.
        while (block < blocks_.size() && blocks_[block].size < need)
            ++block;
        if (block >= blocks_.size()) {
            size_t size = std::max(kBlockSize, need);
            blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size});
            block = blocks_.size() - 1;
        }
    }
    char* p = blocks_[block].data.get() + offset;
    *p++ = char(columns);
    for (int c = 0; c < columns; ++c) {
        std::string_view f = row.*kFields[c];
        p = putVarint(p, f.size());
        if (!f.empty())
            std::memcpy(p, f.data(), f.size());
        p += f.size();
    }
    if (raw.empty())
        *p = 0;
    else
        std::memcpy(p, raw.data(), raw.size());
    // Set only now, so the record of a directory row refers to the heading before it and not to
    // itself.
    if (kind == RowKind::Directory) {
        heading_ = index_.size();
        headings_.push_back(heading_);
    }
    // The offset fills the low 32 bits, with the block number above it and the kind on top;
    // rowStart takes them apart. The space reserved earlier means this cannot fail.
    index_.push_back(uint64_t(kind) << kKindShift | uint64_t(block) << 32 | offset);
    // The write position moves last. If an allocation above throws, it still points behind the
    // last complete row.
    block_ = block;
    used_ = offset + need;
}

// Blocks keep their memory for the next listing, which overwrites them from the start, so views
// handed out earlier must not be used once new rows are added. The owner numbers restart too,
// hence the reset of lastOwner_.
void ListingStore::clear() {
    index_.clear();
    owners_.clear();
    ownerNumbers_.clear();
    lastOwner_ = SIZE_MAX;
    heading_ = SIZE_MAX;
    headings_.clear();
    folderTotals_.clear();
    block_ = 0;
    used_ = 0;
}

// Exchanges the block owners without moving row bytes, so views into them stay valid but belong to
// the other store afterwards.
void ListingStore::swap(ListingStore& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(block_, other.block_);
    std::swap(used_, other.used_);
    index_.swap(other.index_);
    std::swap(heading_, other.heading_);
    headings_.swap(other.headings_);
    folderTotals_.swap(other.folderTotals_);
    raw_.swap(other.raw_);
    owners_.swap(other.owners_);
    ownerNumbers_.swap(other.ownerNumbers_);
    std::swap(lastOwner_, other.lastOwner_);
}

const char* ListingStore::rowStart(size_t i) const {
    uint64_t at = index_[i];
    return blocks_[size_t(at >> 32 & kBlockMask)].data.get() + uint32_t(at);
}

// Returns views into the block, not copies. Columns beyond the stored count stay empty, which
// restores the fields that storedColumns dropped.
ListingRow ListingStore::operator[](size_t i) const {
    const char* p = rowStart(i);
    const int columns = *p++;
    std::string_view f[ColumnCount];
    for (int c = 0; c < columns; ++c) {
        size_t len;
        p = getVarint(p, len);
        f[c] = std::string_view(p, len);
        p += len;
    }
    return ListingRow::fromColumns(f);
}

// Reads just the first column, which spares decoding the rest; a row with no stored columns has no
// path bytes to read.
std::string_view ListingStore::path(size_t i) const {
    const char* p = rowStart(i);
    if (*p++ == 0)
        return {};
    size_t len;
    p = getVarint(p, len);
    return std::string_view(p, len);
}

// Decodes what makeRecord wrote, step by step. The results hold views into the store, and
// facts.entry points at the caller's entry, so entry and path must outlive facts. A false return
// can come after facts has been partly filled, so only a true one makes it usable.
bool ListingStore::facts(size_t i, RowFacts& facts, DirEntry& entry, std::string& path) const {
    const char* p = rowStart(i);
    const int columns = *p++;
    std::string_view f[ColumnCount];
    for (int c = 0; c < columns; ++c)
        p = getBytes(p, f[c]);
    const uint8_t flags = uint8_t(*p++);
    if (!(flags & kHasFacts))
        return false;
    facts = RowFacts{};
    facts.kind = kind(i);
    const auto from = PathFrom(flags >> kPathShift & 0x3);
    std::string_view heading;
    if (from == kPathIsHeading || from == kPathIsHeadingName) {
        size_t distance;
        p = getVarint(p, distance);
        // The distance counts rows back from this one: row 45 with distance 5 takes the path of
        // row 40.
        heading = this->path(i - distance);
    } else if (from == kPathIsOwn) {
        p = getBytes(p, facts.path);
    }
    if (flags & kOwnName) {
        p = getBytes(p, facts.name);
    } else {
        size_t len;
        p = getVarint(p, len);
        facts.name = f[0].substr(f[0].size() - len);
    }
    switch (from) {
    case kPathIsText:
        facts.path = f[0];
        break;
    case kPathIsHeading:
        facts.path = heading;
        break;
    case kPathIsHeadingName:
        // This is the one source whose path exists nowhere in one piece, so it is joined in the
        // caller's buffer and facts.path views that.
        path.assign(heading);
        path.append(facts.name);
        facts.path = path;
        break;
    case kPathIsOwn:
        break;
    }
    if (facts.kind == RowKind::SubTotal)
        p = getVarint128(p, facts.bytes);
    if (facts.kind == RowKind::FolderTotal) {
        FolderTotals& t = facts.folder;
        p = getVarint128(p, t.bytes);
        size_t n;
        p = getVarint(p, n);
        t.files = n;
        p = getVarint(p, n);
        t.dirs = n;
        if (uint8_t(*p++) & kWriteKnown) {
            p = getVarint(p, n);
            t.newestExact.tv_sec = time_t(unzigzag(n));
            p = getVarint(p, n);
            t.newestExact.tv_nsec = long(n);
            t.newest = fileTimeFromUnix(t.newestExact.tv_sec, uint32_t(t.newestExact.tv_nsec));
        }
    }
    // A file row is of no use to a writer without its entry.
    if (!(flags & kHasEntry))
        return facts.kind != RowKind::File;
    entry = DirEntry{};
    entry.Name = facts.name;
    const uint8_t known = uint8_t(*p++);
    uint64_t* fileTimes[] = {&entry.CreationTime, &entry.LastAccessTime, &entry.LastWriteTime};
    struct timespec* exact[] = {&entry.CreationExact, &entry.LastAccessExact,
                                &entry.LastWriteExact};
    int64_t seconds = 0;
    for (int t = 0; t < 3; ++t) {
        if (!(known & (1 << t))) {
            *fileTimes[t] = kFileTimeUnknown;
            continue;
        }
        size_t n;
        p = getVarint(p, n);
        // Adds up the distances in the order they were written, with unknown times left out just
        // as makeRecord leaves them out.
        seconds += unzigzag(n);
        p = getVarint(p, n);
        exact[t]->tv_sec = time_t(seconds);
        exact[t]->tv_nsec = long(n);
        *fileTimes[t] = fileTimeFromUnix(seconds, uint32_t(n));
    }
    size_t n;
    p = getVarint(p, n);
    entry.Size = n;
    p = getVarint(p, n);
    entry.Attributes = uint32_t(n);
    p = getVarint(p, n);
    entry.Mode = uint32_t(n);
    p = getVarint(p, n);
    entry.Device = n;
    p = getVarint(p, n);
    entry.Inode = n;
    p = getVarint(p, n);
    // Undoes the packing of ownerNumber: user id in the upper half, group id in the lower.
    entry.Uid = uint32_t(owners_[n] >> 32);
    entry.Gid = uint32_t(owners_[n]);
    p = getVarint(p, n);
    entry.Links = uint32_t(n);
    facts.entry = &entry;
    facts.digest = f[size_t(Column::Checksum)];
    return true;
}

// Finds the last heading at or before row i, relying on headings_ being in ascending order. With
// headings at 0 and 40, row 39 gives 0 and row 40 gives 40; a row before the first heading gives
// SIZE_MAX.
size_t ListingStore::headingAt(size_t i) const {
    auto after = std::upper_bound(headings_.begin(), headings_.end(), i);
    return after == headings_.begin() ? SIZE_MAX : *(after - 1);
}

// n counts headings, not rows: it is the position in headings_. Totals may arrive in any order,
// and the gaps a resize opens stay empty, which folderTotals reports as null.
void ListingStore::keepFolderTotals(size_t n, const FolderTotals& totals) {
    if (n >= folderTotals_.size())
        folderTotals_.resize(n + 1);
    folderTotals_[n] = totals;
}

// Takes a row number and gives null unless that row is itself a heading with totals kept. The
// pointer goes into folderTotals_, so a later keepFolderTotals that grows it makes the pointer
// invalid.
const FolderTotals* ListingStore::folderTotals(size_t i) const {
    auto at = std::lower_bound(headings_.begin(), headings_.end(), i);
    if (at == headings_.end() || *at != i)
        return nullptr;
    const size_t n = size_t(at - headings_.begin());
    return n < folderTotals_.size() && folderTotals_[n] ? &*folderTotals_[n] : nullptr;
}

// Counts capacity and whole blocks, not the bytes in use, so the figure does not drop after clear.
size_t ListingStore::reservedBytes() const {
    size_t total = index_.capacity() * sizeof(uint64_t) + headings_.capacity() * sizeof(size_t) +
                   folderTotals_.capacity() * sizeof(folderTotals_[0]);
    for (const Block& b : blocks_)
        total += b.size;
    return total;
}

} // namespace pellex
