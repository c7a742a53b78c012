// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cstdint>

namespace pellex {

// A count as tr() takes it to choose a plural form. The window never lists more
// rows than an int holds (the list model's limit), so only a count of something
// else could be cut, and then to a number with the same plural form everywhere.
inline int pluralCount(uint64_t n) {
    return n <= uint64_t(INT_MAX) ? int(n) : int(1000000000 + n % 1000000000);
}

} // namespace pellex
