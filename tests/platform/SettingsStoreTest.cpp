// SPDX-License-Identifier: MIT
#include "platform/SettingsStore.h"
#include "TestSupport.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pellex::SettingsStore;
using pellex::test::TempSettings;

namespace {

const std::string kKey = "Software\\Trelm\\Pellex\\MainForm";

TEST(SettingsStore, StoresIntegersAndOddTextsExactly) {
    TempSettings settings;
    // The text holds both kinds of line break. Stored unescaped, they would split the value over
    // several lines of the file.
    const std::string odd = "a \"quoted\" C:\\path\nwith\r\tcontrol, and \xff\xfe bytes";
    {
        // The scope ends this instance before the next one opens, so what is read below comes from
        // the file.
        SettingsStore reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeInteger("Top", 124);
        reg.writeInteger("Negative", -5);
        reg.writeString("Folder", odd);
        ASSERT_TRUE(reg.closeKey());
    }
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readInteger("Top"), 124);
    EXPECT_EQ(reg.readInteger("top"), 124); // names ignore case, as on the original store
    EXPECT_EQ(reg.readInteger("Negative"), -5);
    EXPECT_EQ(reg.readString("Folder"), odd);
    // Checks the stored form as well as the round trip: 124 is written as 0x7c in eight lower-case
    // digits, directly below its key.
    EXPECT_NE(settings.read().find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                                   "\"Top\"=dword:0000007c\n"),
              std::string::npos);
}

TEST(SettingsStore, TypedReadsFailAsTheCallersExpect) {
    TempSettings settings;
    settings.write("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                   "\"Width\"=\"795\"\n"
                   "\"Height\"=dword:000001e0\n");
    SettingsStore reg;
    // Without the create flag, a key that the file lacks is a failed open.
    EXPECT_FALSE(reg.openKey("Software\\Trelm\\Pellex\\Other", false));
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_FALSE(reg.readInteger("Width"));   // a string is not an integer
    EXPECT_FALSE(reg.readInteger("Missing")); // nor is nothing
    EXPECT_EQ(reg.readString("Missing"), ""); // a missing string reads empty
    EXPECT_FALSE(reg.readString("Height"));   // an integer is not a string
    // Height is 0x1e0, or 480; a boolean read takes it as true.
    EXPECT_EQ(reg.readBool("Height"), true);
}

TEST(SettingsStore, OpeningWithCreateMakesTheKeyEvenWithoutValues) {
    TempSettings settings;
    {
        // No closeKey here: a key opened with create has to be stored by the time the instance is
        // gone.
        SettingsStore reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
    }
    SettingsStore reg;
    EXPECT_TRUE(reg.openKey(kKey, false));
}

TEST(SettingsStore, DamagedFileReadsAsMissingValues) {
    TempSettings settings;
    // Good and bad lines alternate, so a bad one must not end the reading: Left follows four of
    // them, counting the line without an equals sign, and is still found. Its own line break is
    // missing too.
    const std::string text = "Windows Registry Editor Version 5.00\n\n"
                             "\"Orphan\"=dword:00000001\n"
                             "[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                             "garbage line\n"
                             "\"Top\"=dword:0000007c\r\n"
                             "\"Bad\"=dword:zz\n"
                             "\"Short\"=dword:0000\n"
                             "\"Open\"=\"no closing quote\n"
                             "\"Left\"=dword:0000009a";
    settings.write(text);
    {
        SettingsStore reg;
        ASSERT_TRUE(reg.openKey(kKey, false));
        EXPECT_EQ(reg.readInteger("Top"), 124);
        EXPECT_EQ(reg.readInteger("Left"), 154);
        for (const char* name : {"Orphan", "Bad", "Short", "Open"})
            EXPECT_FALSE(reg.readInteger(name)) << name;
    }
    // Cut at every byte: never a crash, and a value is read whole or not at all.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        // The cut runs up to and including the full size, so the first file is empty and the last
        // one complete.
        settings.write(text.substr(0, cut));
        SettingsStore reg;
        if (!reg.openKey(kKey, false))
            continue;
        auto top = reg.readInteger("Top");
        // Two outcomes are allowed, no value or 124. A part of the digits read as a smaller number
        // would fail.
        EXPECT_TRUE(!top || *top == 124) << cut;
        auto left = reg.readInteger("Left");
        EXPECT_TRUE(!left || *left == 154) << cut;
    }
}

TEST(SettingsStore, InstancesMergeInsteadOfOverwriting) {
    TempSettings settings;
    SettingsStore a, b;
    // The order of opens and closes is the point of this test: b takes its view of the file while
    // Top is not in it yet.
    ASSERT_TRUE(a.openKey(kKey, true));
    ASSERT_TRUE(b.openKey("Software\\Trelm\\Pellex\\FormatOpts", true));
    a.writeInteger("Top", 1);
    b.writeInteger("IncSubDirs", 0);
    ASSERT_TRUE(a.closeKey());
    ASSERT_TRUE(b.closeKey()); // b read the file before a stored; a's key must survive
    SettingsStore c;
    ASSERT_TRUE(c.openKey(kKey, false));
    EXPECT_EQ(c.readInteger("Top"), 1);
    ASSERT_TRUE(c.openKey("Software\\Trelm\\Pellex\\FormatOpts", false));
    EXPECT_EQ(c.readInteger("IncSubDirs"), 0);
}

TEST(SettingsStore, RemovedValuesLeaveTheFileAndWhatOthersStoredStays) {
    TempSettings settings;
    settings.write("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                   "\"Top\"=dword:00000001\n\"PathWidth\"=dword:00000096\n"
                   "\"CreatedWidth\"=dword:00000064\n\"AccessWidth\"=dword:00000064\n");
    SettingsStore a, b;
    ASSERT_TRUE(a.openKey(kKey, false));
    // Both instances open with create off. That asks for an existing key but does not forbid
    // writing, as both go on to store.
    ASSERT_TRUE(b.openKey(kKey, false));
    EXPECT_TRUE(a.removeValue("PathWidth"));
    EXPECT_TRUE(a.removeValue("createdwidth")); // names ignore case
    EXPECT_TRUE(a.removeValue("AccessWidth"));
    // A later write has to cancel the removal, or closing a would drop AccessWidth again.
    a.writeInteger("AccessWidth", 90); // written again after all
    EXPECT_FALSE(a.readInteger("PathWidth"));
    EXPECT_EQ(a.readInteger("AccessWidth"), 90);
    b.writeInteger("Left", 2);
    // When b stores, it still knows PathWidth from its own reading. The removals in a must
    // therefore be applied to the file as it stands when a closes, not just to a's copy.
    ASSERT_TRUE(b.closeKey());
    ASSERT_TRUE(a.closeKey()); // a read the file before b stored
    SettingsStore c;
    ASSERT_TRUE(c.openKey(kKey, false));
    EXPECT_EQ(c.readInteger("Top"), 1);
    // a did not have Left when it opened, so this shows that its save kept what b had stored in
    // between.
    EXPECT_EQ(c.readInteger("Left"), 2);
    EXPECT_EQ(c.readInteger("AccessWidth"), 90);
    EXPECT_FALSE(c.readInteger("PathWidth"));
    EXPECT_FALSE(c.readInteger("CreatedWidth"));
    // Looks at the raw text, so a value that was left in the file but hidden from reads would be
    // noticed.
    EXPECT_EQ(settings.read().find("PathWidth"), std::string::npos);
    EXPECT_EQ(settings.read().find("CreatedWidth"), std::string::npos);
}

TEST(SettingsStore, ProcessesWritingConcurrentlyLoseNoKey) {
    TempSettings settings;
    constexpr int kRounds = 40;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            for (int i = 0; i < kRounds; ++i) {
                SettingsStore reg;
                // Each round opens and closes a new instance, so the two children compete over the
                // whole cycle of reading, merging and storing 40 times.
                if (!reg.openKey(kKey, true))
                    ::_exit(1);
                reg.writeInteger("p" + std::to_string(k) + "_" + std::to_string(i), i);
                if (!reg.closeKey())
                    ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ::waitpid(kid, &status, 0);
        // Collects the child's verdict: any failed open or close in it ends with code 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    // Checks 80 values, 40 from each child, after both have ended.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(reg.readInteger("p" + std::to_string(k) + "_" + std::to_string(i)), i);
}

TEST(SettingsStore, UnwritableFolderFailsWithAReason) {
    TempSettings settings;
    // Creating the folder fails for any user when a regular file has its name, so the test does
    // not depend on permissions.
    pellex::test::writeFile(settings.dir() / "Trelm", "a file where the folder should be");
    SettingsStore reg;
    EXPECT_FALSE(reg.openKey(kKey, true));
    EXPECT_NE(reg.lastError().find("Trelm"), std::string::npos);
}

// Whatever stands in the settings file's place, start-up must neither hang nor
// read without end: only a regular file (also through a link) of sane size counts.
TEST(SettingsStore, OnlyARegularFileOfSaneSizeIsRead) {
    const std::string valid = "[HKEY_CURRENT_USER\\" + kKey + "]\n\"Top\"=dword:00000001\n";
    // make puts something in the settings file's place, and expected is the word the child must
    // answer with.
    struct Case {
        const char* what;
        std::function<void(const TempSettings&)> make;
        const char* expected;
    };
    const Case cases[] = {
        {"regular file", [&](const TempSettings& s) { s.write(valid); }, "read"},
        {"link to a regular file",
         [&](const TempSettings& s) {
             pellex::test::writeFile(s.dir() / "real.reg", valid);
             // A failing ASSERT here leaves the lambda, not the test; the failure is still
             // recorded.
             ASSERT_EQ(::symlink("../real.reg", s.file().c_str()), 0);
         },
         "read"},
        {"FIFO", [](const TempSettings& s) { ASSERT_EQ(::mkfifo(s.file().c_str(), 0600), 0); },
         "missing"},
        {"link to /dev/zero",
         [](const TempSettings& s) { ASSERT_EQ(::symlink("/dev/zero", s.file().c_str()), 0); },
         "missing"},
        {"file over 16 MB",
         [&](const TempSettings& s) {
             s.write(valid);
             // One byte over the limit of 16 * 1048576 bytes. Top is still at the start of the
             // file, so "missing" can come only from the size check.
             ASSERT_EQ(::truncate(s.file().c_str(), (off_t(16) << 20) + 1), 0);
         },
         "missing"},
    };
    for (const Case& c : cases) {
        TempSettings settings;
        // The folder must exist first, since some of the cases create their node in it directly.
        pellex::test::makeDir(settings.dir() / "Trelm");
        c.make(settings);
        // Reading happens in a child with a limit of 10 seconds, so a blocked open on the FIFO or
        // an endless read from /dev/zero fails one case and does not stop the test run.
        std::string out = pellex::test::inChild(
            [] {
                SettingsStore reg;
                // Asks for the value as well as the key, so a file that opens but loses its
                // content does not count as read.
                return std::string(
                    reg.openKey(kKey, false) && reg.readInteger("Top") == 1 ? "read" : "missing");
            },
            10);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(SettingsStore, SavingThroughALinkKeepsItAndClearsStaleTemporaries) {
    TempSettings settings;
    namespace t = pellex::test;
    const std::string dotfiles = settings.dir() / "dotfiles";
    t::makeDir(dotfiles);
    t::makeDir(settings.dir() / "Trelm");
    t::writeFile(dotfiles + "/pellex.reg",
                 "[HKEY_CURRENT_USER\\" + kKey + "]\n\"Top\"=dword:00000001\n");
    // The link's name and its target differ in case, Pellex.reg and pellex.reg, so the folder
    // listings below show which of the two a file belongs to.
    ASSERT_EQ(::symlink("../dotfiles/pellex.reg", settings.file().c_str()), 0);
    // Left by saves that were killed, next to the target and next to the link;
    // and names that only look alike.
    t::writeFile(dotfiles + "/pellex.reg.Ab12Cd", std::string(100000, 'x'));
    t::writeFile(settings.file() + ".Xy98Zw", "x");
    // The stale names end in a dot and six letters or digits. Here the ending has four characters
    // and in the next name seven, so both files must survive the clearing.
    t::writeFile(dotfiles + "/pellex.reg.keep", "mine");
    t::writeFile(dotfiles + "/pellex.reg.Ab12Cd7", "mine");
    {
        SettingsStore reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeInteger("Left", 2);
        ASSERT_TRUE(reg.closeKey()) << reg.lastError();
    }
    struct stat st;
    // lstat describes the link itself; stat would follow it and report a regular file in either
    // case.
    ASSERT_EQ(::lstat(settings.file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    SettingsStore reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    // Top was in the target before the save, so it proves that the save read through the link and
    // merged.
    EXPECT_EQ(reg.readInteger("Top"), 1);
    EXPECT_EQ(reg.readInteger("Left"), 2);

    auto names = [](const std::string& dir) {
        std::vector<std::string> out;
        DIR* d = ::opendir(dir.c_str());
        // If the folder cannot be opened, the loop ends at once and the empty list fails the
        // comparison. Names with a leading dot are left out, which covers "." and "..".
        while (const dirent* e = d ? ::readdir(d) : nullptr)
            if (e->d_name[0] != '.')
                out.emplace_back(e->d_name);
        if (d)
            ::closedir(d);
        // readdir gives names in no fixed order, so they are sorted to compare with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Only the six-character leftover is gone from the target's folder, and no new temporary file
    // stays behind.
    EXPECT_EQ(names(dotfiles),
              (std::vector<std::string>{"pellex.reg", "pellex.reg.Ab12Cd7", "pellex.reg.keep"}));
    // The leftover beside the link is gone too. The lock file is kept next to the link and not
    // next to its target.
    EXPECT_EQ(names(settings.dir() / "Trelm"),
              (std::vector<std::string>{"Pellex.reg", "Pellex.reg.lock"}));
}

} // namespace
