// SPDX-License-Identifier: MIT
#include "dialogs/AboutWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "controls/LinkLabel.h"
#include "controls/UiDriver.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace pellex {
namespace {

using test::Click;
using test::MovePointer;

// Drives the About window with synthetic pointer and key events and checks its looks, its web link
// and its owner. The helpers find the parts by object name and read the link's colour and the
// application's cursor. Both the link opener and the palette are global to the program, so small
// guard objects replace them and put the old value back when a test ends. The pointer tests show
// the window first, because the events go through its window handle.
LinkLabel* Link(const AboutWindow& about) {
    return test::part<LinkLabel>(about, "webLink");
}

// The colour the link's text is drawn in.
QColor LinkColour(const AboutWindow& about) {
    // Asks for the role the label draws its text with, so the answer is right whether the window
    // changes the palette or the role.
    return Link(about)->palette().color(Link(about)->foregroundRole());
}

// The override cursor belongs to the whole application, not to a widget; no value means that none
// is set.
std::optional<Qt::CursorShape> AppCursor() {
    if (const QCursor* c = QGuiApplication::overrideCursor())
        return c->shape();
    return std::nullopt;
}

// In the window's coordinates, as the pointer helpers expect.
QPoint OnLink(const AboutWindow& about) {
    return Link(about)->mapTo(&about, Link(about)->rect().center());
}

// Records the addresses the window asks the desktop to open.
struct OpenedUrls {
    std::vector<QUrl> urls;
    UrlOpener previous;
    OpenedUrls() {
        // The opener holds a pointer to this object, so the object has to stay in place until the
        // destructor has restored the previous one.
        previous = setUrlOpener([this](const QUrl& url) {
            urls.push_back(url);
            return false; // as if no browser were there: nothing may be reported
        });
    }
    ~OpenedUrls() { setUrlOpener(previous); }
};

TEST(AboutWindow, ShowsNameVersionLogoAndLinkInAFixedSizeWindow) {
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "About Trelm");
    EXPECT_EQ(test::part<QLabel>(about, "productName")->text(), "Trelm Pellex Ver 3.1");
    EXPECT_TRUE(test::part<QLabel>(about, "productName")->font().bold());
    // The installed logo.
    ASSERT_FALSE(test::part<QLabel>(about, "logo")->pixmap().isNull());
    // The exact size would also catch a different image that loads without error.
    EXPECT_EQ(test::part<QLabel>(about, "logo")->pixmap().size(), QSize(185, 185));
    EXPECT_FALSE(Link(about)->text().isEmpty());
    EXPECT_TRUE(Link(about)->font().underline());
    EXPECT_EQ(LinkColour(about), about.palette().color(QPalette::Link));
    EXPECT_TRUE(test::part<QPushButton>(about, "okButton")->isDefault());

    about.show();
    // Read after show(), when the layout has settled; the minimum and maximum must both equal it,
    // which is what fixes the size.
    const QSize size = about.size();
    EXPECT_GE(size.width(), 307);
    EXPECT_GE(size.height(), 331);
    EXPECT_EQ(about.minimumSize(), size);
    EXPECT_EQ(about.maximumSize(), size);
    // A resize beyond the maximum is clamped, so the size must not move.
    about.resize(size + QSize(100, 50));
    EXPECT_EQ(about.size(), size);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(AboutWindow, LinkTurnsRedWithAPointingHandWhileThePointerIsOnIt) {
    // A hand left over from an earlier test would make the checks below meaningless.
    ASSERT_FALSE(AppCursor());
    {
        AboutWindow about;
        about.show();
        // Starts off the link, so that the next move is an entry.
        MovePointer(about, {2, 2});
        MovePointer(about, OnLink(about));
        EXPECT_EQ(LinkColour(about), QColor(Qt::red));
        EXPECT_EQ(AppCursor(), Qt::PointingHandCursor);
        MovePointer(about, OnLink(about) + QPoint(3, 1)); // moving on the link
        // Override cursors form a stack, so one pushed per move instead of per entry would outlast
        // the single exit below.
        EXPECT_EQ(AppCursor(), Qt::PointingHandCursor);

        MovePointer(about, test::part<QPushButton>(about, "okButton")->geometry().center());
        EXPECT_EQ(LinkColour(about), about.palette().color(QPalette::Link));
        EXPECT_FALSE(AppCursor());

        // Only a hyperlink label changes anything.
        QLabel plain;
        // The signal is emitted by hand with a plain QLabel as its argument, as real pointer
        // events cannot produce that.
        emit Link(about)->mouseEntered(&plain);
        EXPECT_FALSE(AppCursor());

        // Enters again so that the block ends, and the window is destroyed, with the hand still
        // set.
        MovePointer(about, OnLink(about));
        EXPECT_EQ(AppCursor(), Qt::PointingHandCursor);
    }
    // Closed with the pointer still on the link: the hand goes with the window.
    EXPECT_FALSE(AppCursor());
}

TEST(AboutWindow, ClickOnTheLinkOpensItsCaption) {
    OpenedUrls opened;
    AboutWindow about;
    about.show();
    const QString caption = Link(about)->text();
    Click(about, OnLink(about), OnLink(about));
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0], QUrl::fromUserInput(caption));
    EXPECT_TRUE(opened.urls[0].isValid());
    EXPECT_TRUE(about.isVisible()); // a failed open is not reported and closes nothing

    // Shows that the address is taken from the caption at the time of the click.
    Link(about)->setText("https://trelm.example/pellex");
    Click(about, OnLink(about), OnLink(about));
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[1], QUrl("https://trelm.example/pellex"));
}

TEST(AboutWindow, TabReachesTheLinkAndEnterOrSpaceOpensIt) {
    OpenedUrls opened;
    AboutWindow about;
    about.show();
    // Without an active window, focusWidget() would be null and the Tab key would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // Enter on opening still closes the window: OK holds the focus first.
    ASSERT_EQ(QApplication::focusWidget(), test::part<QPushButton>(about, "okButton"));
    // Taken before Tab, to compare with the focused look.
    const QImage unfocused = Link(about)->grab().toImage();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Link(about));
    EXPECT_NE(Link(about)->grab().toImage(), unfocused); // the focus shows
    // One opening for each key, so the list holds the same address twice.
    QTest::keyClick(Link(about), Qt::Key_Return);
    QTest::keyClick(Link(about), Qt::Key_Space);
    const QUrl address = QUrl::fromUserInput(Link(about)->text());
    EXPECT_EQ(opened.urls, (std::vector<QUrl>{address, address}));
    EXPECT_TRUE(about.isVisible()); // Enter went to the link, not to OK

    // A screen reader finds a link by its text and can press it.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Link(about));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), Link(about)->text());
    EXPECT_TRUE(link->state().focused);
    ASSERT_NE(link->actionInterface(), nullptr);
    // The third opening, after the two by key.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.urls.size(), 3u);
}

// The application's palette for as long as the object lives.
struct AppPalette {
    // Initialised before the constructor body runs, so it holds the palette from before the
    // change.
    QPalette previous = QApplication::palette();
    explicit AppPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    ~AppPalette() { QApplication::setPalette(previous); }
};

// How many of the pixels drawn for the link are exactly colour: its underline is.
int PixelsOf(const AboutWindow& about, const QColor& colour) {
    // In RGB32 each pixel is opaque and compares directly with colour.rgb(). Smoothed glyph edges
    // are blended with the background and do not count, but the solid underline does.
    const QImage image = Link(about)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour.rgb();
    return n;
}

TEST(AboutWindow, LinkIsDrawnInThePalettesLinkColourOnADarkPalette) {
    QPalette dark(QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    const QColor lightBlue(0x8a, 0xb4, 0xf8);
    dark.setColor(QPalette::Link, lightBlue);
    // Set before the window is built and declared ahead of it, so the window is gone before the
    // old palette returns.
    const AppPalette palette(dark);

    AboutWindow about;
    about.show();
    EXPECT_EQ(LinkColour(about), lightBlue);
    EXPECT_GT(PixelsOf(about, lightBlue), 0);
    // Plain blue would mean a fixed colour was drawn instead of the palette's.
    EXPECT_EQ(PixelsOf(about, QColor(Qt::blue)), 0);

    // Red under the pointer, then the palette's colour again.
    MovePointer(about, {2, 2});
    MovePointer(about, OnLink(about));
    EXPECT_EQ(LinkColour(about), QColor(Qt::red));
    MovePointer(about, test::part<QPushButton>(about, "okButton")->geometry().center());
    EXPECT_EQ(LinkColour(about), lightBlue);
    // Counts pixels again, because the palette entry alone does not prove that the label was
    // repainted.
    EXPECT_GT(PixelsOf(about, lightBlue), 0);
}

TEST(AboutWindow, MainWindowAboutShowsTheWindowOwnedByIt) {
    // Declared before the main window, so it is in place from that window's construction to its
    // destruction.
    test::TempSettings settings;
    MainWindow main;
    QObject* owner = nullptr;
    // showAbout() blocks while the window is open, so the checks run from a timer inside its event
    // loop, and the helper then closes the window.
    ASSERT_TRUE(test::WhenModalShows([&] { main.showAbout(); }, &main,
                                     [&](QWidget& modal) {
                                         auto* about = qobject_cast<AboutWindow*>(&modal);
                                         // This leaves the lambda only; owner then stays null and
                                         // the check below fails as well.
                                         ASSERT_NE(about, nullptr);
                                         // Noted while the window exists; only this pointer is
                                         // compared later.
                                         owner = about->parent();
                                     }));
    EXPECT_EQ(owner, &main);
    // The closed window must not stay behind as a child, or each opening would add another.
    EXPECT_TRUE(main.findChildren<AboutWindow*>().isEmpty());
}

} // namespace
} // namespace pellex
