// SPDX-License-Identifier: MIT
#pragma once

namespace pellex {

// Unicode's simple case mappings of one code point, exactly as the window's Qt
// gives them (QChar::toCaseFolded, toLower, toUpper), from tables written from
// Qt itself (CaseTables.inc), so pellex-list needs no Qt to ignore case as the
// window does. A code point without a mapping maps to itself. ASCII is mapped
// here, in line: names are mostly ASCII, and a matcher folds every character.
char32_t foldBeyondAscii(char32_t c);
char32_t lowerBeyondAscii(char32_t c);
char32_t upperBeyondAscii(char32_t c);

inline char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return foldBeyondAscii(c);
}

inline char32_t lowerCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return lowerBeyondAscii(c);
}

inline char32_t upperCase(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    return upperBeyondAscii(c);
}

} // namespace pellex
