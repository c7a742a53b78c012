// SPDX-License-Identifier: MIT
// The selection language: terms read from an expression, and what they keep.
#include "search/Selection.h"

#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "search/Utf8.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace pellex {

namespace {

// Turns a text expression into lists of terms and a set of type bits, then tests items against
// them. Parsing splits the text into words, remembers the column of every character and where
// quoting began, and sorts each word into a fact term, type bits or a name pattern. The result is
// built in a local Selection and moved over the old one at the end, so a fault changes nothing.
// Matching then walks the lists, treating names and facts separately, with all terms required to
// agree. Dates and ages both become file times while parsing, so matching compares plain integers.
constexpr int64_t kTicksPerSecond = 10000000;
// The order is shared with typeOf, which returns the bit of the same letter, and with
// kDirectoryType in the header, which is bit 1 for d. Moving a letter breaks both.
constexpr char32_t kTypeLetters[] = U"fdlpscb"; // bit i: kTypeLetters[i]
// A plain type term clears this bit and a negated one leaves it set, so type:f drops files of
// unknown kind while -type:f keeps them.
constexpr uint32_t kOtherType = 1u << 7;        // a kind no letter names, or not known

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char32_t asciiLower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// One space-separated word of the expression, its quotes taken out.
struct Word {
    std::u32string text;
    // Kept in step with text because removed quotes shift the positions: in path:"a b" the a is
    // character 6 of the text but column 7.
    std::vector<size_t> columns; // of each character of text, from 1
    // Equal to text.size() when the word has no quote. The key tests in parse rely on it to tell
    // size>1 from "size>1".
    size_t unquoted = 0;         // how many characters come before the first quote
    size_t end = 0;              // the column just past the word
};

// Reads the word starting at expression[at]; false with the error on an unclosed quote.
bool readWord(std::u32string_view expression, size_t& at, Word& word, SelectionError& error) {
    word = Word();
    bool quoted = false, seenQuote = false;
    size_t opened = 0;
    while (at < expression.size() && (quoted || !isSpace(expression[at]))) {
        const char32_t c = expression[at];
        if (c == '"') {
            // Tested before the closing case, since the first of two quotes would otherwise end
            // the quoting. Four quotes in a row open, give one quote character and close.
            if (quoted && at + 1 < expression.size() && expression[at + 1] == '"') {
                // Two quotes within quotes: one quote.
                word.text.push_back(c);
                word.columns.push_back(at + 1);
                at += 2;
                continue;
            }
            if (!seenQuote)
                word.unquoted = word.text.size();
            seenQuote = true;
            quoted = !quoted;
            // Also set at a closing quote, but read only when quoting is still on at the end, and
            // then the last quote recorded is the one that opened it.
            opened = at;
            ++at;
            continue;
        }
        word.text.push_back(c);
        word.columns.push_back(at + 1);
        ++at;
    }
    if (quoted) {
        error = {opened + 1, SelectionFault::UnclosedQuote, "\""};
        return false;
    }
    if (!seenQuote)
        word.unquoted = word.text.size();
    word.end = at + 1;
    return true;
}

// A number with an optional fraction, then the unit: bytes, rounded down. The
// unit is k, M, G or T (powers of 1024), each maybe followed by B or iB, or B
// alone, or nothing; in any case.
bool parseSize(std::u32string_view text, uint64_t& bytes, bool& tooLarge) {
    tooLarge = false;
    size_t i = 0;
    unsigned __int128 whole = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + (text[i++] - '0');
        // Further digits may wrap whole round, but the flag stays set, so the number is refused
        // whatever whole holds by then.
        if (whole > UINT64_MAX)
            tooLarge = true;
    }
    if (i == 0)
        return false;
    unsigned __int128 fraction = 0, scale = 1;
    if (i < text.size() && text[i] == '.') {
        const size_t first = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (scale < 1000000000000000000ULL) { // digits past 18 change nothing
                fraction = fraction * 10 + (text[i] - '0');
                scale *= 10;
            }
            ++i;
        }
        // A point needs a digit after it: "5." is refused, while "5.0" is taken.
        if (i == first)
            return false;
    }
    std::u32string unit;
    for (; i < text.size(); ++i)
        unit.push_back(asciiLower(text[i]));
    unsigned shift = 0;
    if (!unit.empty() && unit != U"b") {
        // The letter's place gives the power: k is 0 and shifts by 10 bits, t is 3 and shifts by
        // 40. A bare b never gets here, so it keeps shift 0.
        const size_t power = std::u32string_view(U"kmgt").find(unit[0]);
        const std::u32string_view after = std::u32string_view(unit).substr(1);
        if (power == std::u32string_view::npos ||
            !(after.empty() || after == U"b" || after == U"ib"))
            return false;
        shift = 10 * unsigned(power + 1);
    }
    if (tooLarge)
        return false;
    // Neither shift can overflow: whole is below 2^64 and fraction below 2^60, and both move by at
    // most 40 bits. 1.5k gives 1024 + 5 * 1024 / 10 = 1536.
    const unsigned __int128 total = (whole << shift) + ((fraction << shift) / scale);
    // The unit can push a number that fitted past the limit: 16777216T is exactly 2^64, one more
    // than the largest value.
    if (total > UINT64_MAX) {
        tooLarge = true;
        return false;
    }
    bytes = uint64_t(total);
    return true;
}

// Digits at text[i], exactly count of them.
bool digits(std::u32string_view text, size_t i, size_t count, int& value) {
    // Checking the length here lets parseDate ask for the year before it knows how long the text
    // is.
    if (i + count > text.size())
        return false;
    value = 0;
    for (size_t k = i; k < i + count; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        value = value * 10 + int(text[k] - '0');
    }
    return true;
}

// month must be 1 to 12, as it indexes the table; parseDate tests that first. 1900 has 28 days in
// February, 2000 has 29.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Seconds since 1970 as a file time, held within the times a file can have.
uint64_t boundFromSeconds(__int128 seconds) {
    const __int128 ticks = (seconds + kFileTimeUnixEpochSeconds) * kTicksPerSecond;
    // Anything before the file time epoch becomes 0, and the top stays one below kFileTimeUnknown,
    // so a huge age or an early date still gives a usable bound.
    return uint64_t(std::clamp<__int128>(ticks, 0, __int128(kFileTimeUnknown - 1)));
}

// YYYY-MM-DD, with THH:MM or THH:MM:SS (or a space for the T): local time.
bool parseDate(std::u32string_view text, uint64_t& bound) {
    struct tm tm {};
    int year, month, day, hour = 0, minute = 0, second = 0;
    // The length test stands before text[4] and text[7] are read, and the order of the conditions
    // keeps it so.
    if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
        !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day))
        return false;
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2, hour) ||
            text.size() < 16 || text[13] != ':' || !digits(text, 14, 2, minute))
            return false;
        // With this test the accepted lengths are 10, 16 and 19: a date, a date with minutes, and
        // one with seconds.
        if (text.size() > 16 &&
            (text.size() != 19 || text[16] != ':' || !digits(text, 17, 2, second)))
            return false;
    }
    // mktime would carry 2023-02-30 over into March instead of refusing it, so the ranges are
    // checked here. The month comes before daysInMonth, which indexes by it.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    // Four-digit years are all within a 64-bit time: mktime does not fail here.
    bound = boundFromSeconds(std::mktime(&tm));
    return true;
}

// A number of days, hours or minutes before now.
bool parseAge(std::u32string_view text, int64_t now, uint64_t& bound, bool& tooLarge) {
    tooLarge = false;
    if (text.size() < 2)
        return false;
    const char32_t unit = text.back();
    // Zero marks an unknown unit. The letters are lower case only, unlike those of a size.
    const int64_t seconds = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 0;
    if (seconds == 0)
        return false;
    unsigned __int128 n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
        if (n > UINT64_MAX) {
            tooLarge = true;
            return false;
        }
    }
    // With now at 1000000, 2h gives 1000000 - 7200 = 992800 seconds. The 128-bit product cannot
    // overflow, and boundFromSeconds clamps a result far before 1970.
    bound = boundFromSeconds(__int128(now) - __int128(n) * seconds);
    return true;
}

// A file without an entry counts as kOtherType, so it passes when there is no type term or only
// negated ones.
uint32_t typeOf(const DirEntry* entry) {
    if (!entry)
        return kOtherType;
    switch (entry->Mode & S_IFMT) {
    case S_IFREG:
        return 1u << 0;
    case S_IFDIR:
        return 1u << 1;
    case S_IFLNK:
        return 1u << 2;
    case S_IFIFO:
        return 1u << 3;
    case S_IFSOCK:
        return 1u << 4;
    case S_IFCHR:
        return 1u << 5;
    case S_IFBLK:
        return 1u << 6;
    default:
        return kOtherType;
    }
}

} // namespace

// What subject holds depends on the fault: the key alone for NoComparison, the key with its
// operator or colon for MissingValue, otherwise the value or letter refused. size>x gives column 6
// and "x".
std::string describe(const SelectionError& e) {
    std::string reason;
    switch (e.fault) {
    case SelectionFault::UnclosedQuote:
        reason = "the quote is not closed";
        break;
    case SelectionFault::NoComparison:
        reason = "\"" + e.subject + "\" is followed by <, >, <= or >= and a value";
        break;
    case SelectionFault::MissingValue:
        reason = "a value is missing after \"" + e.subject + "\"";
        break;
    case SelectionFault::BadSize:
        reason = "\"" + e.subject + "\" is not a size (use a number with k, M, G or T)";
        break;
    case SelectionFault::BadTime:
        reason = "\"" + e.subject +
                 "\" is not a date or an age (use YYYY-MM-DD, YYYY-MM-DDTHH:MM, or a number "
                 "with d, h or m)";
        break;
    case SelectionFault::TooLarge:
        reason = "\"" + e.subject + "\" is too large";
        break;
    case SelectionFault::BadType:
        reason = "\"" + e.subject + "\" is not a type (use f, d, l, p, s, c or b)";
        break;
    }
    return "column " + std::to_string(e.column) + ": " + reason;
}

bool Selection::parse(std::string_view expression, SelectionError& error) {
    // The clock is read once, so all ages in one expression count back from the same moment.
    return parse(expression, error, int64_t(std::time(nullptr)));
}

bool Selection::parse(std::string_view expression, SelectionError& error, int64_t now) {
    Selection s;
    std::u32string text;
    // Decoding first makes columns count characters, not UTF-8 bytes.
    toCodePoints(expression, text);
    size_t at = 0;
    uint32_t types = ~0u;
    bool typed = false, namesDirectories = false; // a type term; one not negated, with d
    Word word;
    while (true) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (!readWord(text, at, word, error))
            return false;
        Term term;
        size_t from = 0; // where the term starts in word.text, past a "-"
        // The dash negates only when it stands outside quotes and something follows it; a lone "-"
        // is a name to look for.
        if (word.unquoted > 0 && word.text[0] == '-' && word.text.size() > 1) {
            term.negated = true;
            from = 1;
        }
        const std::u32string_view body = std::u32string_view(word.text).substr(from);
        // A key counts only when written outside quotes, with what follows it.
        const auto keyed = [&](std::u32string_view key) {
            // The character after the key must exist and be unquoted too, which makes
            // body[key.size()] safe to read once this returns true. size">1" is therefore a name.
            if (body.size() <= key.size() || from + key.size() >= word.unquoted)
                return false;
            for (size_t i = 0; i < key.size(); ++i)
                if (asciiLower(body[i]) != key[i])
                    return false;
            return true;
        };
        const auto columnAt = [&](size_t i) { // i indexes body; at its end: past the word
            return from + i < word.columns.size() ? word.columns[from + i] : word.end;
        };
        const auto fail = [&](size_t i, SelectionFault fault, std::u32string_view subject) {
            error = {columnAt(i), fault, toUtf8(subject)};
            return false;
        };

        static constexpr std::pair<std::u32string_view, Key> kCompared[] = {
            {U"size", Key::Size},
            {U"written", Key::Written},
            {U"created", Key::Created},
            {U"accessed", Key::Accessed}};
        bool done = false;
        for (const auto& [key, kind] : kCompared) {
            if (!keyed(key))
                continue;
            const char32_t op = body[key.size()];
            if (op != '<' && op != '>' && op != '=' && op != ':')
                continue; // "sizes", "written_by": names
            // size=5 and size:5 are refused with an error instead of being searched for as names.
            if (op == '=' || op == ':')
                return fail(0, SelectionFault::NoComparison, body.substr(0, key.size()));
            size_t v = key.size() + 1;
            const bool orEqual = v < body.size() && body[v] == '=';
            if (orEqual)
                ++v;
            term.key = kind;
            term.compare = op == '<' ? (orEqual ? Compare::LessOrEqual : Compare::Less)
                                     : (orEqual ? Compare::GreaterOrEqual : Compare::Greater);
            const std::u32string_view value = body.substr(v);
            if (value.empty())
                return fail(v, SelectionFault::MissingValue, body.substr(0, v));
            bool tooLarge = false;
            if (kind == Key::Size) {
                if (!parseSize(value, term.value, tooLarge))
                    return fail(v, tooLarge ? SelectionFault::TooLarge : SelectionFault::BadSize,
                                value);
                s.wanted_ |= kWantSize;
            } else {
                // A dash anywhere in the value makes it a date, so 2024-01-31 goes to parseDate
                // and 30d to parseAge. The dash of a negated term is already cut off.
                const bool age = value.find('-') == std::u32string_view::npos;
                if (age ? !parseAge(value, now, term.value, tooLarge)
                        : !parseDate(value, term.value))
                    return fail(v, tooLarge ? SelectionFault::TooLarge : SelectionFault::BadTime,
                                value);
                if (age) {
                    // An age compares ages: younger than 30 days is written after now - 30d.
                    static constexpr Compare kFlipped[] = {Compare::Greater,
                                                           Compare::GreaterOrEqual, Compare::Less,
                                                           Compare::LessOrEqual};
                    // Indexed by the numeric value of Compare, so the table must follow the enum's
                    // order. written<30d becomes a write time greater than now minus 30 days.
                    term.compare = kFlipped[int(term.compare)];
                }
                s.wanted_ |= kind == Key::Written   ? kWantWrite
                             : kind == Key::Created ? kWantCreation
                                                    : kWantAccess;
            }
            s.needsFacts_ = true;
            // Negation stays in the term and is not folded into the comparison: with an unknown
            // fact the comparison is false both ways, and the negated term must then hold.
            s.factTerms_.push_back(term);
            done = true;
            break;
        }
        // The continue statements inside the loop above go to the next key, so this flag is what
        // moves on to the next word.
        if (done)
            continue;

        if (keyed(U"type") && body[4] == ':') {
            const std::u32string_view letters = body.substr(5);
            if (letters.empty())
                return fail(5, SelectionFault::MissingValue, body.substr(0, 5));
            uint32_t bits = 0;
            for (size_t i = 0; i < letters.size(); ++i) {
                if (letters[i] == ',')
                    continue;
                const size_t bit = std::u32string_view(kTypeLetters).find(asciiLower(letters[i]));
                if (bit == std::u32string_view::npos)
                    return fail(5 + i, SelectionFault::BadType, letters.substr(i, 1));
                bits |= 1u << bit;
            }
            // Reached when the letters were nothing but commas, as in type:, with no kind named.
            if (bits == 0)
                return fail(5, SelectionFault::MissingValue, body.substr(0, 5));
            // Type terms narrow one another like other terms: type:fl -type:l leaves just f.
            types &= term.negated ? ~bits : bits;
            namesDirectories = namesDirectories || (!term.negated && (bits & kDirectoryType));
            typed = true;
            s.needsFacts_ = true;
            continue;
        }

        // Whatever no key claimed ends here as a name pattern, including quoted words and names
        // such as "sizes".
        std::u32string_view pattern = body;
        if (keyed(U"path") && body[4] == ':') {
            term.key = Key::Path;
            pattern = body.substr(5);
            if (pattern.empty())
                return fail(5, SelectionFault::MissingValue, body.substr(0, 5));
            // The path has no leading "/": one there only anchors, as it does anyway.
            if (pattern.front() == '/' && pattern.size() > 1)
                pattern.remove_prefix(1);
            term.rootedStar = pattern.starts_with(U"*/");
            s.needsPath_ = true;
        }
        // An index stays valid when patterns_ grows and when the finished selection is moved; a
        // pointer into the vector would not survive growth.
        term.pattern = uint32_t(s.patterns_.size());
        s.patterns_.emplace_back(pattern);
        s.nameTerms_.push_back(term);
    }
    // Directories take part only where a type term names them: "-type:l" means
    // files that are no links, not every folder as well.
    s.types_ = namesDirectories ? types : types & ~kDirectoryType;
    // Type terms leave no entry in either list, so typed is needed to tell type:f from a blank
    // expression.
    s.empty_ = s.nameTerms_.empty() && s.factTerms_.empty() && !typed;
    *this = std::move(s);
    return true;
}

std::pair<char32_t, char32_t> Selection::backwardsRange() const {
    for (const NamePattern& p : patterns_)
        if (p.backwardsRange().first != 0)
            return p.backwardsRange();
    return {0, 0};
}

// The root "/" is returned whole: the size test keeps its slash from being removed, and the last
// line keeps it from becoming an empty name. The result is a view into path.
std::string_view directoryName(std::string_view path) {
    if (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// With root "/src/", the path "/src/a/b/" gives "a/b" and "/src/" itself gives an empty view. The
// result points into path and lives no longer than its text.
std::string_view Selection::pathBelow(std::string_view path, std::string_view root) {
    if (path.starts_with(root))
        path.remove_prefix(root.size());
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool Selection::namesMatch(const Term& term, std::string_view text) const {
    const NamePattern& pattern = patterns_[term.pattern];
    if (!term.rootedStar)
        return pattern.matches(text);
    rooted_.resize(text.size() + 1);
    rooted_[0] = '/';
    std::copy(text.begin(), text.end(), rooted_.begin() + 1);
    return pattern.matches(rooted_);
}

bool Selection::holds(const Term& term, const SelectionItem& item) const {
    switch (term.key) {
    case Key::Name:
        return namesMatch(term, item.name);
    case Key::Path:
        return namesMatch(term, item.path);
    case Key::Size:
    case Key::Written:
    case Key::Created:
    case Key::Accessed:
        break;
    }
    // Returning false here makes a plain size or time term reject directories and files without
    // facts, while its negated form accepts them.
    if (item.directory || !item.entry)
        return false;
    const DirEntry& e = *item.entry;
    uint64_t value = e.Size;
    if (term.key != Key::Size) {
        value = term.key == Key::Written   ? e.LastWriteTime
                : term.key == Key::Created ? e.CreationTime
                                           : e.LastAccessTime;
        // An unknown time satisfies neither written< nor written>, and so passes the negated form
        // of both. Size is left out of this test, as it is not a file time.
        if (value & kFileTimeUnknown)
            return false;
    }
    switch (term.compare) {
    case Compare::Less:
        return value < term.value;
    case Compare::LessOrEqual:
        return value <= term.value;
    case Compare::Greater:
        return value > term.value;
    case Compare::GreaterOrEqual:
        return value >= term.value;
    }
    return false;
}

bool Selection::matchesNames(const SelectionItem& item) const {
    // A term fails the item when its result equals its negated flag: a plain term that does not
    // hold, or a negated one that does. With no terms, everything passes.
    for (const Term& term : nameTerms_)
        if (holds(term, item) == term.negated)
            return false;
    return true;
}

bool Selection::matchesFacts(const SelectionItem& item) const {
    // A directory is judged by its own bit and needs no entry. Under type:fd size>1k it passes
    // here but fails the size term below, so no directory is kept.
    if (!(types_ & (item.directory ? kDirectoryType : typeOf(item.entry))))
        return false;
    for (const Term& term : factTerms_)
        if (holds(term, item) == term.negated)
            return false;
    return true;
}

} // namespace pellex
