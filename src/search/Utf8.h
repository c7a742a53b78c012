// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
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

} // namespace pellex
