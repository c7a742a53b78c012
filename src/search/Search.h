#pragma once

#include "search/FormatOptions.h"
#include "search/ListingStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellex {

// What a walk needs of the status window of the running search.
class SearchStatus {
public:
    virtual ~SearchStatus() = default;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setStatusText(std::string_view text) = 0;
    virtual bool cancelRequested() const = 0;
    // Told which directory could not be listed and why (an errno), before any
    // message box shows. Also told by the one-level walk, which shows no box.
    virtual void listingFailed(std::string_view /*path*/, int /*error*/) {}
};

// How many threads a tree walk uses. Automatic: as PELLEX_WALK_THREADS says (1
// or 2), else a second one reads the tree ahead of the rows where there is a
// second core to run it.
enum class WalkThreads : uint8_t { Automatic, One, Two };

// The search engine: the options it lists with, the result store with its
// counters, and the two walks.
class Search {
public:
    Search() = default;
    explicit Search(const FormatOptions& o) : options(o) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The whole tree below path, or one level of it. path ends in "/". Rows go
    // to sink, or to the store when there is none; the counters count them either
    // way. Out of memory, the walk stops with what it has and says so in
    // stoppedForMemory.
    void searchTree(const std::string& path);
    void searchOneLevel(const std::string& path);

    FormatOptions options;
    ListingStore rows;
    uint32_t maxPathLength = 0;
    int32_t fileCount = 0;
    int32_t dirCount = 0;
    uint64_t subTotalBytes = 0;
    SearchStatus* status = nullptr;
    RowSink* sink = nullptr;
    // The three time columns in ISO 8601 with offset (empty where not known)
    // instead of the designed texts.
    bool isoTimes = false;
    WalkThreads threads = WalkThreads::Automatic;
    bool stoppedForMemory = false;
};

} // namespace pellex
