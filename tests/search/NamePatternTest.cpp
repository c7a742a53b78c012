// SPDX-License-Identifier: MIT
#include "search/NamePattern.h"
#include "search/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pellex {
namespace {

NamePattern pattern(const char* text) {
    std::u32string codePoints;
    toCodePoints(text, codePoints);
    return NamePattern(codePoints);
}

TEST(NamePattern, PlainTextAnywhereWildcardsWholeNameCaseIgnored) {
    struct Case {
        const char* filter;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"", "anything", true},
        {"port", "report.pdf", true},
        {"PORT", "Report.PDF", true},
        {"repo rt", "report", false},
        {"*.pdf", "report.pdf", true},
        {"*.pdf", "report.PDF", true},
        {"*.pdf", "report.pdf.bak", false}, // a wildcard matches the whole name
        {"*.txt", "a.txt", true},
        {"*.txt", ".txt", true},
        {"?.txt", "ab.txt", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*", "", true},
        {"[ab]*", "beta", true},
        {"[ab]*", "gamma", false},
        {"[!ab]*", "gamma", true},
        {"[!ab]*", "Alpha", false},
        {"[a-c]x", "Bx", true},
        {"[a-c]*", "Bété", true}, // the same pattern on a name beyond ASCII
        {"[!a-c]*", "Bété", false},
        {"*[0-9]", "file7", true},
        {"*[0-9]", "file", false},
        {"été", "Résumé de l'ÉTÉ.odt", true}, // case folded beyond ASCII too
        {"*.odt", "Résumé.odt", true},
        {"?sumé.odt", "Résumé.odt", false},
        {"??sumé.odt", "Résumé.odt", true}, // "?" is one character, not one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " on " + c.name);
        EXPECT_EQ(pattern(c.filter).matches(c.name), c.matches);
    }
}

// The corners of the pattern language, and names beyond ASCII or not UTF-8 at
// all: the same answers whether a name takes the byte path or the decoded one.
TEST(NamePattern, SetsBackslashesUnclosedSetsAndNamesBeyondAscii) {
    struct Case {
        const char* filter;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        // "]" first in a set is a member; "!" and "^" negate.
        {"[]x]*", "]a", true},
        {"[]x]*", "Xa", true},
        {"[]x]*", "a]", false},
        {"[!]x]", "]", false},
        {"[!]x]", "y", true},
        {"[^ab]*", "gamma", true},
        {"[^ab]*", "Alpha", false},
        {"[^]x]", "]", false},
        {"[^]x]", "^", true},
        {"[!^]x", "^x", false}, // one negation: the "^" after "!" is a member
        {"[!^]x", "ax", true},
        // A "-" first, last or right after a range is itself.
        {"[a-c-e]", "-", true},
        {"[a-c-e]", "d", false},
        {"[a-c-e]", "E", true},
        {"[a-]", "-", true},
        {"[-a]", "-", true},
        {"[A-C]x", "bX", true},
        {"[]-a]", "_", true}, // from "]" to "a"
        // A backslash is an ordinary character, in a set too: it escapes nothing.
        {"\\*", "\\abc", true},
        {"\\*", "*", false},
        {"*\\", "a\\", true},
        {"a\\b", "xa\\bx", true}, // plain text
        {"[\\]", "\\", true},
        {"[\\-a]", "_", true}, // from "\" to "a"
        {"[\\-a]", "b", false},
        // An unclosed "[" is an ordinary character.
        {"[ab", "[ab", true},
        {"[ab", "[AB", true},
        {"[ab", "a", false},
        {"*[", "x[", true},
        {"[", "[", true},
        {"[]", "[]", true},
        {"[!]", "[!]", true},
        {"[a-b", "[a-b", true},
        {"[a]*[b", "ax[B", true},
        // A range written backwards holds nothing.
        {"[z-a]*", "abc", false},
        {"[!z-a]", "q", true},
        // Beyond ASCII: Unicode case folding, ranges by code point, "?" one code point.
        {"É*", "école", true},
        {"*É", "CAFé", true},
        {"[é]", "É", true},
        {"[à-ë]", "É", true},
        {"[À-Ë]x", "éX", true},
        {"[!à-ë]", "É", false},
        {"ẞ", "ß", true},             // capital sharp s folds to ß ...
        {"straße", "STRASSE", false}, // ... but ß is not "ss"
        {"k", "\u212A", true},        // the Kelvin sign folds to k,
        {"\u212A*", "kilo", true},    // the same on the byte path
        {"ſ", "S", true},             // long s folds to s
        {"?.txt", "😀.txt", true},
        {"[😀-😂]", "😁", true},
        {"*[0-9]", "été7", true},
        // Not UTF-8: each bad byte one replacement character, as on screen.
        {"a?b",
         "a\xff"
         "b",
         true},
        {"a??b",
         "a\xff\xfe"
         "b",
         true},
        {"a?b",
         "a\xff\xfe"
         "b",
         false},
        {"*.txt", "bad\xff.txt", true},
        {"\xef\xbf\xbd", "x\xffy", true},
        {"bad", "BAD\xc3", true},
        {"*é",
         "\xff"
         "É",
         true},
        {"[!a]*", "\xff", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " on " + c.name);
        EXPECT_EQ(pattern(c.filter).matches(c.name), c.matches);
    }
}

TEST(NamePattern, OnlyABackwardsRangeIsAProblem) {
    for (const char* filter : {"[a-z]*", "[ab", "[]", "a\\", "[!]x]", "[^", "*?*", "[a-é]"})
        EXPECT_EQ(pattern(filter).backwardsRange(), (std::pair<char32_t, char32_t>{0, 0}))
            << filter;
    EXPECT_EQ(pattern("x[0-9z-a][y-b]").backwardsRange(),
              (std::pair<char32_t, char32_t>{U'z', U'a'}));
}

} // namespace
} // namespace pellex
