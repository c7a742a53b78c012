/*
 * Exercises Registry from opening a key through typed reads and writes to closing it, against a
 * settings file that TempSettings provides. Tests that write values read them back through another
 * instance, so the values have to pass through the file. Others put raw text in the file first,
 * which checks the parsing apart from the saving. The last cases let two instances or two
 * processes share one file, and block the folder the file belongs in.
 */
#include "platform/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using pellex::Registry;
using pellex::test::TempSettings;

namespace {

const std::string kKey = "Software\\Trelm\\Pellex\\MainForm";

TEST(Registry, StoresIntegersAndOddTextsExactly) {
    TempSettings settings;
    // Mixes characters that need escaping inside a quoted line, such as quotes, backslashes and
    // line breaks, with two bytes that are not valid UTF-8.
    const std::string odd = "a \"quoted\" C:\\path\nwith\r\tcontrol, and \xff\xfe bytes";
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger("Top", 124);
        reg.WriteInteger("Negative", -5);
        reg.WriteString("Folder", odd);
        ASSERT_TRUE(reg.CloseKey());
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Top"), 124);
    EXPECT_EQ(reg.ReadInteger("top"), 124); // names ignore case, as on the original store
    EXPECT_EQ(reg.ReadInteger("Negative"), -5);
    EXPECT_EQ(reg.ReadString("Folder"), odd);
    // 124 is 0x7c, padded to eight hex digits. The header is part of the searched text, so Top
    // must come directly below it.
    EXPECT_NE(settings.read().find("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                                   "\"Top\"=dword:0000007c\n"),
              std::string::npos);
}

TEST(Registry, TypedReadsFailAsTheCallersExpect) {
    TempSettings settings;
    settings.write("[HKEY_CURRENT_USER\\Software\\Trelm\\Pellex\\MainForm]\n"
                   "\"Width\"=\"795\"\n"
                   "\"Height\"=dword:000001e0\n");
    Registry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Trelm\\Pellex\\Other", false));
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(reg.ReadInteger("Width"));   // a string is not an integer
    EXPECT_FALSE(reg.ReadInteger("Missing")); // nor is nothing
    // For strings, a missing value and a wrong type differ: the first gives an empty text, the
    // second no value.
    EXPECT_EQ(reg.ReadString("Missing"), ""); // a missing string reads empty
    EXPECT_FALSE(reg.ReadString("Height"));   // an integer is not a string
    // 0x1e0 is 480, so a nonzero integer other than 1 also reads as true.
    EXPECT_EQ(reg.ReadBool("Height"), true);
}

TEST(Registry, OpeningWithCreateMakesTheKeyEvenWithoutValues) {
    TempSettings settings;
    {
        // This instance is destroyed without a call to CloseKey, and the key must be in the file
        // all the same.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
    }
    Registry reg;
    EXPECT_TRUE(reg.OpenKey(kKey, false));
}

TEST(Registry, DamagedFileReadsAsMissingValues) {
    TempSettings settings;
    // Orphan stands before any key header, Bad has no hex digits and Short has four instead of
    // eight. Top ends in CR LF and Left has no line end at all, yet both must read; 0x9a is 154.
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
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        EXPECT_EQ(reg.ReadInteger("Top"), 124);
        EXPECT_EQ(reg.ReadInteger("Left"), 154);
        for (const char* name : {"Orphan", "Bad", "Short", "Open"})
            EXPECT_FALSE(reg.ReadInteger(name)) << name;
    }
    // Cut at every byte: never a crash, and a value is read whole or not at all.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        settings.write(text.substr(0, cut));
        Registry reg;
        // A cut that falls before the end of the header leaves no key to open.
        if (!reg.OpenKey(kKey, false))
            continue;
        auto top = reg.ReadInteger("Top");
        // A number cut after seven digits, 0000007, must not read as 7.
        EXPECT_TRUE(!top || *top == 124) << cut;
        auto left = reg.ReadInteger("Left");
        EXPECT_TRUE(!left || *left == 154) << cut;
    }
}

TEST(Registry, InstancesMergeInsteadOfOverwriting) {
    TempSettings settings;
    Registry a, b;
    // Both keys are opened before either instance stores. If b were opened after a had closed,
    // even a save that wrote b's whole copy over the file would pass.
    ASSERT_TRUE(a.OpenKey(kKey, true));
    ASSERT_TRUE(b.OpenKey("Software\\Trelm\\Pellex\\FormatOpts", true));
    a.WriteInteger("Top", 1);
    b.WriteInteger("IncSubDirs", 0);
    ASSERT_TRUE(a.CloseKey());
    ASSERT_TRUE(b.CloseKey()); // b read the file before a stored; a's key must survive
    Registry c;
    ASSERT_TRUE(c.OpenKey(kKey, false));
    EXPECT_EQ(c.ReadInteger("Top"), 1);
    ASSERT_TRUE(c.OpenKey("Software\\Trelm\\Pellex\\FormatOpts", false));
    EXPECT_EQ(c.ReadInteger("IncSubDirs"), 0);
}

TEST(Registry, ProcessesWritingConcurrentlyLoseNoKey) {
    TempSettings settings;
    constexpr int kRounds = 40;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            for (int i = 0; i < kRounds; ++i) {
                Registry reg;
                // The child leaves through _exit, so it does not return into the test runner or
                // run the destructors of objects copied from the parent, such as settings.
                if (!reg.OpenKey(kKey, true))
                    ::_exit(1);
                // The child's number is part of the name, p0_0 to p0_39 and p1_0 to p1_39, so no
                // write replaces another and a lost one shows up as a missing value.
                reg.WriteInteger("p" + std::to_string(k) + "_" + std::to_string(i), i);
                if (!reg.CloseKey())
                    ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ::waitpid(kid, &status, 0);
        // Exit code 0 means that each open and close in that child succeeded; a child ended by a
        // signal fails WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(reg.ReadInteger("p" + std::to_string(k) + "_" + std::to_string(i)), i);
}

TEST(Registry, UnwritableFolderFailsWithAReason) {
    TempSettings settings;
    // A regular file in the folder's place makes this fail for root too, which permission bits
    // would not.
    pellex::test::writeFile(settings.dir() / "Trelm", "a file where the folder should be");
    Registry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, true));
    EXPECT_NE(reg.LastError().find("Trelm"), std::string::npos);
}

} // namespace
