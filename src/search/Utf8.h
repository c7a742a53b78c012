// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellex {

// Length of the UTF-8 sequence at text[i] and its code point in cp; 0 where the
// bytes are not UTF-8 (cut short, overlong, a surrogate, past U+10FFFF).
inline size_t decodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    const auto b = uint8_t(text[i]);
    const size_t len = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > text.size())
        return 0;
    cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto c = uint8_t(text[i + k]);
        if ((c & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (c & 0x3f);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    return len;
}

inline bool isUtf8(std::string_view text) {
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// The code points of text as the window shows it: each byte that does not begin
// a whole UTF-8 sequence is one U+FFFD, and a byte order mark at the start is
// dropped, as Qt drops it.
inline void toCodePoints(std::string_view text, std::u32string& out) {
    out.clear();
    char32_t cp;
    for (size_t i = text.starts_with("\xef\xbb\xbf") ? 3 : 0; i < text.size();) {
        const size_t len = decodeUtf8(text, i, cp);
        out.push_back(len == 0 ? U'\ufffd' : cp);
        i += len == 0 ? 1 : len;
    }
}

} // namespace pellex
