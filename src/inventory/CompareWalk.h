// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/InventoryCompare.h"
#include "inventory/SnapshotReader.h"
#include "search/RowSink.h"

#include <string>
#include <vector>

namespace pellex {

// The facts a walk's file row carries: what a snapshot of the same options
// would hold.
unsigned walkFacts(const FormatOptions& options);

// A walk's rows, or files examined now, to a comparison as its new side.
class CompareWalkSide : public RowSink {
public:
    CompareWalkSide(InventoryCompare& compare, unsigned facts) : compare_(compare), facts_(facts) {}
    // The rows that follow lie under root number index, whose path is length bytes.
    void startRoot(size_t index, size_t length) {
        root_ = index;
        rootLength_ = length;
    }
    void row(const ListingRow& texts, const RowFacts& facts) override;

private:
    InventoryCompare& compare_;
    unsigned facts_;
    size_t root_ = 0;
    size_t rootLength_ = 0;
};

// The directories a snapshot was made of, as they can be walked from here:
// relative ones as they were where the snapshot was made here, else from there.
std::vector<std::string> walkableRoots(const SnapshotHeader& header);

} // namespace pellex
