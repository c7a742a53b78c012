// SPDX-License-Identifier: MIT
#include "search/FieldKeys.h"

#include "search/FieldFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pellex;

namespace {

using test::fileTime;

// Times in order, across the edges of the 12-hour clock, days, months and years;
// in every text form the format options give, the keys keep that order.
TEST(FieldKeys, TimeKeysFollowTheTimesInEveryFormat) {
    // Each time must be later than the one before it, because the loop compares neighbours only.
    // Exactly noon is left out on purpose: it is written "unknown" just as midnight is, so its
    // text cannot carry a key that falls after the morning's.
    const std::vector<uint64_t> times = {
        fileTime(1999, 12, 31, 23, 59, 59), fileTime(2000, 1, 1, 0, 0, 0), // midnight: "unknown"
        fileTime(2000, 1, 1, 0, 0, 1),      fileTime(2000, 1, 1, 0, 59, 59),
        fileTime(2000, 1, 1, 1, 0, 0),      fileTime(2000, 1, 1, 11, 59, 59),
        fileTime(2000, 1, 1, 12, 0, 1),     fileTime(2000, 1, 1, 12, 59, 59),
        fileTime(2000, 1, 1, 13, 0, 0),     fileTime(2000, 1, 1, 23, 59, 59),
        fileTime(2000, 1, 2, 9, 0, 0),      fileTime(2000, 1, 10, 8, 0, 0),
        fileTime(2000, 2, 1, 8, 0, 0),      fileTime(2000, 10, 1, 8, 0, 0),
        fileTime(2000, 11, 30, 8, 0, 0),    fileTime(2000, 12, 1, 8, 0, 0),
        fileTime(2010, 6, 15, 18, 30, 0),
    };
    // The three low bits of flags stand for one option each, so 0 to 7 covers all combinations; 5,
    // for example, is the 24-hour clock with month names and no day name.
    for (int flags = 0; flags < 8; ++flags) {
        FormatOptions options;
        options.militaryTime = flags & 1;
        options.showDayName = flags & 2;
        options.showMonthName = flags & 4;
        // The text for a missing time has key 0, and the first real time must already beat it, so
        // missing times sort before all the listed ones.
        uint64_t previous = timeSortKey("File information not available");
        EXPECT_EQ(previous, 0u);
        std::string previousText = "File information not available";
        for (uint64_t t : times) {
            const std::string text = formatFileTime(t, options);
            const uint64_t key = timeSortKey(text);
            // Strictly greater: two different times that share a key fail here as well.
            EXPECT_GT(key, previous) << previousText << " / " << text;
            previous = key;
            previousText = text;
        }
    }
    EXPECT_EQ(timeSortKey(""), 0u);
}

TEST(FieldKeys, SizeKeysAreNumbersNotTexts) {
    const char* ordered[] = {"Unknown", "1", "999", "1000", "123456", "18446744073709551615"};
    // Compared as text, "1000" would come before "999". The last entry is the largest 64-bit
    // value, so the key has to keep the full range.
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(sizeSortKey(ordered[i - 1]), sizeSortKey(ordered[i])) << ordered[i];
    EXPECT_LT(sizeSortKey(formatSizeKB(2000)), sizeSortKey(formatSizeKB(10000))); // "2KB", "10KB"
    // 1500 is shown as "2KB", and its key equals that of "2000": the KB form is scaled by a
    // thousand, so both size forms can be compared with each other.
    EXPECT_EQ(sizeSortKey(formatSizeKB(1500)), sizeSortKey("2000"));
    EXPECT_EQ(sizeSortKey(""), 0u);
}

} // namespace
