// SPDX-License-Identifier: MIT
// The settings file cut short, grown huge, or rewritten by other processes
// while it is read.
#include "platform/SettingsStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using pellex::SettingsStore;
using pellex::test::TempSettings;

namespace {

constexpr const char* kMain = "Software\\Trelm\\Pellex\\MainForm";
constexpr const char* kSaveAs = "Software\\Trelm\\Pellex\\MainForm\\SaveAs";
constexpr const char* kFormat = "Software\\Trelm\\Pellex\\FormatOpts";

// One value to store, together with its expected line. The isString flag decides whether text or
// number is the one that counts; the other is a filler.
struct Stored {
    const char* key;
    const char* name;
    bool isString;
    int32_t number;
    const char* text;
    const char* line; // the line as the store writes it
};

// Covers a negative number, which is stored in two's complement: -100 becomes 0xffffff9c. The
// strings contain quotes, backslashes and a line break, so a cut can also fall in the middle of an
// escape.
const Stored kStored[] = {
    {kMain, "Top", false, 124, "", "\"Top\"=dword:0000007c"},
    {kMain, "Left", false, -100, "", "\"Left\"=dword:ffffff9c"},
    {kSaveAs, "SaveDirectory", true, 0, "/home/ann/\"old\" lists\\",
     "\"SaveDirectory\"=\"/home/ann/\\\"old\\\" lists\\\\\""},
    {kSaveAs, "FilterIndex", false, 2, "", "\"FilterIndex\"=dword:00000002"},
    {kFormat, "IncSubDirs", false, 0, "", "\"IncSubDirs\"=dword:00000000"},
    {kFormat, "Note", true, 0, "two\nlines", "\"Note\"=\"two\\nlines\""},
};

TEST(SettingsStoreDamage, CutAtEveryByteReadsExactlyTheWholeLinesBeforeTheCut) {
    TempSettings settings;
    for (const Stored& s : kStored) {
        SettingsStore reg;
        ASSERT_TRUE(reg.openKey(s.key, true));
        if (s.isString)
            reg.writeString(s.name, s.text);
        else
            reg.writeInteger(s.name, s.number);
        ASSERT_TRUE(reg.closeKey());
    }
    const std::string text = settings.read();
    std::vector<size_t> lineEnd;
    for (const Stored& s : kStored) {
        // The line break is part of the search, so a longer line that merely starts the same way
        // does not match.
        size_t at = text.find(std::string(s.line) + "\n");
        ASSERT_NE(at, std::string::npos) << s.line << " in\n" << text;
        // The offset just past the line's last character, without its line break.
        lineEnd.push_back(at + std::string(s.line).size());
    }
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        settings.write(text.substr(0, cut));
        for (size_t i = 0; i < std::size(kStored); ++i) {
            const Stored& s = kStored[i];
            // The line for Top is 20 characters long. If it began at offset 100, its end would be
            // 120: a cut at 119 loses the last digit and must read as nothing, while a cut at 120
            // must give 124 though the line break is gone.
            const bool whole = cut >= lineEnd[i];
            SettingsStore reg;
            // The key may be absent only while the value's line is incomplete. Once the header is
            // there, opening succeeds and the read itself has to report the value as missing.
            if (!reg.openKey(s.key, false)) {
                EXPECT_FALSE(whole) << "cut " << cut << ": key of " << s.name << " not found";
                continue;
            }
            if (s.isString) {
                auto v = reg.readString(s.name);
                // Holds for incomplete lines as well, because a missing string reads as an empty
                // text.
                ASSERT_TRUE(v.has_value());
                EXPECT_EQ(*v, whole ? s.text : "") << "cut " << cut << ": " << s.name;
            } else {
                auto v = reg.readInteger(s.name);
                EXPECT_EQ(v, whole ? std::optional<int32_t>(s.number) : std::nullopt)
                    << "cut " << cut << ": " << s.name;
            }
        }
    }
}

TEST(SettingsStoreDamage, HugeFileIsReadWhole) {
    // 100,000 values (about 3 MB), each name also stored a second time in other
    // case: the later one wins, as it does for a small file.
    TempSettings settings;
    constexpr int kKeys = 100, kValues = 500;
    std::string text = "Windows Registry Editor Version 5.00\n";
    for (int k = 0; k < kKeys; ++k) {
        text += "\n[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\K" + std::to_string(k) + "]\n";
        for (int pass = 0; pass < 2; ++pass)
            for (int v = 0; v < kValues; ++v) {
                char line[64];
                // The second pass stores a number higher by one, which tells the two copies apart:
                // for key 50 and value 166 the first is 25166 and the second 25167.
                std::snprintf(line, sizeof line, "\"%s%d\"=dword:%08x\n", pass ? "VALUE" : "value",
                              v, unsigned(k * kValues + v + pass));
                text += line;
            }
    }
    settings.write(text);
    for (int k : {0, kKeys / 2, kKeys - 1}) {
        SettingsStore reg;
        // The file has K and this asks for k; the value names below use a third spelling, so
        // neither lookup may depend on case.
        ASSERT_TRUE(reg.openKey("Software\\Trelm\\Pellex\\k" + std::to_string(k), false));
        for (int v : {0, kValues / 3, kValues - 1})
            EXPECT_EQ(reg.readInteger("Value" + std::to_string(v)), k * kValues + v + 1);
    }
}

TEST(SettingsStoreDamage, ReaderNeverSeesAStoredValueGoMissing) {
    TempSettings settings;
    constexpr int kRounds = 60;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            for (int i = 0; i < kRounds; ++i) {
                SettingsStore reg;
                if (!reg.openKey(kMain, true))
                    ::_exit(1);
                // Names differ between children and rounds, so the count of values can only grow
                // if no save loses one.
                reg.writeInteger("w" + std::to_string(k) + "_" + std::to_string(i), i);
                if (!reg.closeKey())
                    ::_exit(1);
            }
            ::_exit(0);
        }
    }
    // Every read sees a whole file that holds at least what an earlier read held.
    size_t seen = 0;
    int reads = 0;
    for (int running = 2; running > 0;) {
        for (pid_t& kid : kids) {
            int status = 0;
            // WNOHANG returns at once while the child still runs, so the parent goes on reading
            // during the writes.
            if (kid > 0 && ::waitpid(kid, &status, WNOHANG) == kid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                // Marks the child as collected. Its pid must not be waited for again, or running
                // would never reach 0 correctly.
                kid = 0;
                --running;
            }
        }
        // Comes after the check on the children, so the round that collects the last one still
        // reads the finished file. That read brings seen to 2 * 60 = 120.
        auto keys = SettingsStore::parse(settings.read());
        // Both children write to the same key, so the first key holds the whole count. Before the
        // first save there may be no key yet, which counts as 0.
        size_t now = keys.empty() ? 0 : keys[0].values.size();
        ASSERT_GE(now, seen) << "read " << reads;
        seen = now;
        ++reads;
    }
    EXPECT_EQ(seen, size_t(2 * kRounds));
}

} // namespace
