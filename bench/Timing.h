// SPDX-License-Identifier: MIT
#pragma once
// Clocks shared by the benchmarks.
#include <chrono>
#include <ctime>

namespace pellex::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU time of the whole process so far: on a busy machine the steadier figure.
inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace pellex::bench
