// SPDX-License-Identifier: MIT
#pragma once

// PELLEX_ASSERT(cond): an invariant, checked where PELLEX_CHECKS is defined
// (debug and sanitizer builds). A failure prints where and what to stderr and
// aborts. Elsewhere cond is not evaluated and costs nothing; it still has to
// compile, so a check cannot rot unnoticed.
#ifdef PELLEX_CHECKS
#include <cstdio>
#include <cstdlib>

namespace pellex::detail {
[[noreturn]] inline void assertFailed(const char* file, int line, const char* cond) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, cond);
    std::abort();
}
} // namespace pellex::detail

#define PELLEX_ASSERT(cond)                                                                        \
    ((cond) ? static_cast<void>(0) : ::pellex::detail::assertFailed(__FILE__, __LINE__, #cond))
#else
#define PELLEX_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif
