// SPDX-License-Identifier: MIT
#pragma once

#include "search/NamePattern.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

struct DirEntry;

// Why an expression was refused.
enum class SelectionFault : uint8_t {
    UnclosedQuote, // a '"' without its closing one
    NoComparison,  // size, written, created or accessed without <, >, <= or >=
    MissingValue,  // a key and its operator with nothing after them
    BadSize,       // not a number of bytes
    BadTime,       // neither a date, a date and time, nor an age
    TooLarge,      // a size beyond what a file can hold
    BadType,       // a type letter other than f, d, l, p, s, c, b
};

// Where and why an expression was refused: column counts characters from 1;
// subject is the text at fault as written (UTF-8).
struct SelectionError {
    size_t column = 0;
    SelectionFault fault = SelectionFault::UnclosedQuote;
    std::string subject;
};
// "column N: reason", in English, for pellex-list.
std::string describe(const SelectionError& error);

// The name of a directory from its path: "b" of "/a/b/" and of "/a/b".
std::string_view directoryName(std::string_view path);

// One file or directory as a selection sees it.
struct SelectionItem {
    bool directory = false;
    std::string_view name;
    // Below the start of the walk, without a leading or trailing "/": "a/b/name";
    // empty for the start itself. Needed only when needsPath().
    std::string_view path;
    // A file's examined entry; null when its facts are not known. Needed only
    // when needsFacts().
    const DirEntry* entry = nullptr;
};

// Which files and directories a listing keeps: an expression of terms that
// must all hold, separated by spaces.
//
//   NAME           the name matches (NamePattern: a wildcard pattern, or text
//                  found anywhere), case ignored
//   -TERM          TERM does not hold (-*.tmp, -path:*/.git/*)
//   size>N         the size in bytes, also <, >=, <=; N may end in k, M, G or T
//                  (KiB, MiB, GiB, TiB; any case, an optional B or iB after them)
//   written<WHEN   the write time, also created, accessed, with <, >, <=, >=.
//                  WHEN is a date, YYYY-MM-DD (local midnight), a local time,
//                  YYYY-MM-DDTHH:MM[:SS], or an age, a number with d, h or m:
//                  a date compares times (< earlier), an age compares ages
//                  (written<30d: written less than 30 days ago)
//   type:LETTERS   the kind of file: f regular, d directory, l symbolic link,
//                  p fifo, s socket, c and b devices; several letters (type:fl,
//                  type:f,l) allow any of them
//   path:PATTERN   the path below the start ("src/cache/a.txt") matches, as a
//                  name pattern in which "*" and "?" match "/" too; a leading
//                  "/" anchors nothing more, and a leading "*/" also matches at
//                  the start itself, so path:*/cache/* is everything in a cache
//                  folder at any depth
//
// A term with spaces is written in double quotes ("my file", path:"My Docs/*"),
// two quotes inside them standing for one; a quoted word is always a name, never
// a key ("size>1" finds that text in names).
//
// Without a type term files of every kind are selected and directories are not;
// directories take part only when a type term names d (type:d, type:fd). Size and time terms
// hold for files only, and only for those whose fact is known; a negated term
// holds where the term does not. Not thread-safe: matches() reuses buffers.
class Selection {
public:
    // Selects every file and no directory; isEmpty().
    Selection() = default;

    // Reads expression (UTF-8). Ages count back from now (seconds since 1970);
    // dates are local time. On a fault, returns false, says where and why in
    // error and leaves the selection as it was.
    bool parse(std::string_view expression, SelectionError& error, int64_t now);
    bool parse(std::string_view expression, SelectionError& error);

    // No terms: the expression was blank, and everything is listed unfiltered.
    bool isEmpty() const { return empty_; }
    // Whether directories can be selected themselves (a type term allowing d).
    bool selectsDirectories() const { return (types_ & kDirectoryType) != 0; }
    // Whether any file can be selected (not so for type:d).
    bool selectsFiles() const { return (types_ & ~kDirectoryType) != 0; }
    // What matches() needs of an item beyond its name.
    bool needsPath() const { return needsPath_; }
    bool needsFacts() const { return needsFacts_; }
    // The statx fields (DirListing's kWant bits) the terms compare.
    unsigned wantedFields() const { return wanted_; }
    // A name or path pattern with a range written backwards, which can never
    // match as written: its first and last. {0, 0} when there is none.
    std::pair<char32_t, char32_t> backwardsRange() const;

    bool matches(const SelectionItem& item) const {
        return matchesNames(item) && matchesFacts(item);
    }
    // The two halves of matches(): the name and path terms, which need no
    // facts (a caller that reads facts at a cost asks this first), and the
    // type, size and time terms.
    bool matchesNames(const SelectionItem& item) const;
    bool matchesFacts(const SelectionItem& item) const;

    // The item of a file whose full path is path (its name at the end) and of a
    // directory whose full path is path (ending in "/" or not), for a walk that
    // started at root (ending in "/"). Paths not below root keep their whole.
    static std::string_view pathBelow(std::string_view path, std::string_view root);

private:
    enum class Key : uint8_t { Name, Path, Size, Written, Created, Accessed };
    enum class Compare : uint8_t { Less, LessOrEqual, Greater, GreaterOrEqual };
    struct Term {
        Key key = Key::Name;
        bool negated = false;
        Compare compare = Compare::Less;
        uint64_t value = 0;      // bytes, or a file time
        uint32_t pattern = 0;    // Name and Path: index into patterns_
        bool rootedStar = false; // Path: begins with "*/", which also matches at the start
    };
    static constexpr uint32_t kDirectoryType = 1u << 1;

    bool holds(const Term& term, const SelectionItem& item) const;
    bool namesMatch(const Term& term, std::string_view text) const;

    std::vector<Term> nameTerms_, factTerms_;
    std::vector<NamePattern> patterns_;
    uint32_t types_ = ~kDirectoryType; // the file types selected, one bit each
    bool empty_ = true;
    bool needsPath_ = false;
    bool needsFacts_ = false;
    unsigned wanted_ = 0;
    mutable std::string rooted_; // "/" + a path, for patterns rooted with "*/"
};

} // namespace pellex
