// SPDX-License-Identifier: MIT
#include "search/FieldFormat.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace pellex {

namespace {

// Turns the raw facts of a directory entry into the text fields of a listing row, and also formats
// byte totals and counts characters. appendListingField picks the formatter for a column; the
// append functions add to the caller's string and leave what it already holds, while the format
// functions wrap them around a fresh one. Times take one of two paths: the designed text needs a
// local file time, the ISO text starts from the exact UTC time and does its own zone conversion.
// timeSortKey and sizeSortKey parse the designed texts back, so wording and spacing must change in
// both places.
void appendNumber(std::string& out, uint64_t n) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr);
}

// Pads minutes and seconds so that 7 becomes "07"; a value above 9 keeps its own digits.
void appendTwoDigits(std::string& out, unsigned n) {
    if (n <= 9)
        out += '0';
    appendNumber(out, n);
}

// An unknown time leaves the ISO field empty, whereas the designed style still goes through
// appendFileTime, which has a text for a time it cannot convert.
void appendTime(uint64_t fileTime, const struct timespec& exact, const FormatOptions& options,
                bool isoTimes, std::string& out) {
    // Starts as unknown, so a conversion that stores nothing passes on the unknown mark and not an
    // uninitialized number.
    uint64_t local = kFileTimeUnknown;
    if (!isoTimes) {
        fileTimeToLocal(fileTime, local);
        appendFileTime(local, options, out);
    } else if (!(fileTime & kFileTimeUnknown)) {
        appendIsoTime(exact, out);
    }
}

} // namespace

void appendListingField(Column c, const DirEntry& e, const FormatOptions& options, bool isoTimes,
                        std::string& out) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a column is added.
    switch (c) {
    case Column::Path:
    case Column::Checksum:
    case Column::Owner: // names and the target are looked up by the caller
    case Column::Group:
    case Column::Target:
    case Column::Status: // a change report's, never a file's own
        break;
    case Column::Mode:
        appendModeString(e.Mode, out);
        break;
    case Column::Created:
        appendTime(e.CreationTime, e.CreationExact, options, isoTimes, out);
        break;
    case Column::Access:
        appendTime(e.LastAccessTime, e.LastAccessExact, options, isoTimes, out);
        break;
    case Column::Written:
        appendTime(e.LastWriteTime, e.LastWriteExact, options, isoTimes, out);
        break;
    case Column::Attribute:
        appendAttributes(e.Attributes, out);
        break;
    case Column::SizeKB:
        appendSizeKB(e.Size, out);
        break;
    case Column::SizeByte:
        appendSizeBytes(e.Size, out);
        break;
    }
}

// Builds ten characters: one for the type, then three each for owner, group and others. Octal
// 0104755 gives "-rwsr-xr-x", and 0104644 gives "-rwSr--r--", since the set-id bit is there
// without execute.
void appendModeString(uint32_t mode, std::string& out) {
    char type = '?';
    switch (mode & S_IFMT) {
    case S_IFREG:
        type = '-';
        break;
    case S_IFDIR:
        type = 'd';
        break;
    case S_IFLNK:
        type = 'l';
        break;
    case S_IFIFO:
        type = 'p';
        break;
    case S_IFSOCK:
        type = 's';
        break;
    case S_IFCHR:
        type = 'c';
        break;
    case S_IFBLK:
        type = 'b';
        break;
    }
    // Owner, group, others: read, write, then execute, where the set-id and
    // sticky bits show as s/S and t/T (upper case: without execute).
    struct Third {
        unsigned shift;
        uint32_t special;
        char withExecute, without;
    };
    static constexpr Third kThirds[] = {
        {6, S_ISUID, 's', 'S'}, {3, S_ISGID, 's', 'S'}, {0, S_ISVTX, 't', 'T'}};
    out += type;
    for (const Third& t : kThirds) {
        // The shift brings the class's three permission bits to the bottom; the special bits lie
        // above all nine and are tested on the unshifted mode.
        const uint32_t bits = mode >> t.shift;
        out += (bits & 4) ? 'r' : '-';
        out += (bits & 2) ? 'w' : '-';
        const bool execute = bits & 1;
        out += (mode & t.special) ? (execute ? t.withExecute : t.without) : (execute ? 'x' : '-');
    }
}

// Writes the time of day, a space, an optional day name and the date. With all options on, a
// result looks like "3:47:37 Wed 16 Dec 2026"; with day and month names off, the date is
// "12/16/2026".
void appendFileTime(uint64_t localFileTime, const FormatOptions& options, std::string& out) {
    SystemTime st;
    if (!fileTimeToSystemTime(localFileTime, st)) {
        out += "File information not available";
        return;
    }
    // Marks where this field begins, since the buffer may already hold other fields of the row.
    const size_t start = out.size();
    if (st.Hour > 24) {
        out += "unknown";
    } else {
        unsigned h = st.Hour;
        if (!options.militaryTime) {
            // Hours 13 to 23 become 1 to 11, and hour 0 becomes 12. The AM or PM below is
            // therefore taken from st.Hour and not from h.
            if (h > 12)
                h %= 12;
            if (h == 0)
                h = 12;
        }
        appendNumber(out, h);
        out += ':';
        appendTwoDigits(out, st.Minute);
        out += ':';
        appendTwoDigits(out, st.Second);
        // This view points into out, so it is valid only until out changes; both comparisons come
        // before the next append. In 12-hour form midnight and noon both read "12:00:00", in
        // 24-hour form midnight reads "0:00:00".
        std::string_view time(out.data() + start, out.size() - start);
        // Exactly midnight or noon reads as a time nobody set.
        if (time == "0:00:00" || time == "12:00:00") {
            out.resize(start);
            out += "unknown";
        } else if (!options.militaryTime) {
            out += st.Hour >= 12 ? " PM" : " AM";
        }
    }
    out += ' ';
    if (options.showDayName)
        appendDayName(st.DayOfWeek, out);
    if (options.showMonthName) {
        appendNumber(out, st.Day);
        appendMonthName(st.Month, out);
    } else {
        appendNumber(out, st.Month);
        out += '/';
        appendNumber(out, st.Day);
        out += '/';
    }
    appendNumber(out, st.Year);
}

std::string formatFileTime(uint64_t localFileTime, const FormatOptions& options) {
    std::string text;
    appendFileTime(localFileTime, options, text);
    return text;
}

bool appendIsoTime(const struct timespec& utc, std::string& out) {
    struct tm tm;
    time_t seconds = utc.tv_sec;
    if (!localtime_r(&seconds, &tm))
        return false;
    // Local mean times of old zone rules are offset by seconds as well, which an
    // ISO offset cannot carry: the offset is cut to whole minutes and the wall
    // clock moved by the seconds cut off, so the text names the same instant.
    long offset = tm.tm_gmtoff;
    if (offset % 60 != 0) {
        // The remainder has the sign of the offset, so this cuts towards zero: 1172 seconds become
        // 1140 (+00:19), and -17762 become -17760 (-04:56).
        offset -= offset % 60;
        // Adding the offset first and then splitting with gmtime_r yields the wall clock of the
        // shortened offset without applying the zone again.
        seconds = utc.tv_sec + offset;
        if (!gmtime_r(&seconds, &tm))
            return false;
    }
    // The sign is printed separately, so hours and minutes are taken from the absolute value.
    const long minutes = std::labs(offset) / 60;
    char text[80];
    int n = std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%09ld%c%02ld:%02ld",
                          (long long)tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                          tm.tm_min, tm.tm_sec, long(utc.tv_nsec), offset < 0 ? '-' : '+',
                          minutes / 60, minutes % 60);
    // Text is appended only when it was formatted whole, which keeps the promise that a failure
    // leaves out unchanged.
    if (n <= 0 || size_t(n) >= sizeof text)
        return false;
    out.append(text, size_t(n));
    return true;
}

// The trailing space separates the name from the date, and timeSortKey relies on it to recognize a
// day name. Values from 6 up give "Sat ".
void appendDayName(uint16_t dayOfWeek, std::string& text) {
    static constexpr const char* names[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri "};
    text += dayOfWeek < 6 ? names[dayOfWeek] : "Sat ";
}

// The names carry the spaces on both sides, so the caller adds none between day, month and year.
// Values outside 1 to 11 give " Dec ".
void appendMonthName(uint16_t month, std::string& text) {
    static constexpr const char* names[] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                            " Jul ", " Aug ", " Sep ", " Oct ", " Nov "};
    text += month >= 1 && month <= 11 ? names[month - 1] : " Dec ";
}

// Joins the names with slashes around a middle word that is there for any value: 0x20 and 0x2
// together give "Archived/File/Hidden", and 0 gives "File".
void appendAttributes(uint32_t attributes, std::string& out) {
    struct Name {
        uint32_t bit;
        const char* text;
    };
    static constexpr Name before[] = {{0x20, "Archived"}, {0x800, "Compressed"}};
    static constexpr Name after[] = {
        {0x2, "Hidden"},    {0x80, "NORMAL"}, {0x1000, "No attributes set"},
        {0x1, "Read only"}, {0x4, "System"},  {0x100, "Temporary"}};
    for (const auto& n : before) {
        if (attributes & n.bit) {
            out += n.text;
            out += '/';
        }
    }
    out += (attributes & 0x10) ? "Directory" : "File";
    for (const auto& n : after) {
        if (attributes & n.bit) {
            out += '/';
            out += n.text;
        }
    }
}

std::string formatAttributes(uint32_t attributes) {
    std::string text;
    appendAttributes(attributes, text);
    return text;
}

// Rounds to the nearest thousand by the hundreds digit, with 1KB as the least for a size that is
// not zero: 300 gives "1KB", 2499 gives "2KB", 2500 gives "3KB". Zero is shown as "Unknown".
void appendSizeKB(uint64_t size, std::string& out) {
    if (size == 0) {
        out += "Unknown";
        return;
    }
    uint64_t k = size / 1000;
    if (k == 0)
        k = 1;
    else if (size > 1000 && (size / 100) % 10 >= 5)
        ++k;
    appendNumber(out, k);
    out += "KB";
}

std::string formatSizeKB(uint64_t size) {
    std::string text;
    appendSizeKB(size, text);
    return text;
}

void appendSizeBytes(uint64_t size, std::string& out) {
    if (size == 0)
        out += "Unknown";
    else
        appendNumber(out, size);
}

std::string formatSizeBytes(uint64_t size) {
    std::string text;
    appendSizeBytes(size, text);
    return text;
}

void appendByteTotal(ByteTotal total, std::string& out) {
    char digits[40]; // 2^128 - 1 has 39
    // Digits come out lowest first, so they are written backwards from the end of the buffer.
    char* start = digits + sizeof digits;
    do {
        *--start = char('0' + unsigned(total % 10));
        total /= 10;
    } while (total != 0);
    out.append(start, digits + sizeof digits);
}

size_t textLength(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        auto b = uint8_t(text[i]);
        // The lead byte's high bits tell the length of the sequence; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k)
            valid = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        // After an invalid sequence only one byte is passed over, so the bytes behind it are
        // looked at afresh: C3 A9 counts one, C3 41 counts two.
        i += valid ? len : 1;
        ++n;
    }
    return n;
}

} // namespace pellex
