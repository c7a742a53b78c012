// SPDX-License-Identifier: MIT
#pragma once

#include "search/ListingStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// What the files of each directory are sorted by, as a click on a column's
// title sorts them in the window.
enum class SortKey : uint8_t { Name, Size, Written, Created, Accessed };

struct FileOrder {
    SortKey key = SortKey::Name;
    bool reverse = false;
};

// "name", "size", "written", "created" or "accessed", optionally followed by
// ",reverse"; nothing for any other text.
std::optional<FileOrder> fileOrderNamed(std::string_view text);
// Every text fileOrderNamed() takes.
const std::vector<std::string>& fileOrderNames();

// Passes a walk's rows on with each run of file rows (a directory's files)
// sorted: names in the collation of LC_COLLATE, times and sizes by value. Rows
// of equal value keep their walk order, either way. Headings, sub-directory and
// sub-total rows keep their places. Only one run is held at a time.
class SortingSink : public RowSink {
public:
    SortingSink(RowSink& next, FileOrder order) : next_(next), order_(order) {}
    void row(const ListingRow& texts, const RowFacts& facts) override;
    // Passes on the run still held, after the last walk.
    void finish();

private:
    RowSink& next_;
    FileOrder order_;
    ListingStore run_;
};

} // namespace pellex
