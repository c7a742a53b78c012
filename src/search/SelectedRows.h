// SPDX-License-Identifier: MIT
#pragma once

#include "search/ColumnTable.h"
#include "search/RowSink.h"

#include <array>
#include <string>

namespace pellex {

class Selection;

// The rows a selection keeps, on their way from a walk to where its rows go,
// as the window's filter keeps them: each file row it selects; the heading of
// each directory with one of them (held back until the first) or that it
// selects itself; the one-level walk's row of a sub-directory it selects. Sub-
// total rows and any other kind are left out: they would count rows no longer
// listed.
class SelectedRows : public RowSink {
public:
    SelectedRows(const Selection& selection, RowSink& next);

    // The start of the walk whose rows come next, ending in "/": paths are
    // matched below it.
    void setRoot(std::string root) { root_ = std::move(root); }
    void row(const ListingRow& texts, const RowFacts& facts) override;

private:
    void hold(const ListingRow& texts, const RowFacts& facts);

    const Selection& selection_;
    RowSink& next_;
    std::string root_;
    bool holding_ = false;
    std::array<std::string, ColumnCount> heldTexts_;
    RowFacts heldFacts_;
    std::string heldPath_, heldName_;
};

} // namespace pellex
