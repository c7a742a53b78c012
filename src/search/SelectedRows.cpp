// SPDX-License-Identifier: MIT
#include "search/SelectedRows.h"

#include "search/ListingStore.h"
#include "search/Selection.h"

#include <string_view>

namespace pellex {

// Passes on the rows of a walk that a selection keeps. A directory row the selection does not take
// itself is held as a copy, and the first file kept after it sends that heading ahead of its own
// row. The next directory row drops or replaces the copy, so a heading without a kept file goes no
// further.
SelectedRows::SelectedRows(const Selection& selection, RowSink& next)
    : selection_(selection), next_(next) {}

void SelectedRows::hold(const ListingRow& texts, const RowFacts& facts) {
    for (size_t c = 0; c < heldTexts_.size(); ++c)
        heldTexts_[c].assign(texts.field(Column(c)));
    heldPath_.assign(facts.path);
    heldName_.assign(facts.name);
    heldFacts_ = facts;
    // This must follow the assignment of facts, which would otherwise put the caller's path and
    // name back in place of the held copies.
    heldFacts_.path = heldPath_;
    heldFacts_.name = heldName_;
    heldFacts_.digest = {};
    holding_ = true;
}

void SelectedRows::row(const ListingRow& texts, const RowFacts& facts) {
    SelectionItem item;
    item.directory = facts.kind != RowKind::File;
    item.name = item.directory ? directoryName(facts.path) : facts.name;
    if (selection_.needsPath())
        item.path = Selection::pathBelow(facts.path, root_);
    item.entry = facts.entry;
    switch (facts.kind) {
    case RowKind::Directory:
        holding_ = false;
        if (selection_.selectsDirectories() && selection_.matches(item))
            next_.row(texts, facts);
        else
            hold(texts, facts);
        break;
    case RowKind::File:
        if (!selection_.matches(item))
            break;
        if (holding_) {
            std::string_view held[ColumnCount];
            for (size_t c = 0; c < heldTexts_.size(); ++c)
                held[c] = heldTexts_[c];
            // Cleared so that later files of the same directory do not repeat the heading.
            holding_ = false;
            next_.row(ListingRow::fromColumns(held), heldFacts_);
        }
        next_.row(texts, facts);
        break;
    case RowKind::SubDir:
        if (selection_.selectsDirectories() && selection_.matches(item))
            next_.row(texts, facts);
        break;
    default:
        break;
    }
}

} // namespace pellex
