// SPDX-License-Identifier: MIT
// Window bounds from a settings file written by someone else: the main window and
// the chooser open on the screen, and store their bounds as they opened.
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "platform/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <string>

namespace pellex {
namespace {

struct BoundsCase {
    const char* name;
    std::string values;
};

QRect Screen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect StoredRect(const std::string& key) {
    SettingsStore reg;
    if (!reg.openKey(key, false))
        return {};
    return QRect(reg.readInteger("Left").value_or(-1), reg.readInteger("Top").value_or(-1),
                 reg.readInteger("Width").value_or(-1), reg.readInteger("Height").value_or(-1));
}

const BoundsCase kCases[] = {
    {"width of 7fffffff", "\"Top\"=dword:0000001e\n\"Left\"=dword:00000028\n"
                          "\"Height\"=dword:00000190\n\"Width\"=dword:7fffffff\n"},
    {"top of 80000000, height of ffffffff", "\"Top\"=dword:80000000\n\"Left\"=dword:00000028\n"
                                            "\"Height\"=dword:ffffffff\n"},
    {"left and top far beyond the screen", "\"Top\"=dword:7fff0000\n\"Left\"=dword:7fff0000\n"
                                           "\"Height\"=dword:00000190\n\"Width\"=dword:000000fa\n"},
};

void ExpectOnScreen(const QRect& window) {
    EXPECT_TRUE(Screen().contains(window))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    EXPECT_GT(window.width(), 0);
    EXPECT_GT(window.height(), 0);
}

TEST(StoredBounds, MainWindowOpensOnTheScreenAndStoresWhereItOpened) {
    const std::string key = "Software\\Trelm\\Pellex\\MainForm";
    for (const BoundsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempSettings settings;
        settings.write("[HKEY_CURRENT_USER\\" + key + "]\n" + c.values);
        QRect opened;
        {
            MainWindow window;
            opened = QRect(window.pos(), window.size());
            ExpectOnScreen(opened);
        }
        EXPECT_EQ(StoredRect(key), opened);
    }
}

TEST(StoredBounds, ChooserOpensOnTheScreenAndStoresWhereItOpened) {
    const std::string key = "Software\\Trelm\\Pellex\\ChooseDir";
    for (const BoundsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempSettings settings;
        settings.write("[HKEY_CURRENT_USER\\" + key +
                       "]\n\"LastDrive\"=dword:00000000\n\"LastDirectory\"=\"/\"\n" + c.values);
        QRect opened;
        {
            DirectoryChooser chooser;
            opened = QRect(chooser.pos(), chooser.size());
            ExpectOnScreen(opened);
            chooser.accept(); // stored after OK only
        }
        EXPECT_EQ(StoredRect(key), opened);
    }
}

} // namespace
} // namespace pellex
