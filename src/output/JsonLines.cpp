// SPDX-License-Identifier: MIT
#include "output/JsonLines.h"

#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "platform/LinkTarget.h"
#include "search/ColumnTable.h"
#include "search/FieldFormat.h"
#include "search/Utf8.h"

#include <charconv>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {

namespace {

// Attribute bits by name, in the order they are written (alphabetical).
struct AttributeName {
    uint32_t bit;
    const char* name;
};
constexpr AttributeName kAttributeNames[] = {
    {0x20, "archive"},        {0x800, "compressed"},
    {0x40, "device"},         {0x10, "directory"},
    {0x4000, "encrypted"},    {0x2, "hidden"},
    {0x80, "normal"},         {0x2000, "not_content_indexed"},
    {0x1000, "offline"},      {0x1, "readonly"},
    {0x400, "reparse_point"}, {0x200, "sparse"},
    {0x4, "system"},          {0x100, "temporary"},
};

// Writes n in decimal straight into out. 24 characters are ample, since the largest 64-bit value
// has 20 digits, so to_chars cannot run out of room and its error code need not be looked at. No
// terminator is written; the returned end pointer bounds what is appended.
void appendNumber(std::string& out, uint64_t n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// Starts with the comma, so a key can only follow a member already in the object; the lines built
// here open with "type" for that reason. The key goes out unescaped and must hold nothing JSON
// would escape.
void appendKey(std::string& out, std::string_view key) {
    out += ",\"";
    out += key;
    out += "\":";
}

// Headings and sub-directory rows name their folder under the path column's key too.
constexpr std::string_view kPathKey = columnDescriptor(Column::Path).jsonKey;

// "key":"text", and "key_bytes":"base64" when the text is not UTF-8.
void appendPath(std::string& out, std::string_view key, std::string_view path) {
    appendKey(out, key);
    appendJsonString(out, path);
    // The replacement character loses which byte stood there: the bytes 61 ff 62 and 61 fe 62 give
    // the same text. The second key tells them apart, here as "Yf9i" for the first, and a reader
    // should prefer it when it is present.
    if (!isUtf8(path)) {
        out += ",\"";
        out += key;
        out += "_bytes\":\"";
        appendBase64(out, path);
        out += '"';
    }
}

// Writes the time as a string, or null when fileTime carries the unknown mark or exact cannot be
// formatted. fileTime serves only for that mark; the text comes from exact.
void appendTime(std::string& out, std::string_view key, uint64_t fileTime,
                const struct timespec& exact) {
    appendKey(out, key);
    // Remembers the place before the opening quote, so that a failed conversion can take back the
    // quote and whatever was appended after it. Without the cut, null would follow an open string
    // and break the line's JSON.
    const size_t mark = out.size();
    out += '"';
    if (!(fileTime & kFileTimeUnknown) && appendIsoTime(exact, out)) {
        out += '"';
    } else {
        out.resize(mark);
        out += "null";
    }
}

// Writes an array of names, in table order whatever the bits' order: 0x21 gives
// ["archive","readonly"]. Bits the table lacks are dropped, and 0 gives an empty array, so the key
// is present even then.
void appendAttributeNames(std::string& out, std::string_view key, uint32_t attributes) {
    appendKey(out, key);
    out += '[';
    bool first = true;
    for (const AttributeName& a : kAttributeNames) {
        if (!(attributes & a.bit))
            continue;
        if (!first)
            out += ',';
        out += '"';
        out += a.name;
        out += '"';
        first = false;
    }
    out += ']';
}

// A file row's value of the column, under the column's key.
void appendValue(std::string& out, const ColumnDescriptor& d, const RowFacts& facts,
                 const FormatOptions& options) {
    // Only a file row may come here: entry is dereferenced without a check.
    const DirEntry& e = *facts.entry;
    switch (d.column) {
    case Column::Path:
        break; // written with the row's kind
    case Column::Created:
        appendTime(out, d.jsonKey, e.CreationTime, e.CreationExact);
        break;
    case Column::Access:
        appendTime(out, d.jsonKey, e.LastAccessTime, e.LastAccessExact);
        break;
    case Column::Written:
        appendTime(out, d.jsonKey, e.LastWriteTime, e.LastWriteExact);
        break;
    case Column::Attribute:
        appendAttributeNames(out, d.jsonKey, e.Attributes);
        break;
    // Both size columns give the exact byte count, not a rounded KB figure. appendRow keeps them
    // from writing one key twice when they share it.
    case Column::SizeKB:
    case Column::SizeByte:
        appendKey(out, d.jsonKey);
        appendNumber(out, e.Size);
        break;
    case Column::Checksum:
        // Empty where the file could not be read.
        appendKey(out, columnTitle(options, d.column, &ColumnDescriptor::jsonKey));
        appendJsonString(out, facts.digest);
        break;
    case Column::Owner: // written for every file, shown or not
    case Column::Group:
    case Column::Mode:
    case Column::Target:
        break;
    case Column::Status:
        break; // a change report's column, never a listing row's
    }
}

} // namespace

// Text is decoded one code point at a time and only what JSON demands is escaped: the quote, the
// backslash and characters below 0x20. Everything else, non-ASCII included, is copied as its
// original UTF-8 bytes.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        // A length of 0 means no valid sequence starts here. Stepping by one byte lets decoding
        // pick up again at the next valid character, and keeps the loop from standing still.
        if (len == 0) {
            out += "\xef\xbf\xbd"; // U+FFFD for the stray byte
            ++i;
            continue;
        }
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out += kHex[cp >> 4];
                out += kHex[cp & 0xf];
            } else {
                out.append(text.substr(i, len));
            }
        }
        i += len;
    }
    out += '"';
}

void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Comparing i + 3 with the size, rather than i with the size less 3, keeps inputs shorter than
    // three bytes from wrapping round the unsigned subtraction.
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, read back as four 6-bit digits from the top. The uint8_t casts
        // matter where char is signed: a byte from 0x80 up would otherwise spread its sign over
        // the other bytes.
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 |
                           uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += kDigits[(n >> shift) & 0x3f];
    }
    // One or two bytes are left, padded with zero bits and then with '=' to four characters: "M"
    // gives "TQ==" and "Ma" gives "TWE=". An input whose length divides by three gets no padding.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t n =
            uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kDigits[(n >> 18) & 0x3f];
        out += kDigits[(n >> 12) & 0x3f];
        out += two ? kDigits[(n >> 6) & 0x3f] : '=';
        out += '=';
    }
}

// Host and working directory are left empty when the system cannot tell them; the header is still
// usable then.
SnapshotHeader SnapshotHeader::now(std::vector<std::string> roots, const FormatOptions& options) {
    SnapshotHeader h;
    h.roots = std::move(roots);
    h.options = options;
    ::clock_gettime(CLOCK_REALTIME, &h.created);
    // The last byte is kept out of gethostname's reach and stays zero, so a name cut to fit is
    // still terminated.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        h.host = host;
    // Given a null buffer, getcwd allocates one as long as the path needs, which must be released
    // with free.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        h.workingDirectory = cwd;
        std::free(cwd);
    }
    return h;
}

void appendSnapshotHeader(std::string& out, const SnapshotHeader& h) {
    out += "{\"type\":\"listing\",\"version\":";
    appendNumber(out, SnapshotHeader::kVersion);
    appendKey(out, "created");
    out += '"';
    appendIsoTime(h.created, out);
    out += '"';
    appendKey(out, "host");
    appendJsonString(out, h.host);
    appendKey(out, "roots");
    out += '[';
    for (size_t i = 0; i < h.roots.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, h.roots[i]);
    }
    out += ']';
    // A root that is not UTF-8 again, exactly, as paths are.
    for (const std::string& root : h.roots) {
        if (isUtf8(root))
            continue;
        appendKey(out, "roots_bytes");
        out += '[';
        // One root that is not UTF-8 brings in all of them, so that entry i here is the same
        // directory as entry i of "roots". The outer loop only looks for the first such root and
        // leaves after writing the array once.
        for (size_t i = 0; i < h.roots.size(); ++i) {
            out += i > 0 ? ",\"" : "\"";
            appendBase64(out, h.roots[i]);
            out += '"';
        }
        out += ']';
        break;
    }
    appendPath(out, "cwd", h.workingDirectory);
    appendKey(out, "options");
    out += '{';
    for (const FormatFlagInfo& f : kFormatFlags) {
        // The first element's address is the array's start, so this puts a comma before each flag
        // but the first. Flags that are off are written as false, not left out.
        if (&f != kFormatFlags)
            out += ',';
        appendJsonString(out, f.optionName);
        out += h.options.*f.flag ? ":true" : ":false";
    }
    out += '}';
    appendKey(out, "checksum");
    if (h.options.checksum == DigestKind::None) {
        out += "null";
    } else {
        appendJsonString(out, digestName(h.options.checksum));
    }
    out += "}\n";
}

JsonLinesWriter::JsonLinesWriter(int fd, const FormatOptions& options)
    : LineWriter(fd), options_(options) {}

// Must be called before the first row. The header goes into buf_ without passing through row(), so
// lineEnded() has to record its end; otherwise the cut back to whole lines after a failed write
// would not know of it.
void JsonLinesWriter::writeHeader(const SnapshotHeader& header) {
    appendSnapshotHeader(buf_, header);
    lineEnded();
}

ExportResult writeSnapshotTo(int fd, const ListingView& rows, const SnapshotHeader& header,
                             SearchStatus* status) {
    // The writer takes its options from the header, so the fields in the rows agree with the
    // options the first line states. Rows are asked for with their facts, as appendRow works from
    // those rather than from the column texts.
    JsonLinesWriter writer(fd, header.options);
    writer.writeHeader(header);
    return writeRowsTo(writer, rows, true, status);
}

ExportResult writeSnapshotFile(const std::string& fileName, const ListingView& rows,
                               const SnapshotHeader& header,
                               const std::function<SearchStatus*()>& onOpened) {
    return writeOutputFile(fileName, onOpened, [&](int fd, SearchStatus* status) {
        return writeSnapshotTo(fd, rows, header, status);
    });
}

// Adds numeric ids beside the names looked up for them. For anything but a symbolic link it ends
// after "nlink"; a link whose target can't be read simply has no "target" key.
void JsonLinesWriter::appendOwnership(std::string& out, const ListingRow& texts,
                                      const RowFacts& facts) {
    const DirEntry& e = *facts.entry;
    appendKey(out, "uid");
    appendNumber(out, e.Uid);
    appendKey(out, "gid");
    appendNumber(out, e.Gid);
    appendKey(out, "owner");
    appendJsonString(out, names_.user(e.Uid));
    appendKey(out, "group");
    appendJsonString(out, names_.group(e.Gid));
    appendKey(out, "mode");
    out += '"';
    appendModeString(e.Mode, out);
    out += '"';
    appendKey(out, "nlink");
    appendNumber(out, e.Links);
    if (!S_ISLNK(e.Mode))
        return;
    // The walk read it for its column; else it is read now. No link has an empty target.
    std::string_view target = texts.target;
    // The target is read into a member because the view assigned next must outlive this statement.
    if (target.empty() && readLinkTarget(std::string(facts.path), target_))
        target = target_;
    if (!target.empty())
        appendPath(out, "target", target);
}

void JsonLinesWriter::appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) {
    // Indexed by the row kind's numeric value, so the order here must follow RowKind's; a new kind
    // needs its entry in the same place, as well as a case below.
    static constexpr const char* kTypes[] = {"directory", "file", "subdir", "subtotal", "total"};
    out += "{\"type\":\"";
    out += kTypes[int(facts.kind)];
    out += '"';
    switch (facts.kind) {
    case RowKind::Directory:
        appendPath(out, kPathKey, facts.path);
        break;
    case RowKind::SubDir:
        appendPath(out, kPathKey, facts.path);
        appendKey(out, "name");
        appendJsonString(out, facts.name);
        break;
    case RowKind::SubTotal:
        // Totals name their folder under "directory" instead of the path column's key, unlike
        // headings, sub-directory and file rows.
        appendPath(out, "directory", facts.path);
        appendKey(out, "bytes");
        appendByteTotal(facts.bytes, out);
        break;
    case RowKind::FolderTotal: {
        const FolderTotals& t = facts.folder;
        appendPath(out, "directory", facts.path);
        appendKey(out, "bytes");
        appendByteTotal(t.bytes, out);
        appendKey(out, "files");
        appendNumber(out, t.files);
        appendKey(out, "dirs");
        appendNumber(out, t.dirs);
        appendTime(out, "newest", t.newest, t.newestExact);
        break;
    }
    case RowKind::File: {
        const DirEntry& e = *facts.entry;
        appendPath(out, kPathKey, facts.path);
        appendKey(out, "name");
        appendJsonString(out, facts.name);
        std::string_view lastKey;
        for (const ColumnDescriptor& d : kColumnTable) {
            // Two columns that show one value write it once.
            if (!columnShown(options_, d.column) || d.jsonKey == lastKey)
                continue;
            // Only the key handled last is remembered, so columns sharing a key must stand
            // together in the column table, with no other shown column between them. Otherwise the
            // object would hold the key twice.
            lastKey = d.jsonKey;
            appendValue(out, d, facts, options_);
        }
        // Where the file lives, which tells a moved file from a new one.
        if (e.Inode != 0) {
            // An inode number is unique only within its device, so the two are written together
            // or, for an inode of 0, not at all.
            appendKey(out, "device");
            appendNumber(out, e.Device);
            appendKey(out, "inode");
            appendNumber(out, e.Inode);
        }
        if (withOwnership_)
            appendOwnership(out, texts, facts);
        break;
    }
    }
    out += "}\n";
}

} // namespace pellex
