// SPDX-License-Identifier: MIT
#include "platform/FileTime.h"
#include "search/FieldFormat.h"
#include "search/Search.h"

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace pellex;

namespace {

using test::fileTime;

// The order of the fields matters, because the tables below fill them by position: {true, false,
// true} is the 24-hour clock without day names and with month names.
struct Options {
    bool military, dayName, monthName;
};

// Sets the three flags on the options inside a fresh Search, so the other options keep their
// defaults, and formats with those.
std::string format(Options o, uint64_t t) {
    Search opts;
    opts.options.militaryTime = o.military;
    opts.options.showDayName = o.dayName;
    opts.options.showMonthName = o.monthName;
    return formatFileTime(t, opts.options);
}

// The time comes first, then the day name if wanted, then the date. The month name also changes
// the order of the date: 8/16/2000 becomes 16 Aug 2000.
TEST(FieldFormat, TimeFormsFollowTheThreeFlags) {
    const uint64_t t = fileTime(2000, 8, 16, 16, 26, 12);
    const struct {
        Options o;
        const char* text;
    } cases[] = {
        {{false, false, false}, "4:26:12 PM 8/16/2000"},
        {{true, false, false}, "16:26:12 8/16/2000"},
        {{false, true, false}, "4:26:12 PM Wed 8/16/2000"},
        {{false, false, true}, "4:26:12 PM 16 Aug 2000"},
        {{true, true, true}, "16:26:12 Wed 16 Aug 2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.o, t), c.text);
}

// Hours are written without a leading zero, minutes and seconds with one. Hour 0 is 12 AM on the
// 12-hour clock and 0 on the other. Exactly midnight and exactly noon give "unknown" in both
// forms, while five seconds past midnight is an ordinary time.
TEST(FieldFormat, ClockTimesInBothForms) {
    const struct {
        int h, m, s;
        const char* twelve;
        const char* twentyFour;
    } cases[] = {
        {9, 5, 3, "9:05:03 AM 2/2/1999", "9:05:03 2/2/1999"},
        {0, 0, 5, "12:00:05 AM 2/2/1999", "0:00:05 2/2/1999"},
        {0, 30, 0, "12:30:00 AM 2/2/1999", "0:30:00 2/2/1999"},
        {12, 30, 0, "12:30:00 PM 2/2/1999", "12:30:00 2/2/1999"},
        {13, 0, 0, "1:00:00 PM 2/2/1999", "13:00:00 2/2/1999"},
        {23, 59, 59, "11:59:59 PM 2/2/1999", "23:59:59 2/2/1999"},
        {0, 0, 0, "unknown 2/2/1999", "unknown 2/2/1999"},
        {12, 0, 0, "unknown 2/2/1999", "unknown 2/2/1999"},
        {11, 10, 10, "11:10:10 AM 2/2/1999", "11:10:10 2/2/1999"},
    };
    for (const auto& c : cases) {
        uint64_t t = fileTime(1999, 2, 2, c.h, c.m, c.s);
        EXPECT_EQ(format({false, false, false}, t), c.twelve);
        EXPECT_EQ(format({true, false, false}, t), c.twentyFour);
    }
}

// Covers the first year of the count, a year of five digits and weekdays in different centuries. A
// time of 1 has no whole second, so the fraction is dropped and it reads as midnight, hence
// "unknown". The unknown marker and the value with all bits set give the fixed text whatever the
// flags are.
TEST(FieldFormat, EveryYearIsWritten) {
    const struct {
        uint64_t t;
        Options o;
        const char* text;
    } cases[] = {
        {fileTime(2006, 1, 1, 10, 0, 0), {false, false, false}, "10:00:00 AM 1/1/2006"},
        {fileTime(2006, 1, 1, 10, 0, 0), {false, true, false}, "10:00:00 AM Sun 1/1/2006"},
        {fileTime(1990, 1, 1, 10, 0, 0), {false, true, false}, "10:00:00 AM Mon 1/1/1990"},
        {fileTime(1995, 12, 31, 23, 0, 1), {true, false, true}, "23:00:01 31 Dec 1995"},
        {fileTime(1601, 1, 1, 0, 0, 1), {false, true, true}, "12:00:01 AM Mon 1 Jan 1601"},
        {1, {false, false, false}, "unknown 1/1/1601"}, // 100 ns past midnight
        {fileTime(30000, 6, 5, 7, 8, 9), {true, false, false}, "7:08:09 6/5/30000"},
        {pellex::kFileTimeUnknown, {false, true, true}, "File information not available"},
        {~uint64_t(0), {true, false, false}, "File information not available"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.o, c.t), c.text);
}

// Numbers out of range still give a name: a day above 6 is written as Sat, and months 0 and 13 as
// Dec. The spaces belong to the names, one after a day and one on each side of a month.
TEST(FieldFormat, DayAndMonthNames) {
    const char* days[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat ", "Sat ", "Sat "};
    const uint16_t dayValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 65535};
    for (size_t i = 0; i < std::size(days); ++i) {
        // Starting from a text that is not empty shows that the name is added at the end and
        // nothing already there is lost.
        std::string text = "x";
        appendDayName(dayValues[i], text);
        EXPECT_EQ(text, std::string("x") + days[i]) << dayValues[i];
    }
    const char* months[] = {" Dec ", " Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                            " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec ", " Dec "};
    for (uint16_t m = 0; m < std::size(months); ++m) {
        std::string text = "1";
        appendMonthName(m, text);
        EXPECT_EQ(text, std::string("1") + months[m]) << m;
    }
}

// The words are joined by slashes in byte order, which is why "NORMAL" stands before "No
// attributes set". "File" is written unless bit 0x10 makes it "Directory". For example, 0x21 is
// 0x20 and 0x01, giving "Archived/File/Read only". Bits 0x40, 0x200 and 0x400 add no word.
TEST(FieldFormat, AttributeWords) {
    const struct {
        uint32_t word;
        const char* text;
    } cases[] = {
        {0x0, "File"},
        {0x20, "Archived/File"},
        {0x21, "Archived/File/Read only"},
        {0x27, "Archived/File/Hidden/Read only/System"},
        {0x80, "File/NORMAL"},
        {0x920, "Archived/Compressed/File/Temporary"},
        {0x1000, "File/No attributes set"},
        {0x10, "Directory"},
        {0xFFFFFFFF, "Archived/Compressed/Directory/Hidden/NORMAL/No attributes set/Read "
                     "only/System/Temporary"},
        {0x40 | 0x200 | 0x400, "File"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatAttributes(c.word), c.text) << std::hex << c.word;
}

// The setuid, setgid and sticky bits share the place of the execute bit of owner, group and
// others. A small letter means that execute is set too, a capital that it is not: 04755 gives
// "rws" for the owner, 04644 gives "rwS".
TEST(FieldFormat, ModesAsLsShowsThem) {
    const struct {
        uint32_t mode;
        const char* text;
    } cases[] = {
        {S_IFREG | 0644, "-rw-r--r--"},  {S_IFDIR | 0755, "drwxr-xr-x"},
        {S_IFLNK | 0777, "lrwxrwxrwx"},  {S_IFIFO | 0600, "prw-------"},
        {S_IFSOCK | 0755, "srwxr-xr-x"}, {S_IFCHR | 0666, "crw-rw-rw-"},
        {S_IFBLK | 0660, "brw-rw----"},  {S_IFDIR | 01777, "drwxrwxrwt"},
        {S_IFDIR | 01770, "drwxrwx--T"}, {S_IFREG | 04755, "-rwsr-xr-x"},
        {S_IFREG | 04644, "-rwSr--r--"}, {S_IFREG | 02755, "-rwxr-sr-x"},
        {S_IFREG | 02644, "-rw-r-Sr--"}, {S_IFREG | 07777, "-rwsrwsrwt"},
        {S_IFREG | 07000, "---S--S--T"}, {S_IFREG | 0, "----------"},
        {0170000 | 0644, "?rw-r--r--"}, // a type no file has
    };
    for (const auto& c : cases) {
        std::string text = "x";
        appendModeString(c.mode, text);
        EXPECT_EQ(text, std::string("x") + c.text) << std::oct << c.mode;
    }
}

// Sizes round to the nearest thousand with halves going up: 1499 is 1KB, 1500 is 2KB. A size above
// zero never shows less than 1KB, and zero is "Unknown" in both forms. The largest value guards
// the rounding, since adding 500 to it in 64 bits would wrap round to a small number.
TEST(FieldFormat, SizesInThousandsAndBytes) {
    const struct {
        uint64_t size;
        const char* kb;
        const char* bytes;
    } cases[] = {
        {0, "Unknown", "Unknown"},
        {1, "1KB", "1"},
        {999, "1KB", "999"},
        {1000, "1KB", "1000"},
        {1499, "1KB", "1499"},
        {1500, "2KB", "1500"},
        {9500, "10KB", "9500"},
        {123456, "123KB", "123456"},
        {987654, "988KB", "987654"},
        {2147483648, "2147484KB", "2147483648"},
        {5000000000, "5000000KB", "5000000000"},
        {UINT64_MAX, "18446744073709552KB", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSizeKB(c.size), c.kb) << c.size;
        EXPECT_EQ(pellex::formatSizeBytes(c.size), c.bytes) << c.size;
    }
}

TEST(FieldFormat, IsoTimesCarryTheLocalOffsetAndEveryNanosecond) {
    struct Case {
        const char* zone;
        time_t seconds;
        long nanoseconds;
        const char* text;
    };
    // The sign in a TZ string is the reverse of the one in the text: "XYZ-5:30" lies ahead of UTC,
    // so 16:26:12 becomes 21:56:12+05:30. In the last case the seconds are negative, one second
    // before a midnight, yet the nanoseconds still count forward from that second.
    const Case cases[] = {
        {"UTC", 0, 0, "1970-01-01T00:00:00.000000000+00:00"},
        {"UTC", 966443172, 5, "2000-08-16T16:26:12.000000005+00:00"},
        {"XYZ-5:30", 966443172, 123456789, "2000-08-16T21:56:12.123456789+05:30"},
        {"EST5", 966443172, 999999999, "2000-08-16T11:26:12.999999999-05:00"},
        {"UTC", -86400 * 400 - 1, 1, "1968-11-26T23:59:59.000000001+00:00"},
    };
    // The value is copied because the setenv calls below may make the pointer from getenv invalid.
    // The pointer itself is used later only to tell whether TZ was set at all.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        std::string text = "x";
        EXPECT_TRUE(appendIsoTime({c.seconds, c.nanoseconds}, text));
        EXPECT_EQ(text, std::string("x") + c.text) << c.zone << " " << c.seconds;
    }
    // TZ belongs to the whole process, so later tests would run in the last zone without this. A
    // variable that was not set is removed, because an empty TZ is not the same as none. tzset
    // makes the C library read the change.
    old ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
}

// The instant an ISO text names, read the way any RFC 3339 reader reads it.
bool isoInstant(const std::string& text, time_t& seconds, long& nanoseconds) {
    struct tm tm {};
    char sign = 0;
    int offsetHours = 0, offsetMinutes = 0, used = 0;
    // Ten fields must be read; %n is not counted among them. It stores how many characters were
    // used, and comparing that with the length refuses any text after the offset.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%9ld%c%2d:%2d%n", &tm.tm_year,
                    &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &nanoseconds,
                    &sign, &offsetHours, &offsetMinutes, &used) != 10 ||
        size_t(used) != text.size() || (sign != '+' && sign != '-'))
        return false;
    // struct tm counts years from 1900 and months from 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The text holds local time, so the offset is taken away to reach UTC: 16:45:12+00:19 is 1140
    // seconds less, 16:26:12.
    const long offset = (offsetHours * 3600L + offsetMinutes * 60L) * (sign == '-' ? -1 : 1);
    seconds = ::timegm(&tm) - offset;
    return true;
}

// The text has room for hours and minutes of offset only. The seconds of the offset are dropped
// towards zero and the clock time moves by the same amount, so the text still names the same
// instant. A zone 28 seconds behind UTC therefore shows UTC itself, with +00:00 and not -00:00,
// which RFC 3339 keeps for an unknown local offset.
TEST(FieldFormat, IsoOffsetsWithSecondsAreCutToMinutesAtTheSameInstant) {
    struct Case {
        const char* zone;
        time_t seconds;
        long nanoseconds;
        const char* text;
    };
    // The two city zones need the system's time zone database; the XYZ ones carry their offset in
    // the string.
    const Case cases[] = {
        // Local mean time -03:06:28: 23:59:40 on the 13th is 00:00:08 on the 14th at -03:06.
        {"America/Sao_Paulo", -2147460832, 250, "1901-12-14T00:00:08.000000250-03:06"},
        {"America/Sao_Paulo", -2147418000, 999999999, "1901-12-14T11:54:00.999999999-03:06"},
        {"Africa/Monrovia", 0, 0, "1969-12-31T23:16:00.000000000-00:44"}, // -00:44:30
        {"XYZ-0:19:32", 966443172, 500000000, "2000-08-16T16:45:12.500000000+00:19"},
        {"XYZ+0:00:28", 966443172, 1, "2000-08-16T16:26:12.000000001+00:00"},
    };
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        std::string text;
        EXPECT_TRUE(appendIsoTime({c.seconds, c.nanoseconds}, text));
        EXPECT_EQ(text, c.text) << c.zone << " " << c.seconds;
        time_t seconds = 0;
        // Starts at a value that no case expects, so a reader that failed to fill it would be
        // noticed.
        long nanoseconds = -1;
        // Reading the text back checks the instant apart from the expected text, so a mistake in
        // the table itself would also show.
        ASSERT_TRUE(isoInstant(text, seconds, nanoseconds)) << text;
        EXPECT_EQ(seconds, c.seconds) << text;
        EXPECT_EQ(nanoseconds, c.nanoseconds) << text;
    }
    old ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
}

} // namespace
