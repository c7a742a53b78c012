// SPDX-License-Identifier: MIT
#include "search/FormatOptions.h"
#include "TestSupport.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

using pellex::kFormatFlags;
using namespace pellex;
using pellex::test::TempSettings;

namespace {

// Builds the text of a settings file: the section heading, then one line for each pair in the
// order given. The name gets quotes but the value goes in as it is, so a caller passes "dword:..."
// or brings its own quotes for a text value.
std::string storedFlags(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]\n";
    for (const auto& [name, value] : values)
        text += "\"" + name + "\"=" + value + "\n";
    return text;
}

// Gives the fifteen values a fixed pattern: the first is firstValue, odd places are 0 and the
// other even places are 1. firstValue must be a single digit, since it is added to seven zeros to
// make the eight digits of a dword.
std::vector<std::pair<std::string, std::string>> allStored(int firstValue) {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 15; ++i)
        v.emplace_back(kFormatFlags[i].valueName,
                       i == 0 ? "dword:0000000" + std::to_string(firstValue)
                              : (i % 2 ? "dword:00000000" : "dword:00000001"));
    return v;
}

// Reads each flag through the member pointer in kFormatFlags, so a flag added to that table is
// checked here without a change.
bool allTrue(const FormatOptions& o) {
    for (const auto& f : kFormatFlags)
        if (!(o.*f.flag))
            return false;
    return true;
}

// The expected lines are looked for as one piece of text, so a changed order, a missing flag or
// another line between them fails the test.
TEST(FormatOptions, FirstRunIsAllOnAndStoresFifteenOnesInOrder) {
    TempSettings settings;
    EXPECT_TRUE(allTrue(loadFormatOptions()));
    EXPECT_TRUE(saveFormatOptions(loadFormatOptions()));
    std::string expected = "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]\n";
    for (const auto& f : kFormatFlags)
        expected += std::string("\"") + f.valueName + "\"=dword:00000001\n";
    EXPECT_NE(settings.read().find(expected), std::string::npos) << settings.read();
    // This spelling is the name under which the value is stored. If it changed in the table,
    // settings saved earlier would count as unreadable and all flags would go back to true.
    EXPECT_NE(settings.read().find("\"ShowArchvivedFiles\""), std::string::npos);
}

TEST(FormatOptions, StoredValuesAreTakenZeroFalseAnyOtherTrue) {
    TempSettings settings;
    // With 7 in the first place, a nonzero value other than 1 is covered too.
    settings.write(storedFlags(allStored(7)));
    FormatOptions o = loadFormatOptions();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(o.*kFormatFlags[i].flag, i == 0 || i % 2 == 0) << kFormatFlags[i].valueName;
}

TEST(FormatOptions, AnyUnreadableValueMakesAllFifteenTrue) {
    struct Case {
        const char* what;
        // Changes the list in place, before it is turned into file text.
        std::function<void(std::vector<std::pair<std::string, std::string>>&)> damage;
    };
    const Case cases[] = {
        {"ShowDayName missing", [](auto& v) { v.erase(v.begin() + 13); }},
        {"a text value", [](auto& v) { v[5].second = "\"0\""; }},
        {"the field's own spelling", [](auto& v) { v[3].first = "ShowArchivedFiles"; }},
        {"a damaged line", [](auto& v) { v[14].second = "dword:0"; }},
    };
    for (const auto& c : cases) {
        TempSettings settings;
        // Many of these values are 0, so a loader that kept the readable ones would leave some
        // flags false; all true means that the whole set was dropped.
        auto values = allStored(0);
        c.damage(values);
        settings.write(storedFlags(values));
        EXPECT_TRUE(allTrue(loadFormatOptions())) << c.what;
    }
}

TEST(FormatOptions, ASecondInstanceReadsWhatTheFirstSaved) {
    TempSettings settings;
    FormatOptions first = loadFormatOptions();
    // One flag is left alone and checked below, so a save that wrote every flag as false would not
    // pass.
    first.showDayName = false;
    first.showArchivedFiles = false;
    first.includeSubDirs = false;
    ASSERT_TRUE(saveFormatOptions(first));
    FormatOptions o = loadFormatOptions();
    EXPECT_FALSE(o.showDayName);
    EXPECT_FALSE(o.showArchivedFiles);
    EXPECT_FALSE(o.includeSubDirs);
    EXPECT_TRUE(o.showMonthName);
}

TEST(FormatOptions, FailedSaveIsReported) {
    TempSettings settings;
    // A plain file takes the name that the settings path needs for a folder, so the folder cannot
    // be made and the save has to fail.
    pellex::test::writeFile(settings.dir() / "Trelm", "not a folder");
    // The error output is captured around the save alone; the message has to name the settings
    // file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveFormatOptions(FormatOptions{}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(settings.file()), std::string::npos) << err;
}

} // namespace
