#include "TestSupport.h"
#include "platform/Registry.h"
#include "search/Dodirsearch.h"

#include <gtest/gtest.h>

using pellex::kFormatFlags;
using pellex::TrelmFormatOptions;
using pellex::test::TempSettings;

namespace {

std::string storedFlags(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]\n";
    for (const auto& [name, value] : values)
        text += "\"" + name + "\"=" + value + "\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> allStored(int firstValue) {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 15; ++i)
        v.emplace_back(kFormatFlags[i].ValueName,
                       i == 0 ? "dword:0000000" + std::to_string(firstValue)
                              : (i % 2 ? "dword:00000000" : "dword:00000001"));
    return v;
}

bool allTrue(const TrelmFormatOptions& o) {
    for (const auto& f : kFormatFlags)
        if (!(o.*f.Flag))
            return false;
    return true;
}

TEST(FormatOptions, FirstRunIsAllOnAndStoresFifteenOnesInOrder) {
    TempSettings settings;
    {
        TrelmFormatOptions o;
        EXPECT_TRUE(allTrue(o));
    }
    std::string expected = "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\FormatOpts]\n";
    for (const auto& f : kFormatFlags)
        expected += std::string("\"") + f.ValueName + "\"=dword:00000001\n";
    EXPECT_NE(settings.read().find(expected), std::string::npos) << settings.read();
    EXPECT_NE(settings.read().find("\"ShowArchvivedFiles\""), std::string::npos);
}

TEST(FormatOptions, StoredValuesAreTakenZeroFalseAnyOtherTrue) {
    TempSettings settings;
    settings.write(storedFlags(allStored(7)));
    TrelmFormatOptions o;
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(o.*kFormatFlags[i].Flag, i == 0 || i % 2 == 0) << kFormatFlags[i].ValueName;
}

TEST(FormatOptions, AnyUnreadableValueMakesAllFifteenTrue) {
    struct Case {
        const char* what;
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
        auto values = allStored(0);
        c.damage(values);
        settings.write(storedFlags(values));
        TrelmFormatOptions o;
        EXPECT_TRUE(allTrue(o)) << c.what;
    }
}

TEST(FormatOptions, ASecondInstanceReadsWhatTheFirstSaved) {
    TempSettings settings;
    {
        TrelmFormatOptions o;
        o.ShowDayName = false;
        o.ShowArchivedFiles = false;
        o.IncSubDirs = false;
    }
    TrelmFormatOptions o;
    EXPECT_FALSE(o.ShowDayName);
    EXPECT_FALSE(o.ShowArchivedFiles);
    EXPECT_FALSE(o.IncSubDirs);
    EXPECT_TRUE(o.ShowMonthName);
}

TEST(FormatOptions, FailedSaveIsReportedAndTheStoreStillReleased) {
    TempSettings settings;
    pellex::test::writeFile(settings.dir() / "Trelm", "not a folder");
    auto* o = new TrelmFormatOptions;
    o->Listings.AppendListing({"a", "", "", "", "", "", ""});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o->SaveFlags());
    delete o; // saves again and must still free the rows (checked by the sanitizer build)
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(settings.file()), std::string::npos) << err;
}

} // namespace
