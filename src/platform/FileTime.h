// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace pellex {

// Calendar fields of a file time, as the listing's texts need them.
struct SystemTime {
    uint16_t Year = 0;      // e.g. 1999
    uint16_t Month = 0;     // 1 = January .. 12
    uint16_t DayOfWeek = 0; // 0 = Sunday .. 6
    uint16_t Day = 0;       // 1 .. 31
    uint16_t Hour = 0;      // 0 .. 23
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Milliseconds = 0;
};

// A file time counts 100 ns intervals since 1601-01-01 00:00 UTC. Values with the
// top bit set are not times: they stand for "not known".
inline constexpr uint64_t kFileTimeUnknown = uint64_t(1) << 63;
inline constexpr int64_t kFileTimeUnixEpochSeconds = 11644473600; // 1601 -> 1970

// Seconds and nanoseconds since 1970 as a file time; a time before 1601 or past
// the range comes out with the top bit set.
uint64_t fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);

// UTC to local time with the C library's zone rules for that instant (TZ
// honoured). Fails, leaving local unchanged, for a value with the top bit set.
bool fileTimeToLocal(uint64_t fileTime, uint64_t& local);

// Proleptic Gregorian split with no zone shift. Fails for a value with the top
// bit set.
bool fileTimeToSystemTime(uint64_t fileTime, SystemTime& st);

} // namespace pellex
