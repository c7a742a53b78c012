// SPDX-License-Identifier: MIT
#include "platform/FileTime.h"

#include <ctime>

namespace pellex {

namespace {

// Converts Unix times to 100 ns ticks since 1601, shifts ticks from UTC to local time, and splits
// them into calendar fields. The top bit marks an unusable value: conversion from Unix time
// returns it when out of range, and the other two functions refuse it. For local fields, shift
// first, then split, since the split applies no zone.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;

// Days since 1970-01-01 to year/month/day (proleptic Gregorian), eras of 400
// years so the arithmetic holds for any day count.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Day 0 becomes 0000-03-01; with years starting in March, the leap day falls last and month
    // lengths follow one formula.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March: 0 gives 3, while 10 gives January, which belongs to the next civil
    // year.
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

} // namespace

uint64_t fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    // The spare second leaves room for the nanoseconds, so the sum below cannot reach the top bit.
    constexpr int64_t maxSeconds = INT64_MAX / kTicksPerSecond - kFileTimeUnixEpochSeconds - 1;
    if (seconds < -kFileTimeUnixEpochSeconds || seconds > maxSeconds)
        return kFileTimeUnknown;
    return uint64_t((seconds + kFileTimeUnixEpochSeconds) * kTicksPerSecond +
                    int64_t(nanoseconds / 100));
}

bool fileTimeToLocal(uint64_t fileTime, uint64_t& local) {
    if (fileTime & kFileTimeUnknown)
        return false;
    time_t t = time_t(int64_t(fileTime / kTicksPerSecond) - kFileTimeUnixEpochSeconds);
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return false;
    // A shift below 1601 or past the range leaves the top bit set, which the
    // calendar split then refuses.
    local = fileTime + uint64_t(int64_t(tm.tm_gmtoff) * kTicksPerSecond);
    return true;
}

bool fileTimeToSystemTime(uint64_t fileTime, SystemTime& st) {
    if (fileTime & kFileTimeUnknown)
        return false;
    const int64_t ticks = int64_t(fileTime);
    const int64_t days = ticks / kTicksPerDay; // since 1601-01-01, a Monday
    const int64_t inDay = ticks % kTicksPerDay;
    int64_t year;
    unsigned month, day;
    // The epochs lie 134774 days apart, so day 0 is passed as -134774 and yields 1601-01-01.
    civilFromDays(days - kFileTimeUnixEpochSeconds / 86400, year, month, day);
    st.Year = uint16_t(year);
    st.Month = uint16_t(month);
    st.Day = uint16_t(day);
    st.DayOfWeek = uint16_t((days + 1) % 7);
    st.Hour = uint16_t(inDay / (kTicksPerSecond * 3600));
    st.Minute = uint16_t(inDay / (kTicksPerSecond * 60) % 60);
    st.Second = uint16_t(inDay / kTicksPerSecond % 60);
    st.Milliseconds = uint16_t(inDay / 10000 % 1000);
    return true;
}

} // namespace pellex
