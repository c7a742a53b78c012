// SPDX-License-Identifier: MIT
#include "inventory/ChecksumList.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pellex {

// Writes checksum lines and reads them back as inventory rows. The writer passes each file that
// has a digest to appendChecksumLine(), and ChecksumListReader::next() undoes that format line by
// line. The rows it returns point into the reader's path_ and hex_, so they hold only until the
// next call.
void appendChecksumLine(std::string& out, std::string_view hex, std::string_view path) {
    const bool escaped = path.find_first_of("\\\n\r") != std::string_view::npos;
    if (escaped)
        out += '\\';
    out += hex;
    out += "  ";
    if (!escaped) {
        out += path;
    } else {
        // A file named a\b is written as a\\b, and the backslash already put before the digest
        // tells a reader to undo this.
        for (char c : path) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
    }
    out += '\n';
}

void ChecksumListWriter::appendRow(std::string& out, const ListingRow&, const RowFacts& facts) {
    if (facts.kind == RowKind::File && !facts.digest.empty())
        appendChecksumLine(out, facts.digest, facts.path);
}

ChecksumListReader::~ChecksumListReader() = default;

// Returns false so that next() can record the reason and give up in one statement.
bool ChecksumListReader::damaged(const std::string& reason) {
    error_ = lines_.damaged(reason);
    return false;
}

bool ChecksumListReader::open(const std::string& file) {
    if (lines_.open(file))
        return true;
    error_ = lines_.error();
    return false;
}

bool ChecksumListReader::next(InventoryRow& row) {
    std::string_view line;
    switch (lines_.next(line)) {
    case LineFile::Next::Line:
        break;
    case LineFile::Next::End:
        return false;
    case LineFile::Next::Failed:
        error_ = lines_.error();
        return false;
    }

    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped)
        line.remove_prefix(1);
    const size_t space = line.find(' ');
    // The length is tested before line[space + 1] is read, so a line that ends right after the
    // digest is rejected without reading past its end. The last test rejects an empty name.
    if (space == std::string_view::npos || space + 2 > line.size() ||
        (line[space + 1] != ' ' && line[space + 1] != '*') || space + 2 == line.size())
        return damaged("not a checksum line (HEX  NAME)");
    hex_.assign(line.substr(0, space));
    // Digests are brought to lower case because the comparison decodes only lower-case hex.
    for (char& c : hex_) {
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return damaged("a checksum that is not hex");
    }
    // A digest of 64 characters gives Sha256, one of 32 gives Md5. An empty one passes the loop
    // above and is turned away here, as it matches no length.
    DigestKind kind = DigestKind::None;
    for (DigestKind k : {DigestKind::Sha256, DigestKind::Sha512, DigestKind::Sha1, DigestKind::Md5})
        if (digestHexLength(k) == hex_.size())
            kind = k;
    // The first digest sets kind_, and later lines must have the same length.
    if (kind == DigestKind::None || (kind_ != DigestKind::None && kind != kind_))
        return damaged("a checksum of the wrong length");
    kind_ = kind;
    const std::string_view name = line.substr(space + 2);
    path_.clear();
    if (!escaped) {
        path_.assign(name);
    } else {
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] != '\\') {
                path_ += name[i];
                continue;
            }
            // A backslash at the very end of the name yields 0 here and so counts as an unknown
            // escape.
            const char e = ++i < name.size() ? name[i] : 0;
            if (e == '\\')
                path_ += '\\';
            else if (e == 'n')
                path_ += '\n';
            else if (e == 'r')
                path_ += '\r';
            else
                return damaged("an unknown escape in the name");
        }
    }
    row = InventoryRow();
    row.kind = RowKind::File;
    row.path = path_;
    row.relative = path_;
    row.root = 0;
    std::string_view base = path_;
    row.entry.Name = base.substr(base.rfind('/') + 1);
    row.digest = hex_;
    // Only the digest is known, so a comparison does not look at size, times or attributes.
    row.facts = kFactDigest;
    row.line = lines_.lineNumber();
    return true;
}

bool looksLikeSnapshot(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // the snapshot reader says why it cannot be opened
    char c = 0;
    ssize_t n;
    do
        n = ::read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    // An empty or unreadable file also counts as a snapshot, which leaves it to the snapshot
    // reader.
    return n != 1 || c == '{';
}

} // namespace pellex
