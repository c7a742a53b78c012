// SPDX-License-Identifier: MIT
#include "search/FieldKeys.h"

#include <array>
#include <charconv>

namespace pellex {

namespace {

// Reads a number at text[at...]; false when there is none.
bool readNumber(std::string_view text, size_t& at, uint64_t& value) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || p == begin)
        return false;
    at = size_t(p - text.data());
    return true;
}

bool skip(std::string_view text, size_t& at, std::string_view what) {
    if (text.substr(at, what.size()) != what)
        return false;
    at += what.size();
    return true;
}

int monthNumber(std::string_view name) {
    static constexpr std::array<std::string_view, 12> names = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i) + 1;
    return 0;
}

} // namespace

uint64_t timeSortKey(std::string_view text) {
    size_t at = 0;
    uint64_t hour = 0, minute = 0, second = 0;
    if (!skip(text, at, "unknown")) {
        if (!readNumber(text, at, hour) || !skip(text, at, ":") || !readNumber(text, at, minute) ||
            !skip(text, at, ":") || !readNumber(text, at, second))
            return 0;
        // A 12-hour time: 12 AM is midnight, 1 PM to 11 PM follow noon.
        if (skip(text, at, " AM")) {
            if (hour == 12)
                hour = 0;
        } else if (skip(text, at, " PM")) {
            if (hour != 12)
                hour += 12;
        }
    }
    if (!skip(text, at, " "))
        return 0;
    // An optional day name ("Wed "), then "M/D/YYYY" or "D Mon YYYY".
    if (at + 4 <= text.size() && text[at] >= 'A' && text[at] <= 'Z' && text[at + 3] == ' ')
        at += 4;
    uint64_t first = 0, month = 0, day = 0, year = 0;
    if (!readNumber(text, at, first))
        return 0;
    if (skip(text, at, "/")) {
        month = first;
        if (!readNumber(text, at, day) || !skip(text, at, "/") || !readNumber(text, at, year))
            return 0;
    } else {
        day = first;
        if (!skip(text, at, " ") || at + 4 > text.size())
            return 0;
        month = uint64_t(monthNumber(text.substr(at, 3)));
        at += 4;
        if (month == 0 || !readNumber(text, at, year))
            return 0;
    }
    // The key of the earliest real time is still above 0, the key of no time.
    return ((((year * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second + 1;
}

uint64_t sizeSortKey(std::string_view text) {
    size_t at = 0;
    uint64_t value = 0;
    if (!readNumber(text, at, value))
        return 0;
    // "KB" sizes are in thousands; a whole column holds one unit, so the factor
    // only keeps keys of the two columns alike.
    if (skip(text, at, "KB"))
        value *= 1000;
    return value;
}

} // namespace pellex
