// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include "platform/InstallDir.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace pellex {
namespace {

// Checks that the program icon offers each size installed in the hicolor theme folder and draws it
// pixel for pixel as the PNG on disk. The installed folders supply the sizes to test, so a new
// size is covered without touching the test.
TEST(ProgramIcon, IsTheHicolorIconAtAllItsSizes) {
    const QDir hicolor(QFile::decodeName(QByteArray::fromStdString(dataDir())) +
                       "/../icons/hicolor");
    const QStringList sizes = hicolor.entryList({"*x*"}, QDir::Dirs);
    ASSERT_GE(sizes.size(), 8) << hicolor.path().toStdString();
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const QString& size : sizes) {
        SCOPED_TRACE(size.toStdString());
        // A folder named 48x48 gives 48, the part before the first x.
        const int side = size.section('x', 0, 0).toInt();
        const QImage expected = QImage(hicolor.filePath(size + "/apps/" PELLEX_APP_ID ".png"))
                                    .convertToFormat(QImage::Format_ARGB32);
        // A missing or unreadable PNG loads as a null image of width 0 and stops the test here,
        // before any comparison.
        ASSERT_EQ(expected.width(), side);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        const QImage shown =
            icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
} // namespace pellex
