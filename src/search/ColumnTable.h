// SPDX-License-Identifier: MIT
#pragma once

#include "search/FormatOptions.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pellex {

// The columns of a listing line, in the order every reader uses: list view,
// stored column widths, export and print. The seven designed ones, then the
// content checksum, shown only when one is asked for, then the owner, group,
// mode and link target, each shown only when asked for, then the status of a
// change report, which only a report shows (first, before the path).
enum class Column : int {
    Path,
    Created,
    Access,
    Written,
    Attribute,
    SizeKB,
    SizeByte,
    Checksum,
    Owner,
    Group,
    Mode,
    Target,
    Status
};
inline constexpr int ColumnCount = 13;
// The columns the designed layout has, and stores the widths of.
inline constexpr int kDesignedColumnCount = 7;

// What a column is called in each place it shows, and the format option that
// shows it. The walk fills a field only while its option is on; every writer
// leaves the column out then.
struct ColumnDescriptor {
    Column column;
    bool FormatOptions::*option;  // null: always shown
    std::string_view exportTitle; // the title line of a csv or txt file
    std::string_view printTitle;  // over the column on paper
    // The list view's header; plain text here, translated by the list model in its
    // own context ("pellex::ListingModel").
    const char* listTitle;
    // The key of the value in a JSON Lines file row. Both size columns show the
    // one "size" value, written once. Empty for a value written another way.
    std::string_view jsonKey;
};

inline constexpr std::array<ColumnDescriptor, ColumnCount> kColumnTable = {{
    {Column::Path, nullptr, "Path/Names", "Path/File", "Path/File", "path"},
    {Column::Created, &FormatOptions::showCreationTime, "File Creation Time", "Created", "Created",
     "created"},
    {Column::Access, &FormatOptions::showLastAccess, "Last File Access", "Last Access",
     "Last Access", "accessed"},
    {Column::Written, &FormatOptions::showWrittenLast, "File Last Written", "Written Last",
     "Written Last", "written"},
    {Column::Attribute, &FormatOptions::showAttributes, "File Attributes", "Attributes",
     "Attributes", "attributes"},
    {Column::SizeKB, &FormatOptions::showSizeKB, "File Size KB", "Size/KB", "Size KB/MB", "size"},
    {Column::SizeByte, &FormatOptions::showSizeBytes, "File Size Bytes", "Size/Bytes", "Size Bytes",
     "size"},
    // Titled and keyed with the algorithm's name wherever it shows (columnTitle()).
    {Column::Checksum, nullptr, "", "Checksum", "Checksum", ""},
    // A JSON Lines row carries these whatever the options say.
    {Column::Owner, &FormatOptions::showOwner, "Owner", "Owner", "Owner", ""},
    {Column::Group, &FormatOptions::showGroup, "Group", "Group", "Group", ""},
    {Column::Mode, &FormatOptions::showMode, "Mode", "Mode", "Mode", ""},
    {Column::Target, &FormatOptions::showLinkTarget, "Link Target", "Link Target", "Link Target",
     ""},
    // "Added", "Removed", "Modified (size, written)", "Moved from OLDPATH", "Attributes".
    {Column::Status, nullptr, "Status", "Status", "Status", ""},
}};

constexpr const ColumnDescriptor& columnDescriptor(Column c) {
    return kColumnTable[size_t(c)];
}

// Whether the options show the column.
constexpr bool columnShown(const FormatOptions& options, Column c) {
    if (c == Column::Status)
        return false; // a change report's, whatever the options say
    if (c == Column::Checksum)
        return options.checksum != DigestKind::None;
    const auto option = columnDescriptor(c).option;
    return option == nullptr || options.*option;
}

// The column's title in the export or its JSON key; the checksum column's is
// its algorithm's name.
inline std::string_view columnTitle(const FormatOptions& options, Column c,
                                    std::string_view ColumnDescriptor::*place) {
    return c == Column::Checksum ? digestName(options.checksum) : columnDescriptor(c).*place;
}

// The column an option shows, if it shows one.
constexpr std::optional<Column> columnOfOption(bool FormatOptions::*option) {
    for (const ColumnDescriptor& d : kColumnTable)
        if (d.option != nullptr && d.option == option)
            return d.column;
    return std::nullopt;
}

// The names the columns with an option go by on pellex-list's command line
// (--columns) and in the window's stored choice of the columns it adds.
struct ColumnName {
    Column column;
    std::string_view name;
};
inline constexpr ColumnName kColumnNames[] = {
    {Column::Created, "created"}, {Column::Access, "accessed"},
    {Column::Written, "written"}, {Column::Attribute, "attributes"},
    {Column::SizeKB, "size-kb"},  {Column::SizeByte, "size-bytes"},
    {Column::Owner, "owner"},     {Column::Group, "group"},
    {Column::Mode, "mode"},       {Column::Target, "target"},
};

constexpr std::optional<Column> columnNamed(std::string_view name) {
    for (const ColumnName& n : kColumnNames)
        if (n.name == name)
            return n.column;
    return std::nullopt;
}

constexpr std::string_view columnName(Column c) {
    for (const ColumnName& n : kColumnNames)
        if (n.column == c)
            return n.name;
    return {};
}

// The columns after the designed ones that a listing shows only when asked.
inline constexpr Column kAddedColumns[] = {Column::Owner, Column::Group, Column::Mode,
                                           Column::Target};

// The table is indexed by column.
static_assert([] {
    for (size_t i = 0; i < kColumnTable.size(); ++i)
        if (size_t(kColumnTable[i].column) != i)
            return false;
    return true;
}());

} // namespace pellex
