// SPDX-License-Identifier: MIT
#include "inventory/SnapshotReader.h"

#include "platform/FileTime.h"

namespace pellex {

namespace {

// The attribute names a snapshot writes, and their bits.
struct AttributeName {
    std::string_view name;
    uint32_t bit;
};
// readRow compares these by exact spelling and refuses a row naming one that is not in the table,
// so a new name has to be added here before rows with it can be read.
constexpr AttributeName kAttributeNames[] = {
    {"archive", 0x20},        {"compressed", 0x800},
    {"device", 0x40},         {"directory", 0x10},
    {"encrypted", 0x4000},    {"hidden", 0x2},
    {"normal", 0x80},         {"not_content_indexed", 0x2000},
    {"offline", 0x1000},      {"readonly", 0x1},
    {"reparse_point", 0x400}, {"sparse", 0x200},
    {"system", 0x4},          {"temporary", 0x100},
};

// Days from 1970-01-01 to the proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last in a year and the month formula
    // needs no leap case; January and February go to the year before.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is lowered by 399 to round down: year -1
    // falls in era -1 with yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years of 146097 days, and 719468 moves day zero to 1970-01-01. For that date y
    // is 1969, era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

bool leapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// True for an empty text as well; readRow sorts out an empty checksum before it asks.
bool isLowerHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The form appendIsoTime writes, "2026-12-16T03:47:37.123456789+01:00", read
// without a loop per field; false where it is not exactly that.
bool parseWrittenForm(std::string_view t, int64_t& year, int64_t& month, int64_t& day,
                      int64_t& hour, int64_t& minute, int64_t& second, long& nanos,
                      int64_t& offset) {
    if (t.size() != 35 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != '.' || (t[29] != '+' && t[29] != '-') || t[32] != ':')
        return false;
    // A bad digit is only noted here and reported at the end. A character below '0' wraps to a
    // huge unsigned number, so the one test d <= 9 catches both sides; the fields mean nothing
    // once ok is false.
    bool ok = true;
    const auto digits = [&](size_t from, size_t count) {
        int64_t n = 0;
        for (size_t k = from; k < from + count; ++k) {
            const unsigned d = unsigned(t[k] - '0');
            ok = ok && d <= 9;
            n = n * 10 + d;
        }
        return n;
    };
    year = digits(0, 4);
    month = digits(5, 2);
    day = digits(8, 2);
    hour = digits(11, 2);
    minute = digits(14, 2);
    second = digits(17, 2);
    nanos = long(digits(20, 9));
    const int64_t oh = digits(30, 2), om = digits(33, 2);
    // The seconds local time is ahead of UTC, to be subtracted by the caller: +01:00 gives 3600,
    // -05:30 gives -19800.
    offset = (oh * 60 + om) * 60 * (t[29] == '-' ? -1 : 1);
    return ok && oh <= 23 && om <= 59;
}

} // namespace

// Tries the fixed 35-character form first and reads other forms, such as a Z, a shorter fraction
// or a longer year, field by field. Both ways write utc only once the whole text is accepted, so a
// false result leaves it as it was.
bool parseIsoTime(std::string_view t, struct timespec& utc) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto valid = [](int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                          int64_t second) {
        // The month has to be checked before it indexes kMonthDays. The clock fields need no lower
        // bound, being read from digits alone; a second of 60 is refused.
        return month >= 1 && month <= 12 && day >= 1 &&
               day <= kMonthDays[month - 1] + (month == 2 && leapYear(year)) && hour <= 23 &&
               minute <= 59 && second <= 59;
    };
    {
        int64_t year, month, day, hour, minute, second, offset;
        long nanos;
        if (parseWrittenForm(t, year, month, day, hour, minute, second, nanos, offset)) {
            if (!valid(year, month, day, hour, minute, second))
                return false;
            utc.tv_sec = time_t(daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 +
                                hour * 3600 + minute * 60 + second - offset);
            utc.tv_nsec = nanos;
            return true;
        }
    }
    size_t i = 0;
    auto digits = [&](size_t count, int64_t& n) {
        n = 0;
        for (size_t k = 0; k < count; ++k, ++i) {
            if (i >= t.size() || t[i] < '0' || t[i] > '9')
                return false;
            n = n * 10 + (t[i] - '0');
        }
        return true;
    };
    // i moves on even at a mismatch; the callers give up then, so the position no longer matters.
    auto expect = [&](char c) { return i < t.size() && t[i++] == c; };
    const bool negativeYear = !t.empty() && t[0] == '-';
    i = negativeYear ? 1 : 0;
    // The year has no fixed width, so its digits are counted before digits() is told how many to
    // read.
    size_t yearDigits = 0;
    while (i + yearDigits < t.size() && t[i + yearDigits] >= '0' && t[i + yearDigits] <= '9')
        ++yearDigits;
    int64_t year, month, day, hour, minute, second;
    if (yearDigits < 4 || yearDigits > 12 || !digits(yearDigits, year) || !expect('-') ||
        !digits(2, month) || !expect('-') || !digits(2, day) || !expect('T') || !digits(2, hour) ||
        !expect(':') || !digits(2, minute) || !expect(':') || !digits(2, second))
        return false;
    if (negativeYear)
        year = -year;
    if (!valid(year, month, day, hour, minute, second))
        return false;
    long nanos = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        size_t n = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++n) {
            if (n == 9)
                return false;
            nanos = nanos * 10 + (t[i] - '0');
        }
        if (n == 0)
            return false;
        // Scales the fraction to nine digits: ".5" gives 5 with n at 1, and eight more factors of
        // ten make 500000000. A tenth digit was refused above, not rounded away.
        for (; n < 9; ++n)
            nanos *= 10;
    }
    int64_t offset = 0;
    if (i < t.size() && t[i] == 'Z') {
        ++i;
    } else {
        if (i >= t.size() || (t[i] != '+' && t[i] != '-'))
            return false;
        const bool behind = t[i++] == '-';
        int64_t oh, om;
        if (!digits(2, oh) || !expect(':') || !digits(2, om) || oh > 23 || om > 59)
            return false;
        offset = (oh * 60 + om) * 60 * (behind ? -1 : 1);
    }
    if (i != t.size())
        return false;
    utc.tv_sec = time_t(daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 +
                        minute * 60 + second - offset);
    utc.tv_nsec = nanos;
    return true;
}

// An empty text gives empty bytes and true. After false, bytes may hold the groups decoded so far
// and must not be used.
bool decodeBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    auto sextet = [](char c) {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts in the last group alone; an '=' anywhere else reaches sextet() and fails
        // there as -1.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // A single '=' has to be the fourth character, which refuses a group like "TW=E".
        if (pad == 1 && text[i + 2] == '=')
            return false;
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            const int v = k >= 4 - pad ? 0 : sextet(text[i + size_t(k)]);
            if (v < 0)
                return false;
            n = n << 6 | uint32_t(v);
        }
        // Four characters make 24 bits, of which the padded bytes are dropped: "TWE=" gives 19,
        // 22, 4 and 0, so n is 0x4d6100 and the bytes 4d and 61 are kept.
        bytes += char(n >> 16);
        if (pad < 2)
            bytes += char(n >> 8 & 0xff);
        if (pad < 1)
            bytes += char(n & 0xff);
    }
    return true;
}

SnapshotReader::~SnapshotReader() = default;

// Puts the file and the number of the line last read before the reason, so it has to be called
// before another line is fetched. It returns false for callers to pass on.
bool SnapshotReader::damaged(const std::string& reason) {
    error_ = lines_.damaged(reason);
    return false;
}

SnapshotReader::Line SnapshotReader::nextLine(std::string_view& line) {
    switch (lines_.next(line)) {
    case LineFile::Next::Line:
        return Line::Got;
    case LineFile::Next::End:
        return Line::End;
    case LineFile::Next::Failed:
        break;
    }
    error_ = lines_.error();
    return Line::Failed;
}

// Reads the first line, which is either the header or already a row. A row is left parsed in json_
// with pending_ set, for next() to deliver.
bool SnapshotReader::open(const std::string& file) {
    if (!lines_.open(file)) {
        error_ = lines_.error();
        return false;
    }
    std::string_view line;
    switch (nextLine(line)) {
    case Line::Failed:
        return false;
    case Line::End:
        // No line has been counted yet, so the position is written out here instead of coming from
        // damaged().
        error_ = file + ":1: empty, not a listing";
        return false;
    case Line::Got:
        break;
    }
    // A last line without a line end is accepted if it parses; it is called cut short only when it
    // does not.
    if (!json_.parse(line))
        return damaged(lines_.cut() ? "cut short: " + json_.error() : json_.error());
    const JsonValue& root = json_.root();
    const JsonValue* type = json_.find(root, "type");
    if (root.type != JsonValue::Type::Object || !type || type->type != JsonValue::Type::String)
        return damaged("no \"type\": not a pellex-list listing");
    if (type->text == "listing")
        return readHeader(root);
    // Listed without a header: the first heading is the root.
    pending_ = true;
    // Broken base64 falls back to the plain text here, but the row itself is still refused when
    // readRow comes to the same member.
    const JsonValue* path = json_.find(root, "path");
    if (type->text == "directory" && path && path->type == JsonValue::Type::String) {
        std::string bytes;
        const JsonValue* raw = json_.find(root, "path_bytes");
        if (raw && raw->type == JsonValue::Type::String && decodeBase64(raw->text, bytes))
            header_.roots.push_back(bytes);
        else
            header_.roots.emplace_back(path->text);
    }
    return true;
}

bool SnapshotReader::readHeader(const JsonValue& root) {
    using Type = JsonValue::Type;
    // From here on the header's roots are the full list: placeUnderRoot adds none of its own once
    // this is set.
    hasHeader_ = true;
    const JsonValue* version = json_.find(root, "version");
    uint64_t v = 0;
    if (!version || version->type != Type::Number || !jsonUnsigned(version->text, v))
        return damaged("header without a version");
    if (v != uint64_t(SnapshotHeader::kVersion))
        return damaged("version " + std::string(version->text) +
                       " of the listing format, which this pellex-list does not read");
    // The base64 member wins over the plain one, since JsonLine refuses text that is not UTF-8 and
    // other bytes can only come that way. If it is there but broken the result is false, with no
    // return to the plain text.
    auto exactText = [&](const char* key, const char* bytesKey, std::string& out) {
        const JsonValue* text = json_.find(root, key);
        const JsonValue* raw = json_.find(root, bytesKey);
        if (raw)
            return raw->type == Type::String && decodeBase64(raw->text, out);
        if (!text || text->type != Type::String)
            return false;
        out.assign(text->text);
        return true;
    };
    const JsonValue* roots = json_.find(root, "roots");
    if (!roots || roots->type != Type::Array)
        return damaged("header without \"roots\"");
    bool rootsOk = true;
    json_.forEach(*roots, [&](const JsonValue& r) {
        rootsOk = rootsOk && r.type == Type::String && !r.text.empty();
        header_.roots.emplace_back(r.text);
    });
    // Replaces the roots one for one with their exact bytes. k advances only on success, so a bad
    // item, one too many or one too few all leave rootsOk false.
    if (const JsonValue* raw = json_.find(root, "roots_bytes")) {
        size_t k = 0;
        rootsOk = rootsOk && raw->type == Type::Array;
        json_.forEach(*raw, [&](const JsonValue& r) {
            std::string bytes;
            rootsOk = rootsOk && r.type == Type::String && k < header_.roots.size() &&
                      decodeBase64(r.text, bytes);
            if (rootsOk)
                header_.roots[k++] = bytes;
        });
        rootsOk = rootsOk && k == header_.roots.size();
    }
    if (!rootsOk || header_.roots.empty())
        return damaged("bad \"roots\" in the header");
    // The final slash makes the prefix test in placeUnderRoot end at a whole name: "/data/" does
    // not take in "/database/x", as "/data" would.
    for (std::string& r : header_.roots)
        if (r.back() != '/')
            r += '/';
    // A header may do without "cwd"; "cwd_bytes" is looked at only when "cwd" is there too.
    if (json_.find(root, "cwd") && !exactText("cwd", "cwd_bytes", header_.workingDirectory))
        return damaged("bad \"cwd\" in the header");
    // A host or creation time that is not a string is passed over, while a string that is no valid
    // time makes the header damaged.
    if (const JsonValue* host = json_.find(root, "host"); host && host->type == Type::String)
        header_.host.assign(host->text);
    if (const JsonValue* created = json_.find(root, "created");
        created && created->type == Type::String && !parseIsoTime(created->text, header_.created))
        return damaged("bad time in \"created\"");
    if (const JsonValue* options = json_.find(root, "options")) {
        if (options->type != Type::Object)
            return damaged("bad \"options\" in the header");
        // Goes through the known flags, not the members: an option that is absent keeps its
        // default, and one with an unknown name is ignored.
        for (const FormatFlagInfo& f : kFormatFlags) {
            const JsonValue* flag = json_.find(*options, f.optionName);
            if (!flag)
                continue;
            if (flag->type != Type::True && flag->type != Type::False)
                return damaged(std::string("bad option \"") + f.optionName + "\" in the header");
            header_.options.*f.flag = flag->type == Type::True;
        }
    }
    // Absent and null both leave the default kind. The kind set here decides which member readRow
    // takes as the checksum and how long it must be.
    const JsonValue* checksum = json_.find(root, "checksum");
    if (checksum && checksum->type == Type::String) {
        const auto kind = digestNamed(checksum->text);
        if (!kind)
            return damaged("unknown checksum \"" + std::string(checksum->text) + "\"");
        header_.options.checksum = *kind;
    } else if (checksum && checksum->type != Type::Null) {
        return damaged("bad \"checksum\" in the header");
    }
    return true;
}

// False means the end as well as a failure; only a failure sets error_. Totals are skipped, so one
// call may read several lines.
bool SnapshotReader::next(InventoryRow& row) {
    while (true) {
        if (!pending_) {
            std::string_view line;
            const Line got = nextLine(line);
            if (got != Line::Got)
                return false;
            if (!json_.parse(line))
                return damaged(lines_.cut() ? "cut short: " + json_.error() : json_.error());
        }
        // Has to be cleared before the jump back for a total, or the loop would look at the same
        // parsed line forever.
        pending_ = false;
        const JsonValue& root = json_.root();
        if (root.type != JsonValue::Type::Object)
            return damaged("not a JSON object");
        const JsonValue* type = json_.find(root, "type");
        if (!type || type->type != JsonValue::Type::String)
            return damaged("no \"type\"");
        if (type->text == "subtotal" || type->text == "total")
            continue;
        if (type->text == "directory")
            row.kind = RowKind::Directory;
        else if (type->text == "file")
            row.kind = RowKind::File;
        else if (type->text == "subdir")
            row.kind = RowKind::SubDir;
        else if (type->text == "listing")
            return damaged("a second header");
        else
            return damaged("unknown type \"" + std::string(type->text) + "\"");
        row.line = lines_.lineNumber();
        return readRow(root, row);
    }
}

bool SnapshotReader::readRow(const JsonValue& root, InventoryRow& row) {
    using Type = JsonValue::Type;
    // The members a row may have, found in one pass.
    const JsonValue *path = nullptr, *raw = nullptr, *size = nullptr, *attributes = nullptr,
                    *digest = nullptr, *device = nullptr, *inode = nullptr;
    const JsonValue* times[3] = {};
    // May be empty, and the loop tests for that so that a member with an empty key is not taken
    // for a checksum.
    const std::string_view digestKey = digestName(header_.options.checksum);
    json_.forEach(root, [&](const JsonValue& m) {
        const std::string_view k = m.key;
        if (k == "path")
            path = &m;
        else if (k == "size")
            size = &m;
        else if (k == "created")
            times[0] = &m;
        else if (k == "accessed")
            times[1] = &m;
        else if (k == "written")
            times[2] = &m;
        else if (k == "attributes")
            attributes = &m;
        else if (!digestKey.empty() && k == digestKey)
            digest = &m;
        else if (k == "device")
            device = &m;
        else if (k == "inode")
            inode = &m;
        else if (k == "path_bytes")
            raw = &m;
    });
    if (!path || path->type != Type::String)
        return damaged("no \"path\"");
    if (raw) {
        if (raw->type != Type::String || !decodeBase64(raw->text, path_))
            return damaged("bad base64 in \"path_bytes\"");
    } else {
        path_.assign(path->text);
    }
    // A heading ends in a slash, and a file or subdir must not. The empty test comes first because
    // back() needs a character.
    if (path_.empty() || (row.kind == RowKind::Directory) != (path_.back() == '/'))
        return damaged("bad \"path\"");
    row.path = path_;
    // The caller may pass the same row again and again, so what the last line left in it is
    // cleared first.
    row.entry = DirEntry();
    row.digest = {};
    row.facts = 0;
    std::string_view name = path_;
    if (name.back() == '/')
        name.remove_suffix(1);
    // The last part of the path: "/a/b/" gives "b". Without a slash rfind gives npos, and npos + 1
    // is 0, so the whole text is the name.
    row.entry.Name = name.substr(name.rfind('/') + 1);
    // Headings and subdirs carry no facts; a size or time on such a line is not read.
    if (row.kind == RowKind::Directory || row.kind == RowKind::SubDir) {
        row.entry.Attributes = kAttrDirectory;
        return placeUnderRoot(row);
    }

    DirEntry& e = row.entry;
    const auto number = [](const JsonValue* v, uint64_t& n) {
        return v->type == Type::Number && jsonUnsigned(v->text, n);
    };
    if (size) {
        if (!number(size, e.Size))
            return damaged("bad \"size\"");
        row.facts |= kFactSize;
    }
    struct TimeKey {
        const char* key;
        unsigned fact;
        uint64_t DirEntry::*fileTime;
        struct timespec DirEntry::*exact;
    };
    // The order has to match the slots of times[] filled above, since both are indexed by the same
    // i.
    static constexpr TimeKey kTimes[] = {
        {"created", kFactCreated, &DirEntry::CreationTime, &DirEntry::CreationExact},
        {"accessed", kFactAccessed, &DirEntry::LastAccessTime, &DirEntry::LastAccessExact},
        {"written", kFactWritten, &DirEntry::LastWriteTime, &DirEntry::LastWriteExact},
    };
    for (size_t i = 0; i < 3; ++i) {
        const TimeKey& t = kTimes[i];
        e.*t.fileTime = kFileTimeUnknown;
        const JsonValue* v = times[i];
        if (!v)
            continue;
        // The fact says that the listing has this time, even as null; the value then stays
        // kFileTimeUnknown. A member that is absent sets no fact.
        row.facts |= t.fact;
        if (v->type == Type::Null)
            continue;
        // An equal text can take the parsed value of the time before it, because one that failed
        // to parse would already have ended the row.
        struct timespec ts {};
        // The three times of a file are often one.
        if (i > 0 && times[i - 1] && times[i - 1]->type == Type::String &&
            v->type == Type::String && times[i - 1]->text == v->text)
            ts = e.*kTimes[i - 1].exact;
        else if (v->type != Type::String || !parseIsoTime(v->text, ts))
            return damaged(std::string("bad time in \"") + t.key + "\"");
        e.*t.exact = ts;
        e.*t.fileTime = fileTimeFromUnix(ts.tv_sec, uint32_t(ts.tv_nsec));
    }
    if (attributes) {
        // One unknown name spoils the whole list. An empty array is valid and still sets the fact,
        // which tells "none" from "not listed".
        bool ok = attributes->type == Type::Array;
        json_.forEach(*attributes, [&](const JsonValue& item) {
            bool known = false;
            for (const AttributeName& n : kAttributeNames) {
                if (item.type == Type::String && item.text == n.name) {
                    e.Attributes |= n.bit;
                    known = true;
                }
            }
            ok = ok && known;
        });
        if (!ok)
            return damaged("bad \"attributes\"");
        row.facts |= kFactAttributes;
    }
    if (digest) {
        if (digest->type != Type::String)
            return damaged("bad \"" + std::string(digestKey) + "\"");
        // An empty checksum is accepted and counts as none: the row gets no kFactDigest.
        if (!digest->text.empty()) {
            if (digest->text.size() != digestHexLength(header_.options.checksum) ||
                !isLowerHex(digest->text))
                return damaged("a checksum of the wrong length or not in hex in \"" +
                               std::string(digestKey) + "\"");
            row.digest = digest->text;
            row.facts |= kFactDigest;
        }
    }
    // An inode number means something only within its device, so it is refused without one; a
    // device alone is ignored.
    if (inode) {
        if (!device || !number(device, e.Device) || !number(inode, e.Inode))
            return damaged("bad \"device\" or \"inode\"");
        row.facts |= kFactPlace;
    }
    return placeUnderRoot(row);
}

// The walk lists its roots one after the other, so a row lies under the root
// of the row before it or a later one.
bool SnapshotReader::placeUnderRoot(InventoryRow& row) {
    auto& roots = header_.roots;
    // Without a header the roots are found on the way: a heading that does not lie under the
    // current root starts a new one. roots.empty() has to be tested before the index is used.
    if (!hasHeader_ && row.kind == RowKind::Directory &&
        (roots.empty() || !row.path.starts_with(roots[currentRoot_]))) {
        roots.emplace_back(row.path);
        currentRoot_ = roots.size() - 1;
    }
    if (row.kind == RowKind::Directory) {
        // A later root's own heading, where roots lie inside one another.
        for (size_t k = currentRoot_ + 1; k < roots.size(); ++k)
            if (row.path == roots[k])
                currentRoot_ = k;
    }
    for (size_t k = currentRoot_; k < roots.size(); ++k) {
        if (row.path.starts_with(roots[k])) {
            currentRoot_ = k;
            row.root = k;
            // With root "/data/" the path "/data/a/b.txt" becomes "a/b.txt", and the root's own
            // heading becomes an empty text.
            row.relative = row.path.substr(roots[k].size());
            return true;
        }
    }
    // Also reached by a row that goes back to an earlier root, as the search starts at
    // currentRoot_.
    return damaged("a path outside the listing's roots");
}

} // namespace pellex
