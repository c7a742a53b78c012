// SPDX-License-Identifier: MIT
#pragma once

#include "search/FieldFormat.h"
#include "search/FormatOptions.h"
#include "search/ListingStore.h"
#include "search/WalkLimits.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellex {

class Selection;

// The only way a walk or a file writer reaches its caller: progress, the
// caller's event pump, cancel, and each failure once. The caller decides what a
// failure shows: the window a message box, pellex-list a line on stderr.
class SearchStatus {
public:
    virtual ~SearchStatus() = default;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setStatusText(std::string_view text) = 0;
    virtual bool cancelRequested() const = 0;
    // Called after every unit of work, so a window stays responsive; a pump that
    // costs something must throttle itself.
    virtual void pump() {}
    // A directory could not be listed, and why (an errno). inTree: the whole-tree
    // walk (the window tells the user at once); the one-level walk says nothing.
    virtual void listingFailed(std::string_view /*path*/, int /*error*/, bool /*inTree*/) {}
    // The entries the walk has read from the file system so far. Given with
    // each pump, and at least every 100 ms while the walk waits on a slow file
    // system, then with waiting set: pump() is not called then (a walk pumps as
    // often on any source), so a window keeps itself alive here. A caller that
    // shows the count throttles itself.
    virtual void entriesRead(uint64_t /*count*/, bool /*waiting*/) {}
    // A file's checksum could not be made: it could not be read (error, an
    // errno), or it changed while it was read (changed). Its row goes on with
    // an empty checksum.
    virtual void checksumFailed(std::string_view /*path*/, int /*error*/, bool /*changed*/) {}
    // A writer's progress: the rows it has left to write and the path of the next.
    // Unless a caller words it itself, it is the status text "Files left: N File: PATH".
    virtual void rowsLeft(size_t left, std::string_view path) {
        std::string text = "Files left: " + std::to_string(left) + " File: ";
        text.append(path);
        setStatusText(text);
    }
};

// What a walk counted. Each walk adds to them, so several walks make one
// listing; reset() starts a new one.
struct WalkTotals {
    int32_t files = 0;
    int32_t dirs = 0;
    uint32_t maxPathLength = 0; // the longest shown path, in characters
    // The bytes since the last heading, not yet in a sub-total row. A walk starts
    // it from zero.
    ByteTotal subTotalBytes = 0;

    void reset() { *this = WalkTotals(); }
};

// How many threads a tree walk uses. Automatic: as PELLEX_WALK_THREADS says (1,
// 2, or more for a pool of that many readers), else a pool where each call is a
// round trip (a network share), else a second thread reads the tree ahead of the
// rows where there is a second core to run it. Pool: a pool as for a share.
enum class WalkThreads : uint8_t { Automatic, One, Two, Pool };

// The search engine: the options it lists with, the result store with its
// totals, and the two walks.
class Search {
public:
    Search() = default;
    explicit Search(const FormatOptions& o) : options(o) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The whole tree below path, or one level of it. path ends in "/". Rows go
    // to sink, or to the store when there is none; the totals count them either
    // way. Out of memory, the walk stops with what it has and says so in
    // stoppedForMemory.
    void searchTree(const std::string& path);
    void searchOneLevel(const std::string& path);

    FormatOptions options;
    ListingStore rows;
    WalkTotals totals;
    SearchStatus* status = nullptr;
    RowSink* sink = nullptr;
    // The three time columns in ISO 8601 with offset (empty where not known)
    // instead of the designed texts.
    bool isoTimes = false;
    WalkThreads threads = WalkThreads::Automatic;
    // What the walks enter and list; the one-level walk takes its exclusions only.
    WalkLimits limits;
    // The walk keeps each heading's folder totals in rows (keepFolderTotals()),
    // total rows or not, for a caller that shows them; for rows that reach rows.
    bool keepFolderTotals = false;
    // What the walks hand on: the rows the selection keeps (SelectedRows), before
    // any checksum is made; null hands on every row. The walk reads the facts
    // its terms compare whatever the columns.
    const Selection* selection = nullptr;
    // Facts the walk reads whatever the columns show (DirListing's kWant bits):
    // the window's filter compares them after the walk.
    unsigned alsoRead = 0;
    bool stoppedForMemory = false;
};

} // namespace pellex
