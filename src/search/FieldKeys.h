// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace pellex {

// Sort keys read back from a listing's texts, which are all a store keeps: a
// larger key is a later time or a larger size. A text that holds no value
// ("File information not available", "Unknown", an empty field) sorts first.

// A time as appendFileTime writes it, with any of the format options: a key in
// the order of year, month, day, hour, minute, second. A time of day written as
// "unknown" counts as midnight.
uint64_t timeSortKey(std::string_view text);
// A size as appendSizeBytes or appendSizeKB writes it ("123456", "123KB").
uint64_t sizeSortKey(std::string_view text);

} // namespace pellex
