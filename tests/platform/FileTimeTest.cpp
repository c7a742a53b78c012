// SPDX-License-Identifier: MIT
#include "platform/FileTime.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

using pellex::SystemTime;

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneGuard {
public:
    // TZ belongs to the whole process, so tests that use this must not run in parallel threads.
    // tzset makes the C library take up the new value.
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        // Keeps an unset TZ apart from an empty one, because the two can mean different zones.
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Removes TZ if there was none before, then calls tzset again so that later tests do not go on
    // with this zone.
    ~ZoneGuard() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool had_;
    std::string old_;
};

struct SplitCase {
    uint64_t fileTime;
    // The third number is the day of the week, counted from Sunday as 0, and the day of the month
    // follows it. 1601-01-01 was a Monday, hence 1.
    SystemTime expected;
};

TEST(FileTime, SplitsIntoGregorianFieldsWithDayOfWeek) {
    // The count is in steps of 100 ns since 1601. Adding 9999999 stops one step short of the next
    // second, and the milliseconds are cut to 999, not rounded up.
    const SplitCase cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {126109167720000000, {2000, 8, 3, 16, 16, 26, 12, 0}},
        {125623872000000000, {1999, 2, 2, 2, 0, 0, 0, 0}},
        {125963423990000000 + 9999999, {2000, 2, 2, 29, 23, 59, 59, 999}},
        {94405824000000000 - 1, {1900, 2, 3, 28, 23, 59, 59, 999}}, // 1900 is no leap year
        {157520592000000000, {2100, 3, 1, 1, 12, 0, 0, 0}},
        {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const auto& c : cases) {
        SystemTime st;
        ASSERT_TRUE(pellex::fileTimeToSystemTime(c.fileTime, st)) << c.fileTime;
        const SystemTime& e = c.expected;
        EXPECT_EQ(st.Year, e.Year) << c.fileTime;
        EXPECT_EQ(st.Month, e.Month) << c.fileTime;
        EXPECT_EQ(st.DayOfWeek, e.DayOfWeek) << c.fileTime;
        EXPECT_EQ(st.Day, e.Day) << c.fileTime;
        EXPECT_EQ(st.Hour, e.Hour) << c.fileTime;
        EXPECT_EQ(st.Minute, e.Minute) << c.fileTime;
        EXPECT_EQ(st.Second, e.Second) << c.fileTime;
        EXPECT_EQ(st.Milliseconds, e.Milliseconds) << c.fileTime;
    }
    SystemTime st;
    EXPECT_FALSE(pellex::fileTimeToSystemTime(pellex::kFileTimeUnknown, st));
    EXPECT_FALSE(pellex::fileTimeToSystemTime(~uint64_t(0), st));
}

TEST(FileTime, FromUnixTimeCoversTheRangeAndMarksTheRest) {
    EXPECT_EQ(pellex::fileTimeFromUnix(0, 0), 116444736000000000u);
    // 123456789 ns are 1234567 whole steps of 100 ns; the remaining 89 ns are dropped.
    EXPECT_EQ(pellex::fileTimeFromUnix(966443172, 123456789), 126109167721234567u);
    // The earliest second that fits is the start of 1601, which maps to 0. One second less is
    // unknown, and so is a value whose product would overflow.
    EXPECT_EQ(pellex::fileTimeFromUnix(-11644473600, 0), 0u);
    EXPECT_EQ(pellex::fileTimeFromUnix(-11644473601, 0), pellex::kFileTimeUnknown);
    EXPECT_EQ(pellex::fileTimeFromUnix(INT64_MAX, 0), pellex::kFileTimeUnknown);
}

TEST(FileTime, LocalTimeUsesTheZoneRuleOfThatInstant) {
    // 3600 seconds of 10,000,000 steps each.
    const uint64_t hour = 36000000000;
    const uint64_t january = 126870624000000000; // 2003-01-15 00:00 UTC
    const uint64_t july = 127027008000000000;    // 2003-07-15 00:00 UTC
    uint64_t local = 0;
    {
        ZoneGuard zone("UTC");
        ASSERT_TRUE(pellex::fileTimeToLocal(july, local));
        EXPECT_EQ(local, july);
    }
    {
        // The rule is spelled out in the string, so the test needs no zone database. Daylight time
        // runs from the second Sunday in March to the first in November, which puts January at 5
        // hours and July at 4 behind UTC.
        ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
        ASSERT_TRUE(pellex::fileTimeToLocal(january, local));
        EXPECT_EQ(local, january - 5 * hour);
        ASSERT_TRUE(pellex::fileTimeToLocal(july, local));
        EXPECT_EQ(local, july - 4 * hour);
        // Shifted before 1601: the result is no time at all.
        ASSERT_TRUE(pellex::fileTimeToLocal(hour, local));
        SystemTime st;
        // One hour less five would be four hours before the count begins. The conversion still
        // reports success, and the refusal comes when the result is split.
        EXPECT_FALSE(pellex::fileTimeToSystemTime(local, st));
    }
    {
        // The sign in TZ is the reverse of the usual one: -5:30 lies east of UTC, so time is
        // added.
        ZoneGuard zone("<+0530>-5:30");
        ASSERT_TRUE(pellex::fileTimeToLocal(july, local));
        EXPECT_EQ(local, july + 11 * hour / 2);
    }
    // A recognisable value, to show that a refused conversion leaves the output alone.
    local = 42;
    EXPECT_FALSE(pellex::fileTimeToLocal(pellex::kFileTimeUnknown | 5, local));
    EXPECT_EQ(local, 42u);
}

} // namespace
