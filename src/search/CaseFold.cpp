// SPDX-License-Identifier: MIT
#include "search/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace pellex {

namespace {

// Code points first, first + stride, ... last, each of which maps to itself + delta.
struct CaseRun {
    char32_t first, last;
    uint32_t stride;
    int32_t delta;
};

#include "search/CaseTables.inc"

template <size_t N> char32_t mapped(const CaseRun (&runs)[N], char32_t c) {
    // The last run that starts at or before c; no two runs share a code point.
    const CaseRun* r =
        std::upper_bound(std::begin(runs), std::end(runs), c,
                         [](char32_t v, const CaseRun& run) { return v < run.first; });
    if (r == std::begin(runs))
        return c;
    --r;
    if (c > r->last || (c - r->first) % r->stride != 0)
        return c;
    return char32_t(int32_t(c) + r->delta);
}

} // namespace

char32_t foldBeyondAscii(char32_t c) {
    return mapped(kFoldRuns, c);
}

char32_t lowerBeyondAscii(char32_t c) {
    return mapped(kLowerRuns, c);
}

char32_t upperBeyondAscii(char32_t c) {
    return mapped(kUpperRuns, c);
}

} // namespace pellex
