// SPDX-License-Identifier: MIT
#include "search/SortingSink.h"

#include "platform/DirListing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace pellex {

namespace {

// Turns an order's text into a sort key and direction, and reorders listing rows by it. row()
// stores file rows in run_ until a row of another kind arrives; finish() then computes a key for
// each stored row, sorts the keys rather than the rows, and replays the rows to next_ in that
// order. The last run may have no row behind it to release it, so finish() must also be called
// once the walks end.
constexpr std::array<std::string_view, 5> kKeyNames = {"name", "size", "written", "created",
                                                       "accessed"};
constexpr std::string_view kReverse = ",reverse";

// Nanoseconds since 1970, or the least value where the file system gave no time.
int64_t timeKey(uint64_t fileTime, const timespec& exact) {
    if (fileTime == 0)
        return INT64_MIN;
    return int64_t(exact.tv_sec) * 1000000000 + exact.tv_nsec;
}

std::string collationKey(std::string_view name) {
    const std::string text(name);
    std::string key(text.size() * 4 + 16, '\0');
    size_t need = std::strxfrm(key.data(), text.c_str(), key.size());
    // The length returned leaves out the terminator: a 3-byte name gets 28 bytes, so a result of
    // 28 does not fit and needs a second call with 29.
    if (need >= key.size()) {
        key.resize(need + 1);
        need = std::strxfrm(key.data(), text.c_str(), key.size());
    }
    key.resize(need);
    return key;
}

} // namespace

std::optional<FileOrder> fileOrderNamed(std::string_view text) {
    FileOrder order;
    // "size,reverse" leaves "size", index 1; ",reverse" alone leaves an empty text, which matches
    // no key.
    if (text.ends_with(kReverse)) {
        order.reverse = true;
        text.remove_suffix(kReverse.size());
    }
    const auto at = std::find(kKeyNames.begin(), kKeyNames.end(), text);
    if (at == kKeyNames.end())
        return std::nullopt;
    // The index becomes the enum value, so kKeyNames must stay in SortKey's order.
    order.key = SortKey(at - kKeyNames.begin());
    return order;
}

const std::vector<std::string>& fileOrderNames() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> names;
        for (std::string_view key : kKeyNames)
            names.emplace_back(key);
        for (std::string_view key : kKeyNames)
            names.push_back(std::string(key) + std::string(kReverse));
        return names;
    }();
    return all;
}

void SortingSink::row(const ListingRow& texts, const RowFacts& facts) {
    if (facts.kind == RowKind::File) {
        run_.row(texts, facts);
        return;
    }
    finish();
    next_.row(texts, facts);
}

void SortingSink::finish() {
    const size_t n = run_.size();
    if (n == 0)
        return;
    // The keys of the whole run first: the store rebuilds a row's facts on asking.
    struct Keyed {
        int64_t number = 0;
        std::string text;
        uint32_t row;
    };
    std::vector<Keyed> keyed(n);
    RowFacts facts;
    DirEntry entry;
    std::string path;
    for (size_t i = 0; i < n; ++i) {
        keyed[i].row = uint32_t(i);
        // A row without facts stays in the run, with key 0 or an empty text.
        if (!run_.facts(i, facts, entry, path) || !facts.entry)
            continue;
        switch (order_.key) {
        case SortKey::Name:
            keyed[i].text = collationKey(facts.name);
            break;
        case SortKey::Size:
            // Capped, as a larger size would turn negative and sort first.
            keyed[i].number = int64_t(std::min<uint64_t>(entry.Size, INT64_MAX));
            break;
        case SortKey::Written:
            keyed[i].number = timeKey(entry.LastWriteTime, entry.LastWriteExact);
            break;
        case SortKey::Created:
            keyed[i].number = timeKey(entry.CreationTime, entry.CreationExact);
            break;
        case SortKey::Accessed:
            keyed[i].number = timeKey(entry.LastAccessTime, entry.LastAccessExact);
            break;
        }
    }
    const auto before = [&](const Keyed& a, const Keyed& b) {
        return order_.key == SortKey::Name ? a.text < b.text : a.number < b.number;
    };
    // Swapping the arguments, not reversing the result, keeps ties in walk order: sizes 5a, 5b, 9
    // become 9, 5a, 5b.
    if (order_.reverse)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const Keyed& a, const Keyed& b) { return before(b, a); });
    else
        std::stable_sort(keyed.begin(), keyed.end(), before);
    for (const Keyed& k : keyed) {
        // Fetched again because facts, entry and path hold one row at a time.
        if (!run_.facts(k.row, facts, entry, path))
            facts = RowFacts{};
        next_.row(run_[k.row], facts);
    }
    run_.clear();
}

} // namespace pellex
