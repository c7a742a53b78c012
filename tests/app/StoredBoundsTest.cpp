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

#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// What the helper that shows the main window says on its standard output, with
// env on top of a bare environment.
std::string ShowMainWindow(std::vector<std::string> env) {
    const test::StartedProgram shown =
        test::startBuiltProgram("pellex_show_main_window", std::move(env), true);
    if (shown.pid < 0)
        return "could not start " + shown.path;
    const std::string said = test::readUntilEnd(shown.out);
    ::close(shown.out);
    ::waitpid(shown.pid, nullptr, 0);
    return said;
}

// A first start on a small or scaled screen: the designed place would put the
// window's bottom or right edge off it; the whole frame opens on the screen.
TEST(StoredBounds, FirstStartOpensWithItsFrameWhollyOnTheScreen) {
    test::TempDir config;
    test::writeFile(config / "small.json",
                    R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024,)"
                    R"( "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    const std::vector<std::string> screens[] = {
        {"QT_QPA_PLATFORM=offscreen", "QT_SCALE_FACTOR=2"},
        {"QT_QPA_PLATFORM=offscreen:configfile=" + config / "small.json"},
        {"QT_QPA_PLATFORM=offscreen:configfile=" + config / "small.json", "QT_SCALE_FACTOR=2"},
    };
    for (const std::vector<std::string>& screen : screens) {
        SCOPED_TRACE(screen.back());
        test::TempDir home;
        std::vector<std::string> env = screen;
        env.push_back("XDG_CONFIG_HOME=" + home.path());
        env.push_back("HOME=" + home.path());
        const std::string said = ShowMainWindow(env);
        std::istringstream in(said);
        int f[4] = {}, a[4] = {};
        ASSERT_TRUE(in >> f[0] >> f[1] >> f[2] >> f[3] >> a[0] >> a[1] >> a[2] >> a[3]) << said;
        const QRect frame(f[0], f[1], f[2], f[3]), available(a[0], a[1], a[2], a[3]);
        EXPECT_TRUE(available.contains(frame)) << said;
        // Cut only where the screen is smaller than the designed window.
        EXPECT_GE(frame.width(), std::min(795, available.width())) << said;
        EXPECT_GE(frame.height(), std::min(480, available.height())) << said;
    }
}

} // namespace
} // namespace pellex
