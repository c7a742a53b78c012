// SPDX-License-Identifier: MIT
#include "inventory/CompareWalk.h"

#include "search/ColumnTable.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace pellex {

// Connects a fresh walk of the disk to a comparison with an earlier listing. walkableRoots() gives
// the directories to walk, walkFacts() derives from the shown columns which facts the rows carry,
// and CompareWalkSide hands each row on to InventoryCompare::addNew().
unsigned walkFacts(const FormatOptions& o) {
    unsigned facts = 0;
    if (columnShown(o, Column::SizeKB) || columnShown(o, Column::SizeByte))
        facts |= kFactSize;
    if (columnShown(o, Column::Created))
        facts |= kFactCreated;
    if (columnShown(o, Column::Access))
        facts |= kFactAccessed;
    if (columnShown(o, Column::Written))
        facts |= kFactWritten;
    if (columnShown(o, Column::Attribute))
        facts |= kFactAttributes;
    return facts;
}

void CompareWalkSide::row(const ListingRow&, const RowFacts& f) {
    if (f.kind == RowKind::SubTotal || f.kind == RowKind::FolderTotal)
        return;
    InventoryRow r;
    r.kind = f.kind;
    r.path = f.path;
    r.root = root_;
    // The limit keeps substr() from throwing when a path is shorter than its root.
    r.relative = f.path.substr(std::min(rootLength_, f.path.size()));
    if (f.kind == RowKind::File && f.entry) {
        r.entry = *f.entry;
        // Without an inode the place is not claimed as known, or unrelated files with inode 0
        // could be paired as moves.
        r.facts = facts_ | (f.entry->Inode != 0 ? unsigned(kFactPlace) : 0u);
    } else {
        r.entry.Attributes = kAttrDirectory;
    }
    r.entry.Name = f.name;
    r.digest = f.digest;
    if (!f.digest.empty())
        r.facts |= kFactDigest;
    compare_.addNew(r);
}

std::vector<std::string> walkableRoots(const SnapshotHeader& h) {
    std::string here;
    // If getcwd() fails, here stays empty and relative roots get the snapshot's directory put in
    // front, when it has one.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        here = cwd;
        std::free(cwd);
    }
    std::vector<std::string> roots;
    for (const std::string& root : h.roots) {
        // With a snapshot made in /data and read elsewhere, the root src becomes /data/src.
        if (root.front() == '/' || h.workingDirectory.empty() || h.workingDirectory == here)
            roots.push_back(root);
        else
            roots.push_back(h.workingDirectory + (h.workingDirectory.back() == '/' ? "" : "/") +
                            root);
    }
    return roots;
}

} // namespace pellex
