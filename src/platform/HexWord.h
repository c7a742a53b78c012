// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pellex {

// One to eight hex digits, either case, as a 32-bit word; nothing else is taken.
inline std::optional<uint32_t> hexWord(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0)
            return std::nullopt;
        v = v << 4 | uint32_t(d);
    }
    return v;
}

} // namespace pellex
