// SPDX-License-Identifier: MIT
#pragma once

#include "search/ListingStore.h"
#include "search/Selection.h"

#include <Qt>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pellex {

// The file name of a row's path text: what follows its last "/".
std::string_view fileName(std::string_view path);

// The rows of the store the selection keeps, in walk order, as SelectedRows keeps
// a walk's: the file rows it selects (and, of a change report, whose status starts
// with status); the heading of each directory with one of them or that it selects
// itself; the one-level walk's sub-directory rows it selects. Sub-total rows are
// left out: they would count rows no longer shown. Paths are matched below root,
// the start of the walk (ending in "/"). Facts are read from the store only when
// the selection compares them.
std::vector<uint32_t> filteredRows(const ListingStore& store, const Selection& selection,
                                   std::string_view root, std::string_view status = {});
// Every row of the store, in walk order.
std::vector<uint32_t> allRows(const ListingStore& store);

// Sorts the file rows among rows (numbers in store) by the column's value: times
// by time, sizes by number, names by the locale's collation, attributes and
// checksums by text. Only runs of file rows are sorted, each in place, so
// headings, sub-directory and sub-total rows keep their places and every file
// stays in its directory's group. Rows of equal value keep their walk order, both ways.
void sortFileRows(const ListingStore& store, std::vector<uint32_t>& rows, Column column,
                  Qt::SortOrder order);

} // namespace pellex
