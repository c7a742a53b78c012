// SPDX-License-Identifier: MIT
#pragma once

#include "search/ListingStore.h"

#include <cstdint>
#include <span>

namespace pellex {

// The rows of a store as the user sees them: every row in walk order, or the rows
// an order names by their numbers in the store (sorted, filtered, or both). It
// copies no row; an order costs four bytes a row shown, and walk order none.
// The list model, Save As, the print run and pellex-list all read rows through it.
class ListingView {
public:
    // Every row of the store, in walk order.
    ListingView(const ListingStore& store) : store_(&store) {}
    // The rows order names, in its order, even none; order must outlive the view.
    ListingView(const ListingStore& store, std::span<const uint32_t> order)
        : store_(&store), order_(order), ordered_(true) {}

    size_t size() const { return ordered_ ? order_.size() : store_->size(); }
    bool empty() const { return size() == 0; }
    // The number in the store of the i-th row shown.
    size_t storeIndex(size_t i) const { return ordered_ ? order_[i] : i; }
    ListingRow operator[](size_t i) const { return (*store_)[storeIndex(i)]; }
    RowKind kind(size_t i) const { return store_->kind(storeIndex(i)); }
    const ListingStore& store() const { return *store_; }

private:
    const ListingStore* store_;
    std::span<const uint32_t> order_;
    bool ordered_ = false;
};

} // namespace pellex
