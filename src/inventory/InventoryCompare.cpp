// SPDX-License-Identifier: MIT
#include "inventory/InventoryCompare.h"

#include "platform/FileTime.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace pellex {

namespace {

// Compares an old listing with a new one and tells a ChangeSink what differs. The calls go in a
// fixed order: addOld() for the old rows, indexOld() once, addNew() for the new rows, then
// finish(). Rows found on both sides are compared and told at once, while new rows without a
// partner wait in added_ until finish() has tried to pair them with missing old files. Both sides
// live in a RowArchive, which copies paths and packs digests, and the state bits of the old
// records carry what has been matched or paired from one step to the next.
constexpr uint8_t kMatched = 0x1; // an old row the new listing has too
constexpr uint8_t kPaired = 0x2;  // an old row that moved

constexpr char kHex[] = "0123456789abcdef";

// Each byte's value as a hex digit, or -1.
constexpr std::array<int8_t, 256> kHexValue = [] {
    std::array<int8_t, 256> v{};
    for (int c = 0; c < 256; ++c)
        v[size_t(c)] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1);
    return v;
}();

// The digest's bytes from its hex; false where it is not whole.
bool digestFromHex(std::string_view hex, uint8_t* out, size_t bytes) {
    // The hex must be exactly twice the digest's size, so a digest of another algorithm fails here
    // unless its length is the same.
    if (hex.size() != bytes * 2)
        return false;
    for (size_t i = 0; i < bytes; ++i) {
        const int hi = kHexValue[uint8_t(hex[2 * i])], lo = kHexValue[uint8_t(hex[2 * i + 1])];
        // An invalid digit is -1, and its sign bit survives the OR, so one test covers both
        // digits. For "a7" the digits are 10 and 7, which give the byte 167. Upper-case letters
        // count as invalid.
        if ((hi | lo) < 0)
            return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

// Pairs the two forms of one time: the file time, which can be marked unknown, and the exact
// timespec.
struct TimeField {
    uint64_t DirEntry::*fileTime;
    struct timespec DirEntry::*exact;
};
// The position is also the index into a record's seconds and nanos: 0 is created, 1 is accessed
// and 2 is written. compareFiles() and pairMoves() use these numbers directly, so the order must
// not change.
constexpr TimeField kTimeFields[3] = {
    {&DirEntry::CreationTime, &DirEntry::CreationExact},
    {&DirEntry::LastAccessTime, &DirEntry::LastAccessExact},
    {&DirEntry::LastWriteTime, &DirEntry::LastWriteExact},
};

bool isDirectoryKind(uint8_t kind) {
    return RowKind(kind) == RowKind::Directory || RowKind(kind) == RowKind::SubDir;
}

// Drops one trailing slash, so that "sub/" and "sub" are the same key. A directory that was
// replaced by a file of the same name is then matched and told as a change of type.
std::string_view keyOf(std::string_view relative) {
    if (!relative.empty() && relative.back() == '/')
        relative.remove_suffix(1);
    return relative;
}

// Mixes the root in, so that the same relative path under two roots usually starts at different
// slots. Equal hashes prove nothing, and findOld() still compares root and key.
uint64_t hashKey(size_t root, std::string_view key) {
    return std::hash<std::string_view>{}(key) ^ (uint64_t(root) * 0x9e3779b97f4a7c15u);
}

// The first position at or after k that is still free, in a chain of skips.
size_t firstFree(std::vector<uint32_t>& next, size_t k) {
    // An entry that points to itself is free. The second loop makes each entry on the way point
    // straight to the result, which keeps later searches short: with next = {1, 2, 2} a search
    // from 0 returns 2 and leaves next[0] at 2.
    size_t r = k;
    while (next[r] != r)
        r = next[r];
    while (next[k] != r) {
        const size_t n = next[k];
        next[k] = uint32_t(r);
        k = n;
    }
    return r;
}

} // namespace

std::vector<std::string_view> differNames(unsigned differ) {
    // The order of this table is the order in which the names appear in the status text and in the
    // JSON.
    static constexpr std::pair<unsigned, std::string_view> kNames[] = {
        {kDifferType, "type"},
        {kDifferSize, "size"},
        {kDifferWritten, "written"},
        {kDifferChecksum, "checksum"},
        {kDifferAttributes, "attributes"},
    };
    std::vector<std::string_view> names;
    for (const auto& [bit, name] : kNames)
        if (differ & bit)
            names.push_back(name);
    return names;
}

RowArchive::RowArchive(DigestKind digest) : digestBytes_(digestHexLength(digest) / 2) {}

const char* RowArchive::keep(std::string_view bytes) {
    // Long texts get memory of their own, so starting a new block wastes less than a quarter of
    // the old one. Neither blocks nor large texts are ever moved, so the returned pointers stay
    // good as the archive grows.
    if (bytes.size() > kBlockSize / 4) {
        large_.push_back(std::make_unique<char[]>(bytes.size()));
        std::memcpy(large_.back().get(), bytes.data(), bytes.size());
        return large_.back().get();
    }
    if (blockUsed_ + bytes.size() > kBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, bytes.data(), bytes.size());
    blockUsed_ += bytes.size();
    return at;
}

uint32_t RowArchive::add(const InventoryRow& row) {
    // Rows are stored in chunks of a fixed size. A full chunk is followed by a new one and not
    // enlarged, so references to records survive later calls. The digests lie in parallel chunks
    // that exist only when the listing has an algorithm.
    const size_t chunk = count_ >> kChunkShift;
    if (chunk == records_.size()) {
        records_.push_back(std::make_unique<Record[]>(size_t(1) << kChunkShift));
        if (digestBytes_ > 0)
            digests_.push_back(std::make_unique<uint8_t[]>(digestBytes_ << kChunkShift));
    }
    Record& r = records_[chunk][count_ & ((size_t(1) << kChunkShift) - 1)];
    r = Record();
    r.path = keep(row.path);
    r.pathLength = uint32_t(row.path.size());
    // The relative path must be the tail of the path, since only its start is stored. For
    // /data/a/b with the relative path a/b that is 9 - 3 = 6.
    r.relativeStart = uint32_t(row.path.size() - row.relative.size());
    const DirEntry& e = row.entry;
    r.size = e.Size;
    r.device = e.Device;
    r.inode = e.Inode;
    for (size_t t = 0; t < 3; ++t) {
        const bool known = !(e.*kTimeFields[t].fileTime & kFileTimeUnknown);
        r.seconds[t] = known ? int64_t((e.*kTimeFields[t].exact).tv_sec) : 0;
        // An unknown time is marked in nanos, so code that reads seconds has to look there first.
        r.nanos[t] = known ? uint32_t((e.*kTimeFields[t].exact).tv_nsec) : Record::kUnknown;
    }
    r.attributes = e.Attributes;
    r.root = uint16_t(row.root);
    r.kind = uint8_t(row.kind);
    r.facts = uint8_t(row.facts & ~kFactDigest);
    // The digest counts as known only if its hex was decoded whole. A damaged one or one of the
    // wrong length is then treated as absent.
    if (digestBytes_ > 0 && (row.facts & kFactDigest) &&
        digestFromHex(row.digest,
                      digests_[chunk].get() +
                          (count_ & ((size_t(1) << kChunkShift) - 1)) * digestBytes_,
                      digestBytes_))
        r.facts |= kFactDigest;
    return uint32_t(count_++);
}

const RowArchive::Record& RowArchive::record(uint32_t i) const {
    return records_[i >> kChunkShift][i & ((size_t(1) << kChunkShift) - 1)];
}

RowArchive::Record& RowArchive::record(uint32_t i) {
    return records_[i >> kChunkShift][i & ((size_t(1) << kChunkShift) - 1)];
}

const uint8_t* RowArchive::digest(uint32_t i) const {
    return digests_[i >> kChunkShift].get() + (i & ((size_t(1) << kChunkShift) - 1)) * digestBytes_;
}

std::string_view RowArchive::key(const Record& r) const {
    return keyOf(std::string_view(r.path + r.relativeStart, r.pathLength - r.relativeStart));
}

// The row's views point into the archive and into hex, so hex must outlive the row, and another
// call with the same string invalidates the digest of the row before.
void RowArchive::get(uint32_t i, InventoryRow& row, std::string& hex) const {
    const Record& r = record(i);
    row.kind = RowKind(r.kind);
    row.path = std::string_view(r.path, r.pathLength);
    row.root = r.root;
    row.relative = row.path.substr(r.relativeStart);
    row.facts = r.facts;
    row.line = 0;
    DirEntry& e = row.entry;
    e = DirEntry();
    std::string_view name = row.path;
    if (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    // Without a slash rfind() returns npos, and adding 1 wraps to 0, which keeps the whole name.
    e.Name = name.substr(name.rfind('/') + 1);
    e.Size = r.size;
    e.Device = r.device;
    e.Inode = r.inode;
    e.Attributes = r.attributes;
    for (size_t t = 0; t < 3; ++t) {
        if (r.nanos[t] == Record::kUnknown) {
            e.*kTimeFields[t].fileTime = kFileTimeUnknown;
            continue;
        }
        (e.*kTimeFields[t].exact).tv_sec = time_t(r.seconds[t]);
        (e.*kTimeFields[t].exact).tv_nsec = long(r.nanos[t]);
        e.*kTimeFields[t].fileTime = fileTimeFromUnix(r.seconds[t], r.nanos[t]);
    }
    hex.clear();
    if (r.facts & kFactDigest) {
        const uint8_t* d = digest(i);
        for (size_t k = 0; k < digestBytes_; ++k) {
            hex += kHex[d[k] >> 4];
            hex += kHex[d[k] & 0xf];
        }
    }
    row.digest = hex;
}

InventoryCompare::InventoryCompare(DigestKind oldDigest, DigestKind newDigest, Mode mode,
                                   ChangeSink& sink)
    : mode_(mode), sameDigest_(oldDigest == newDigest && oldDigest != DigestKind::None),
      sink_(sink), old_(oldDigest), added_(newDigest) {}

InventoryCompare::~InventoryCompare() = default;

void InventoryCompare::addOld(const InventoryRow& row) {
    // Comparing by content concerns files alone, and addNew() applies the same filter to the other
    // side.
    if (mode_ == Mode::Content && row.kind != RowKind::File)
        return;
    old_.add(row);
}

void InventoryCompare::indexOld() {
    // The table is a power of two, so that a mask can replace the division, and is at most half
    // full, so that each search meets an empty slot. For 20 rows it has 64 slots.
    size_t slots = 16;
    while (slots < old_.size() * 2)
        slots *= 2;
    index_.assign(slots, 0);
    for (uint32_t i = 0; i < old_.size(); ++i) {
        const RowArchive::Record& r = old_.record(i);
        const uint64_t h = hashKey(r.root, old_.key(r));
        for (size_t s = h & (slots - 1);; s = (s + 1) & (slots - 1)) {
            if (index_[s] == 0) {
                // The upper half holds the upper bits of the hash, which spares most path
                // comparisons, and the lower half holds the row number plus 1. Row 0 is stored as
                // 1, so a used slot is never 0.
                index_[s] = (h >> 32) << 32 | (uint64_t(i) + 1);
                break;
            }
        }
    }
}

uint32_t InventoryCompare::findOld(const InventoryRow& row) const {
    const std::string_view key = keyOf(row.relative);
    const uint64_t h = hashKey(row.root, key);
    const size_t mask = index_.size() - 1;
    // Equal keys share a starting slot and were inserted in listing order, so the search meets
    // them in that order too.
    for (size_t s = h & mask; index_[s] != 0; s = (s + 1) & mask) {
        if (index_[s] >> 32 != h >> 32)
            continue;
        const auto i = uint32_t((index_[s] & 0xffffffffu) - 1);
        const RowArchive::Record& r = old_.record(i);
        // The first of equal keys not yet taken: the same root listed twice.
        if (r.root == row.root && old_.key(r) == key && !(r.state & kMatched))
            return i;
    }
    return ~uint32_t(0);
}

unsigned InventoryCompare::compareFiles(const RowArchive::Record& old, uint32_t oldIndex,
                                        const InventoryRow& row) const {
    // A fact is compared only if both sides have it, so a column missing from one listing is not a
    // difference.
    const auto both = [&](unsigned fact) { return (old.facts & row.facts & fact) != 0; };
    unsigned differ = 0;
    if (both(kFactDigest) && sameDigest_) {
        uint8_t bytes[64];
        // A new digest that cannot be decoded counts as a different one.
        if (!digestFromHex(row.digest, bytes, old_.digestBytes()) ||
            std::memcmp(bytes, old_.digest(oldIndex), old_.digestBytes()) != 0)
            differ |= kDifferChecksum;
    }
    if (mode_ == Mode::Content)
        return differ;
    if (both(kFactSize) && old.size != row.entry.Size)
        differ |= kDifferSize;
    if (both(kFactWritten)) {
        const bool known = !(row.entry.LastWriteTime & kFileTimeUnknown);
        const bool wasKnown = old.nanos[2] != RowArchive::Record::kUnknown;
        // A time known on one side only is a difference, but two unknown times are equal.
        if (known != wasKnown ||
            (known && (old.seconds[2] != int64_t(row.entry.LastWriteExact.tv_sec) ||
                       old.nanos[2] != uint32_t(row.entry.LastWriteExact.tv_nsec))))
            differ |= kDifferWritten;
    }
    if (both(kFactAttributes) && old.attributes != row.entry.Attributes)
        differ |= kDifferAttributes;
    return differ;
}

void InventoryCompare::tell(Change::Kind kind, unsigned differ, const InventoryRow* before,
                            const InventoryRow* after) {
    switch (kind) {
    case Change::Kind::Added:
        ++counts_.added;
        break;
    case Change::Kind::Removed:
        ++counts_.removed;
        break;
    case Change::Kind::Modified:
        ++counts_.modified;
        break;
    case Change::Kind::Moved:
        ++counts_.moved;
        break;
    case Change::Kind::Attributes:
        ++counts_.attributes;
        break;
    }
    Change c;
    c.kind = kind;
    c.differ = differ;
    c.before = before;
    c.after = after;
    sink_.change(c);
}

void InventoryCompare::addNew(const InventoryRow& row) {
    if (row.kind == RowKind::SubTotal || row.kind == RowKind::FolderTotal ||
        (mode_ == Mode::Content && row.kind != RowKind::File))
        return;
    // With no index, because indexOld() was not called, each row counts as new. The test also
    // keeps findOld() from computing a mask for an empty table.
    const uint32_t i = index_.empty() ? ~uint32_t(0) : findOld(row);
    if (i == ~uint32_t(0)) {
        added_.add(row);
        return;
    }
    RowArchive::Record& old = old_.record(i);
    // Set even when nothing differs, or finish() would tell the row as removed.
    old.state |= kMatched;
    const bool wasDirectory = isDirectoryKind(old.kind);
    const bool isDirectory = isDirectoryKind(uint8_t(row.kind));
    unsigned differ = 0;
    // Once the type has changed the other fields are not compared, and two directories under one
    // key are always equal.
    if (wasDirectory != isDirectory)
        differ = kDifferType;
    else if (!isDirectory)
        differ = compareFiles(old, i, row);
    if (differ == 0)
        return;
    InventoryRow before;
    std::string hex;
    old_.get(i, before, hex);
    // The kind is Attributes only if nothing else differs. Together with a new size, for example,
    // the change is Modified. Both rows are valid just for the length of this call.
    tell(differ == kDifferAttributes ? Change::Kind::Attributes : Change::Kind::Modified, differ,
         &before, &row);
}

// Each new file that has no old one is paired with a missing one in the same
// place on disk (device and inode) that is the same file, else with the same size
// and checksum: the first such in old-listing order. A rename keeps a file's
// creation time (and its write time); a file made after another was deleted may
// get the deleted one's inode, but not its times, and is no move.
void InventoryCompare::pairMoves(std::vector<uint32_t>& pairedOld) {
    std::vector<uint32_t> byPlace, byContent;
    for (uint32_t i = 0; i < old_.size(); ++i) {
        const RowArchive::Record& r = old_.record(i);
        if ((r.state & kMatched) || RowKind(r.kind) != RowKind::File)
            continue;
        // A row can be in both lists, so pairing it through one of them must hide it in the other.
        // The kPaired state does that.
        if (r.facts & kFactPlace)
            byPlace.push_back(i);
        if (sameDigest_ && (r.facts & kFactDigest) && (r.facts & kFactSize))
            byContent.push_back(i);
    }
    if (byPlace.empty() && byContent.empty())
        return;
    const size_t bytes = old_.digestBytes();
    const auto placeLess = [&](uint32_t a, uint32_t b) {
        const auto &x = old_.record(a), &y = old_.record(b);
        // The row number comes last in both orders, so rows with the same place or content stay in
        // old-listing order and the first one is taken first.
        return std::tie(x.device, x.inode, a) < std::tie(y.device, y.inode, b);
    };
    const auto contentLess = [&](uint32_t a, uint32_t b) {
        const auto &x = old_.record(a), &y = old_.record(b);
        if (x.size != y.size)
            return x.size < y.size;
        const int c = std::memcmp(old_.digest(a), old_.digest(b), bytes);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(byPlace.begin(), byPlace.end(), placeLess);
    std::sort(byContent.begin(), byContent.end(), contentLess);
    // The extra entry at the end always points to itself, so a search that runs past the last row
    // stops at rows.size().
    std::vector<uint32_t> nextPlace(byPlace.size() + 1), nextContent(byContent.size() + 1);
    for (size_t k = 0; k < nextPlace.size(); ++k)
        nextPlace[k] = uint32_t(k);
    for (size_t k = 0; k < nextContent.size(); ++k)
        nextContent[k] = uint32_t(k);
    // The first old row of the group starting at position k that has not moved yet
    // and fits; one that does not fit stays for another new row.
    const auto take = [&](std::vector<uint32_t>& rows, std::vector<uint32_t>& next, size_t k,
                          const std::function<bool(const RowArchive::Record&, uint32_t)>& same,
                          const std::function<bool(const RowArchive::Record&)>& fits) {
        // k is where the group starts. Rows already used are passed over through next, and the
        // first row outside the group ends the search, as does the end of the list.
        for (k = firstFree(next, k); k < rows.size();) {
            const RowArchive::Record& r = old_.record(rows[k]);
            if (!same(r, rows[k]))
                break;
            if (r.state & kPaired) {
                // The row was paired through the other list, so it is linked out here to spare
                // later searches.
                next[k] = uint32_t(k + 1);
                k = firstFree(next, k);
            } else if (fits(r)) {
                next[k] = uint32_t(k + 1);
                return rows[k];
            } else if (++k < rows.size()) {
                k = firstFree(next, k);
            }
        }
        return ~uint32_t(0);
    };
    // Whether an old row in the new file's place is the same file: the same
    // creation time where both know it, else the same write time where both know it.
    const auto sameTime = [](const RowArchive::Record& r, const RowArchive::Record& n, int t) {
        return r.seconds[t] == n.seconds[t] && r.nanos[t] == n.nanos[t];
    };
    // The creation time decides alone when both sides have it, even if the write times differ.
    // With neither time to go by, the same place is enough.
    const auto sameFile = [&](const RowArchive::Record& r, const RowArchive::Record& n) {
        if ((r.facts & kFactCreated) && (n.facts & kFactCreated))
            return sameTime(r, n, 0);
        if ((r.facts & kFactWritten) && (n.facts & kFactWritten))
            return sameTime(r, n, 2);
        return true;
    };
    uint8_t digest[64];
    for (uint32_t a = 0; a < added_.size(); ++a) {
        const RowArchive::Record& n = added_.record(a);
        if (RowKind(n.kind) != RowKind::File)
            continue;
        uint32_t found = ~uint32_t(0);
        if (n.facts & kFactPlace) {
            // Finds the start of the group by binary search, which relies on the sort by device
            // and inode above.
            const auto at = std::partition_point(byPlace.begin(), byPlace.end(), [&](uint32_t i) {
                const auto& r = old_.record(i);
                return std::tie(r.device, r.inode) < std::tie(n.device, n.inode);
            });
            found = take(
                byPlace, nextPlace, size_t(at - byPlace.begin()),
                [&](const RowArchive::Record& r, uint32_t) {
                    return r.device == n.device && r.inode == n.inode;
                },
                [&](const RowArchive::Record& r) { return sameFile(r, n); });
        }
        // Content is tried only when the place gave no match, so a file that stayed in its place
        // on disk is not paired with a mere copy.
        if (found == ~uint32_t(0) && sameDigest_ && (n.facts & kFactDigest) &&
            (n.facts & kFactSize)) {
            std::memcpy(digest, added_.digest(a), bytes);
            const auto at =
                std::partition_point(byContent.begin(), byContent.end(), [&](uint32_t i) {
                    const auto& r = old_.record(i);
                    if (r.size != n.size)
                        return r.size < n.size;
                    return std::memcmp(old_.digest(i), digest, bytes) < 0;
                });
            found = take(
                byContent, nextContent, size_t(at - byContent.begin()),
                [&](const RowArchive::Record& r, uint32_t i) {
                    return r.size == n.size && std::memcmp(old_.digest(i), digest, bytes) == 0;
                },
                [](const RowArchive::Record&) { return true; });
        }
        if (found != ~uint32_t(0)) {
            old_.record(found).state |= kPaired;
            // Stored plus 1, because 0 means that the new row has no partner.
            pairedOld[a] = found + 1;
        }
    }
}

void InventoryCompare::finish() {
    std::vector<uint32_t> pairedOld(added_.size(), 0);
    // By content there are no moves: a renamed file is told as added under its new path and
    // removed under its old one.
    if (mode_ == Mode::Everything)
        pairMoves(pairedOld);
    InventoryRow before, after;
    std::string beforeHex, afterHex;
    for (uint32_t a = 0; a < added_.size(); ++a) {
        added_.get(a, after, afterHex);
        if (pairedOld[a] == 0) {
            tell(Change::Kind::Added, 0, nullptr, &after);
            continue;
        }
        const uint32_t o = pairedOld[a] - 1;
        old_.get(o, before, beforeHex);
        // A moved file is compared as well, so one that was renamed and then edited is a single
        // Moved change with its differences.
        tell(Change::Kind::Moved, compareFiles(old_.record(o), o, after), &before, &after);
    }
    for (uint32_t i = 0; i < old_.size(); ++i) {
        // What is left was neither found under its own path nor paired with a new one. These rows
        // come after the added and moved ones, in old-listing order.
        if (old_.record(i).state & (kMatched | kPaired))
            continue;
        old_.get(i, before, beforeHex);
        tell(Change::Kind::Removed, 0, &before, nullptr);
    }
}

} // namespace pellex
