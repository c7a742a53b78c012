// SPDX-License-Identifier: MIT
#pragma once

namespace pellex {

// Unicode's simple case mappings of one code point, exactly as the window's Qt
// gives them (QChar::toCaseFolded, toLower, toUpper), from tables written from
// Qt itself (CaseTables.inc), so pellex-list needs no Qt to ignore case as the
// window does. A code point without a mapping maps to itself.
char32_t foldCase(char32_t c);
char32_t lowerCase(char32_t c);
char32_t upperCase(char32_t c);

} // namespace pellex
