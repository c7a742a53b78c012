// SPDX-License-Identifier: MIT
#include "dialogs/AboutWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "controls/LinkLabel.h"
#include "controls/UiDriver.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace pellex {
namespace {

using test::Click;
using test::MovePointer;

LinkLabel* Link(const AboutWindow& about) {
    return test::part<LinkLabel>(about, "webLink");
}

QColor LinkColour(const AboutWindow& about) {
    return Link(about)->palette().color(QPalette::WindowText);
}

std::optional<Qt::CursorShape> AppCursor() {
    if (const QCursor* c = QGuiApplication::overrideCursor())
        return c->shape();
    return std::nullopt;
}

QPoint OnLink(const AboutWindow& about) {
    return Link(about)->mapTo(&about, Link(about)->rect().center());
}

// Records the addresses the window asks the desktop to open.
struct OpenedUrls {
    std::vector<QUrl> urls;
    UrlOpener previous;
    OpenedUrls() {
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
    EXPECT_EQ(test::part<QLabel>(about, "logo")->pixmap().size(), QSize(185, 185));
    EXPECT_FALSE(Link(about)->text().isEmpty());
    EXPECT_TRUE(Link(about)->font().underline());
    EXPECT_EQ(LinkColour(about), QColor(Qt::blue));
    EXPECT_TRUE(test::part<QPushButton>(about, "okButton")->isDefault());

    about.show();
    const QSize size = about.size();
    EXPECT_GE(size.width(), 307);
    EXPECT_GE(size.height(), 331);
    EXPECT_EQ(about.minimumSize(), size);
    EXPECT_EQ(about.maximumSize(), size);
    about.resize(size + QSize(100, 50));
    EXPECT_EQ(about.size(), size);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(AboutWindow, LinkTurnsRedWithAPointingHandWhileThePointerIsOnIt) {
    ASSERT_FALSE(AppCursor());
    {
        AboutWindow about;
        about.show();
        MovePointer(about, {2, 2});
        MovePointer(about, OnLink(about));
        EXPECT_EQ(LinkColour(about), QColor(Qt::red));
        EXPECT_EQ(AppCursor(), Qt::PointingHandCursor);
        MovePointer(about, OnLink(about) + QPoint(3, 1)); // moving on the link
        EXPECT_EQ(AppCursor(), Qt::PointingHandCursor);

        MovePointer(about, test::part<QPushButton>(about, "okButton")->geometry().center());
        EXPECT_EQ(LinkColour(about), QColor(Qt::blue));
        EXPECT_FALSE(AppCursor());

        // Only a hyperlink label changes anything.
        QLabel plain;
        emit Link(about)->mouseEntered(&plain);
        EXPECT_FALSE(AppCursor());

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

    Link(about)->setText("https://trelm.example/pellex");
    Click(about, OnLink(about), OnLink(about));
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[1], QUrl("https://trelm.example/pellex"));
}

TEST(AboutWindow, MainWindowAboutShowsTheWindowOwnedByIt) {
    test::TempSettings settings;
    MainWindow main;
    QObject* owner = nullptr;
    ASSERT_TRUE(test::WhenModalShows([&] { main.showAbout(); }, &main,
                                     [&](QWidget& modal) {
                                         auto* about = qobject_cast<AboutWindow*>(&modal);
                                         ASSERT_NE(about, nullptr);
                                         owner = about->parent();
                                     }));
    EXPECT_EQ(owner, &main);
    EXPECT_TRUE(main.findChildren<AboutWindow*>().isEmpty());
}

} // namespace
} // namespace pellex
