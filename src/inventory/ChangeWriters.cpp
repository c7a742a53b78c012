// SPDX-License-Identifier: MIT
#include "inventory/ChangeWriters.h"

#include "search/Utf8.h"

namespace pellex {

namespace {

// Turns the changes a comparison finds into lines of output, either as a text table or as JSON
// Lines. Both writers work the same way: change() parks a pointer to the change in change_ and
// sends an empty row through the base class's row(), and appendRow() takes its data from change_
// instead of from its arguments. The text writer builds its columns with changeRow(), while the
// JSON writer nests the old and new rows by way of two RowJson objects.
bool isDirectory(const InventoryRow& row) {
    return row.kind == RowKind::Directory || row.kind == RowKind::SubDir;
}

// "key":"text", and "key_bytes":"base64" when the text is not UTF-8.
void appendExactText(std::string& out, std::string_view key, std::string_view text) {
    // The member begins with a comma, so it can only follow another member of the object.
    out += ",\"";
    out += key;
    out += "\":";
    appendJsonString(out, text);
    if (!isUtf8(text)) {
        out += ",\"";
        out += key;
        out += "_bytes\":\"";
        appendBase64(out, text);
        out += '"';
    }
}

} // namespace

std::string changeStatus(const Change& c) {
    switch (c.kind) {
    case Change::Kind::Added:
        return "Added";
    case Change::Kind::Removed:
        return "Removed";
    case Change::Kind::Attributes:
        return "Attributes";
    case Change::Kind::Moved:
        return "Moved from " + std::string(c.before->path);
    case Change::Kind::Modified:
        break;
    }
    std::string status = "Modified (";
    for (std::string_view name : differNames(c.differ)) {
        // A bracket at the end means that no name has been added yet, so the separator goes in
        // front of the second name and later ones only.
        if (status.back() != '(')
            status += ", ";
        status += name;
    }
    return status + ")";
}

ListingRow changeRow(const Change& c, const FormatOptions& options, bool isoTimes,
                     std::array<std::string, ColumnCount>& fields) {
    // An added row has no before and a removed one has no after, so at least one of the two must
    // be set.
    const InventoryRow& r = c.after ? *c.after : *c.before;
    // The caller reuses fields from change to change, and a directory fills only a few of them.
    // Without this the texts of an earlier file would show in its row.
    for (std::string& f : fields)
        f.clear();
    fields[size_t(Column::Status)] = changeStatus(c);
    if (isDirectory(r)) {
        fields[0].assign(r.path);
        if (fields[0].back() != '/')
            fields[0] += '/';
        if (columnShown(options, Column::Attribute))
            fields[size_t(Column::Attribute)] = "Directory";
    } else {
        fields[0].assign(options.showFullPath ? r.path : r.entry.Name);
        for (const ColumnDescriptor& d : kColumnTable)
            if (columnShown(options, d.column))
                appendListingField(d.column, r.entry, options, isoTimes, fields[size_t(d.column)]);
        fields[size_t(Column::Checksum)].assign(r.digest);
    }
    std::string_view views[ColumnCount];
    for (size_t c = 0; c < ColumnCount; ++c)
        views[c] = fields[c];
    return ListingRow::fromColumns(views);
}

ChangeTextWriter::ChangeTextWriter(int fd, const FormatOptions& options, ExportType type,
                                   bool isoTimes)
    : LineWriter(fd), options_(options), type_(type), isoTimes_(isoTimes),
      columns_(changeColumns(options)) {
    // The title is written on construction, so a comparison that finds no changes still has it.
    appendTitleLine(buf_, columns_, type_, options_);
    lineEnded();
}

void ChangeTextWriter::change(const Change& c) {
    change_ = &c;
    row(ListingRow{}, RowFacts{});
    change_ = nullptr;
}

void ChangeTextWriter::appendRow(std::string& out, const ListingRow&, const RowFacts&) {
    appendExportLine(out, changeRow(*change_, options_, isoTimes_, fields_), columns_, type_);
}

// Calls appendRow() directly rather than row(), so the text lands in out and the descriptor of -1
// is not needed. The line end has to go because the object is nested inside the line of its
// change.
void RowJson::append(std::string& out, const InventoryRow& row) {
    RowFacts facts;
    facts.kind = row.kind;
    facts.path = row.path;
    facts.name = row.entry.Name;
    facts.entry = &row.entry;
    facts.digest = row.digest;
    appendRow(out, ListingRow{}, facts);
    out.pop_back(); // the line end
}

ChangeJsonWriter::ChangeJsonWriter(int fd, const FormatOptions& oldOptions,
                                   const FormatOptions& newOptions)
    : LineWriter(fd), old_(oldOptions), new_(newOptions) {}

void ChangeJsonWriter::change(const Change& c) {
    change_ = &c;
    row(ListingRow{}, RowFacts{});
    change_ = nullptr;
}

void ChangeJsonWriter::appendRow(std::string& out, const ListingRow&, const RowFacts&) {
    // Indexed by the value of Change::Kind, so the order here has to follow that enum.
    static constexpr const char* kKinds[] = {"added", "removed", "modified", "moved", "attributes"};
    const Change& c = *change_;
    const InventoryRow& r = c.after ? *c.after : *c.before;
    out += "{\"type\":\"change\",\"change\":\"";
    out += kKinds[int(c.kind)];
    out += '"';
    // A directory's path ends in "/" whichever walk listed it.
    appendExactText(out, "path",
                    r.kind == RowKind::SubDir ? std::string(r.relative) + '/'
                                              : std::string(r.relative));
    if (c.kind == Change::Kind::Moved)
        appendExactText(out, "from", c.before->relative);
    // This depends on the bits and not on the kind, since a moved file can have differences too.
    if (c.differ != 0) {
        out += ",\"differ\":[";
        bool first = true;
        for (std::string_view name : differNames(c.differ)) {
            out += first ? "\"" : ",\"";
            out += name;
            out += '"';
            first = false;
        }
        out += ']';
    }
    if (c.before) {
        out += ",\"old\":";
        old_.append(out, *c.before);
    }
    if (c.after) {
        out += ",\"new\":";
        new_.append(out, *c.after);
    }
    out += "}\n";
}

} // namespace pellex
