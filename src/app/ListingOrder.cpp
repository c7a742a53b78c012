// SPDX-License-Identifier: MIT
// The order of the rows shown: filtering by name and sorting within directories.
#include "app/ListingOrder.h"

#include "platform/DirListing.h"
#include "search/FieldKeys.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace pellex {

namespace {

// A name in byte order, its first eight bytes ready as one number.
struct NameKey {
    uint64_t prefix = 0;
    std::string_view text;
    explicit NameKey(std::string_view name) : text(name) {
        for (size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 | (i < name.size() ? uint8_t(name[i]) : 0);
    }
    bool operator<(const NameKey& other) const {
        return prefix != other.prefix ? prefix < other.prefix : text < other.text;
    }
};

// One run of file rows being sorted: the key of each row beside its number.
template <class Key> struct Keyed {
    Key key;
    uint32_t row;
};

// A run of file rows among the rows shown: what one sort may reorder.
struct Run {
    uint32_t* first;
    uint32_t* last;
    size_t size() const { return size_t(last - first); }
};

std::vector<Run> fileRuns(const ListingStore& store, std::vector<uint32_t>& rows) {
    std::vector<Run> runs;
    size_t i = 0;
    while (i < rows.size()) {
        if (store.kind(rows[i]) != RowKind::File) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < rows.size() && store.kind(rows[end]) == RowKind::File)
            ++end;
        if (end - i > 1)
            runs.push_back({rows.data() + i, rows.data() + end});
        i = end;
    }
    return runs;
}

// Below this many rows a second thread costs more than it saves.
constexpr size_t kParallelRows = 50000;

// Runs body() on a second thread and on this one; rethrows what either threw.
template <class Body> void onTwoThreads(Body body) {
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            body();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        body();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed)
        std::rethrow_exception(failed);
}

// Runs body() on both threads where there are two and the work is worth it,
// else once on this one.
template <class Body> void onOneOrTwoThreads(bool two, Body body) {
    if (two)
        onTwoThreads(body);
    else
        body();
}

// From this many rows on, a run whose keys are costly to compare is sorted by
// samples (below).
constexpr size_t kSampledRows = 20000;
constexpr size_t kSamples = 1023;
constexpr size_t kChunk = 4096;

// Sorts one large run stably, for keys that live apart from the array being
// sorted (a collation key is a block of its own): a merge sort would compare
// each key some twenty times, every time far from the last. Here sorted samples
// split the run into about a thousand buckets; each key meets the samples
// (which stay in the cache) once, then the keys of one bucket, few enough to
// stay in the cache too, are sorted among themselves.
template <class Key, class NewKeyMaker, class Before>
void sortBySamples(const Run& run, NewKeyMaker& newKeyMaker, const Before& before, bool two) {
    const size_t n = run.size();
    std::vector<Keyed<Key>> keyed(n);
    std::atomic<size_t> nextChunk{0};
    onOneOrTwoThreads(two, [&] {
        auto makeKey = newKeyMaker();
        for (size_t c = nextChunk++; c * kChunk < n; c = nextChunk++) {
            for (size_t i = c * kChunk; i < std::min(n, (c + 1) * kChunk); ++i)
                keyed[i] = {makeKey(run.first[i]), run.first[i]};
        }
    });
    const auto keyBefore = [&](uint32_t a, uint32_t b) { return before(keyed[a], keyed[b]); };

    std::vector<uint32_t> samples;
    const size_t step = n / kSamples + 1;
    for (size_t i = step / 2; i < n; i += step)
        samples.push_back(uint32_t(i));
    std::stable_sort(samples.begin(), samples.end(), keyBefore);

    // A row's bucket: the samples not after it. Equal keys share a bucket, and
    // a bucket's keys all come before the next bucket's.
    std::vector<uint16_t> bucket(n);
    nextChunk = 0;
    onOneOrTwoThreads(two, [&] {
        for (size_t c = nextChunk++; c * kChunk < n; c = nextChunk++) {
            for (size_t i = c * kChunk; i < std::min(n, (c + 1) * kChunk); ++i)
                bucket[i] = uint16_t(
                    std::upper_bound(samples.begin(), samples.end(), uint32_t(i), keyBefore) -
                    samples.begin());
        }
    });
    std::vector<uint32_t> start(samples.size() + 2, 0);
    for (size_t i = 0; i < n; ++i)
        ++start[bucket[i] + 1];
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<uint32_t> sorted(n);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) // in walk order within each bucket
            sorted[next[bucket[i]]++] = uint32_t(i);
    }
    bucket = {};

    std::atomic<size_t> nextBucket{0};
    onOneOrTwoThreads(two, [&] {
        for (size_t b = nextBucket++; b + 1 < start.size(); b = nextBucket++)
            std::stable_sort(sorted.begin() + start[b], sorted.begin() + start[b + 1], keyBefore);
    });
    for (size_t i = 0; i < n; ++i)
        run.first[i] = keyed[sorted[i]].row;
}

// Sorts every run by the keys that newKeyMaker()'s makers give, stably. Each
// thread gets a maker of its own (a collator is not shared between threads).
// With enough rows both cores work: a large run is keyed and sorted in two halves
// and merged, small runs are shared out. With costly keys, large runs are sorted
// by samples.
template <class Key, bool kCostly = false, class NewKeyMaker, class Less>
void sortRuns(std::vector<Run>& runs, NewKeyMaker newKeyMaker, Less less, Qt::SortOrder order) {
    const auto before = [&](const Keyed<Key>& a, const Keyed<Key>& b) {
        return order == Qt::AscendingOrder ? less(a.key, b.key) : less(b.key, a.key);
    };
    if constexpr (kCostly) {
        const bool two = std::thread::hardware_concurrency() > 1;
        std::vector<Run> rest;
        for (const Run& run : runs) {
            if (run.size() >= kSampledRows)
                sortBySamples<Key>(run, newKeyMaker, before, two);
            else
                rest.push_back(run);
        }
        runs.swap(rest);
    }
    const auto sortPart = [&](auto& makeKey, std::vector<Keyed<Key>>& buffer, const uint32_t* first,
                              const uint32_t* last) {
        buffer.clear();
        buffer.reserve(size_t(last - first));
        for (const uint32_t* r = first; r != last; ++r)
            buffer.push_back({makeKey(*r), *r});
        std::stable_sort(buffer.begin(), buffer.end(), before);
    };
    const auto writeBack = [](const std::vector<Keyed<Key>>& buffer, uint32_t* out) {
        for (const Keyed<Key>& k : buffer)
            *out++ = k.row;
    };

    size_t total = 0;
    for (const Run& run : runs)
        total += run.size();
    if (total < kParallelRows || std::thread::hardware_concurrency() < 2) {
        auto makeKey = newKeyMaker();
        std::vector<Keyed<Key>> buffer;
        for (const Run& run : runs) {
            sortPart(makeKey, buffer, run.first, run.last);
            writeBack(buffer, run.first);
        }
        return;
    }

    std::vector<Run> small;
    for (const Run& run : runs) {
        if (run.size() < total / 8) {
            small.push_back(run);
            continue;
        }
        uint32_t* middle = run.first + run.size() / 2;
        std::vector<Keyed<Key>> halves[2];
        std::atomic<int> nextHalf{0};
        onTwoThreads([&] {
            auto makeKey = newKeyMaker();
            const int half = nextHalf++;
            sortPart(makeKey, halves[half], half == 0 ? run.first : middle,
                     half == 0 ? middle : run.last);
        });
        // The merge keeps the first half first among equals: stable as a whole.
        uint32_t* out = run.first;
        size_t a = 0, b = 0;
        while (a < halves[0].size() || b < halves[1].size()) {
            const bool takeSecond = a == halves[0].size() ||
                                    (b < halves[1].size() && before(halves[1][b], halves[0][a]));
            *out++ = takeSecond ? halves[1][b++].row : halves[0][a++].row;
        }
    }
    std::atomic<size_t> next{0};
    onTwoThreads([&] {
        auto makeKey = newKeyMaker();
        std::vector<Keyed<Key>> buffer;
        for (size_t i = next++; i < small.size(); i = next++) {
            sortPart(makeKey, buffer, small[i].first, small[i].last);
            writeBack(buffer, small[i].first);
        }
    });
}

} // namespace

std::string_view fileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<uint32_t> allRows(const ListingStore& store) {
    std::vector<uint32_t> rows(store.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint32_t(i);
    return rows;
}

std::vector<uint32_t> filteredRows(const ListingStore& store, const Selection& selection,
                                   std::string_view root, std::string_view status) {
    std::vector<uint32_t> rows;
    size_t heading = SIZE_MAX; // the directory of the rows that follow, not yet kept
    std::string_view below;    // its path below root, when paths are matched
    bool underHeading = false; // a change report has no headings
    const bool directories = selection.selectsDirectories(), files = selection.selectsFiles();
    const bool needsPath = selection.needsPath();
    RowFacts facts;
    DirEntry entry;
    std::string factsPath, path;
    // The facts of row i, when the selection compares them or must take the
    // path from them; false when the store has none.
    auto readFacts = [&](size_t i) { return store.facts(i, facts, entry, factsPath); };
    for (size_t i = 0; i < store.size(); ++i) {
        const RowKind kind = store.kind(i);
        SelectionItem item;
        if (kind == RowKind::Directory) {
            heading = i;
            underHeading = true;
            const std::string_view headingPath = store.path(i);
            if (needsPath)
                below = Selection::pathBelow(headingPath, root);
            if (!directories)
                continue;
            item.directory = true;
            item.name = directoryName(headingPath);
            item.path = below;
            if (selection.matches(item)) {
                rows.push_back(uint32_t(i));
                heading = SIZE_MAX;
            }
        } else if (kind == RowKind::File && files) {
            item.name = fileName(store.path(i));
            // A change report has no headings to take the path from.
            bool withFacts = needsPath && !underHeading && readFacts(i);
            if (needsPath) {
                if (underHeading) {
                    path.assign(below);
                    if (!path.empty())
                        path += '/';
                    path.append(item.name);
                    item.path = path;
                } else if (withFacts) {
                    item.path = Selection::pathBelow(facts.path, root);
                }
            }
            // The names first: most rows fail there, without their facts read.
            if (!selection.matchesNames(item))
                continue;
            if (selection.needsFacts() && !withFacts)
                withFacts = readFacts(i);
            if (withFacts)
                item.entry = facts.entry;
            if (!selection.matchesFacts(item) ||
                (!status.empty() && !store[i].status.starts_with(status)))
                continue;
            if (heading != SIZE_MAX) {
                rows.push_back(uint32_t(heading));
                heading = SIZE_MAX;
            }
            rows.push_back(uint32_t(i));
        } else if (kind == RowKind::SubDir && directories && readFacts(i)) {
            item.directory = true;
            item.name = facts.name;
            item.path = Selection::pathBelow(facts.path, root);
            if (selection.matches(item))
                rows.push_back(uint32_t(i));
        }
    }
    rows.shrink_to_fit();
    return rows;
}

void sortFileRows(const ListingStore& store, std::vector<uint32_t>& rows, Column column,
                  Qt::SortOrder order) {
    std::vector<Run> runs = fileRuns(store, rows);
    switch (column) {
    case Column::Path:
        if (QLocale().language() == QLocale::C) {
            // No collation to follow: code point order, which is the byte order of
            // UTF-8. The first eight bytes, kept beside the row, settle most pairs
            // without reading the store.
            sortRuns<NameKey>(
                runs,
                [&] { return [&](uint32_t row) { return NameKey(fileName(store.path(row))); }; },
                std::less<NameKey>(), order);
        } else {
            // A sort key has no move constructor: each move would be a shared
            // count's increment and decrement, far from the sorted array. The
            // sort moves pointers to the keys instead.
            using KeyPointer = std::unique_ptr<QCollatorSortKey>;
            sortRuns<KeyPointer, true>(
                runs,
                [&] {
                    return [&store, collator = QCollator(QLocale()),
                            name = QString()](uint32_t row) mutable {
                        const std::string_view text = fileName(store.path(row));
                        name = QString::fromUtf8(text.data(), qsizetype(text.size()));
                        return std::make_unique<QCollatorSortKey>(collator.sortKey(name));
                    };
                },
                [](const KeyPointer& a, const KeyPointer& b) { return a->compare(*b) < 0; }, order);
        }
        break;
    case Column::Attribute:
    case Column::Checksum: // hex digits, or none for a file that could not be read
    case Column::Owner:
    case Column::Group:
    case Column::Mode:
    case Column::Target:
    case Column::Status:
        sortRuns<std::string_view>(
            runs, [&] { return [&](uint32_t row) { return store[row].field(column); }; },
            std::less<std::string_view>(), order);
        break;
    default: {
        const bool time =
            column == Column::Created || column == Column::Access || column == Column::Written;
        sortRuns<uint64_t>(
            runs,
            [&] {
                return [&, time](uint32_t row) {
                    const std::string_view text = store[row].field(column);
                    return time ? timeSortKey(text) : sizeSortKey(text);
                };
            },
            std::less<uint64_t>(), order);
        break;
    }
    }
}

} // namespace pellex
