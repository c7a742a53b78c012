// SPDX-License-Identifier: MIT
#include "dialogs/StatusWindow.h"
#include "controls/UiDriver.h"
#include "dialogs/MessagePump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <string>

using pellex::StatusWindow;
namespace MessagePump = pellex::MessagePump;
using pellex::test::part;

namespace {

constexpr const char* kCanceling = "Canceling search, please wait";

QLabel* Label(const StatusWindow& status) {
    return part<QLabel>(status, "statusLabel");
}

QPushButton* Button(const StatusWindow& status) {
    return part<QPushButton>(status, "cancelButton");
}

QLabel* CountLabel(const StatusWindow& status) {
    return part<QLabel>(status, "entriesReadLabel");
}

// A click as the user's would arrive: an event that only a pump delivers.
void QueueClick(const StatusWindow& status) {
    QMetaObject::invokeMethod(Button(status), &QPushButton::click, Qt::QueuedConnection);
}

// Counts the times a widget is drawn.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST(StatusWindow, EscPressesTheButtonAndNothingClosesTheWindow) {
    StatusWindow status;
    status.show();
    status.setStatusText("/home/ann/a.txt");
    QCoreApplication::processEvents(); // the label follows at the next pump
    EXPECT_FALSE(status.close());      // a close request is not a cancel
    EXPECT_FALSE(status.cancelRequested());
    EXPECT_EQ(Label(status)->text(), "/home/ann/a.txt");

    PressKey(Button(status), Qt::Key_Escape);
    EXPECT_TRUE(status.isVisible());
    EXPECT_TRUE(status.cancelRequested());
    EXPECT_EQ(Label(status)->text(), kCanceling);

    PressKey(Button(status), Qt::Key_Escape); // again: still open, still cancelled
    EXPECT_TRUE(status.isVisible());
    EXPECT_TRUE(status.cancelRequested());
}

TEST(StatusWindow, CancelTextGivesWayToTheNextProgressText) {
    StatusWindow status;
    status.setStatusText("/data/x");
    QCoreApplication::processEvents(); // the label follows at the next pump
    Button(status)->click();
    EXPECT_EQ(Label(status)->text(), kCanceling);
    // The same text as before the cancel must show again, not be skipped as unchanged.
    status.setStatusText("/data/x");
    QCoreApplication::processEvents(); // the label follows at the next pump
    EXPECT_EQ(Label(status)->text(), "/data/x");
    EXPECT_TRUE(status.cancelRequested()); // never set back
}

// The walk waits on a slow file system and pumps no more: the window must draw
// the count and take a Cancel click within the call.
TEST(StatusWindow, WaitingWalkShowsTheCountAtOnceAndTakesACancel) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    StatusWindow status;
    status.show();
    QCoreApplication::processEvents(); // shown and drawn once
    EXPECT_EQ(CountLabel(status)->text(), "");
    PaintCounter drawn(CountLabel(status));

    MessagePump::reset();
    MessagePump::pump(); // just pumped: a throttled pump would skip the next one
    QueueClick(status);
    status.entriesRead(12345, true);
    EXPECT_EQ(CountLabel(status)->text(), "12,345 entries read");
    EXPECT_GT(drawn.paints, 0);
    EXPECT_TRUE(status.cancelRequested());
    EXPECT_EQ(Label(status)->text(), kCanceling);

    // The line of the count lies right under the path, above the button.
    const QRect path = Label(status)->geometry(), count = CountLabel(status)->geometry();
    EXPECT_EQ(count.top(), path.bottom() + 1);
    EXPECT_EQ(count.height(), CountLabel(status)->fontMetrics().height());
    EXPECT_LE(count.bottom(), Button(status)->geometry().top());
    EXPECT_EQ(status.width(), 404);
    EXPECT_LE(status.height(), 92 + count.height());
    QLocale::setDefault(before);
}

TEST(StatusWindow, CountWithoutWaitingShowsAtTheNextPumpAndDoesNotPump) {
    StatusWindow status;
    status.show();
    QCoreApplication::processEvents();
    QueueClick(status);
    MessagePump::reset(); // any pump now would deliver the click
    status.entriesRead(500, false);
    status.entriesRead(700, false);
    EXPECT_FALSE(status.cancelRequested());
    EXPECT_EQ(CountLabel(status)->text(), "");

    MessagePump::pump(); // the walk's own pump
    EXPECT_TRUE(status.cancelRequested());
    EXPECT_EQ(CountLabel(status)->text(), "700 entries read");
}

TEST(StatusWindow, CountIsGroupedInAnyLocale) {
    struct Case {
        QLocale locale;
        uint64_t count;
        QString shown;
    };
    const Case cases[] = {
        {QLocale::c(), 1234567, "1,234,567 entries read"}, // "C" omits groups by default
        {QLocale(QLocale::German, QLocale::Germany), 12345, "12.345 entries read"},
        {QLocale::c(), 18446744073709551615u, "18,446,744,073,709,551,615 entries read"},
        {QLocale::c(), 1, "1 entry read"},
        {QLocale::c(), 0, "0 entries read"},
    };
    const QLocale before;
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        StatusWindow status;
        status.entriesRead(c.count, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(CountLabel(status)->text().toStdString(), c.shown.toStdString()) << c.count;
    }
    QLocale::setDefault(before);
}

TEST(StatusWindow, TwoWindowsKeepSeparateFlags) {
    QWidget owner;
    auto* search = new StatusWindow(&owner);
    auto* display = new StatusWindow(&owner);
    search->setCaption("Performing search, please wait...");
    display->setCaption("Displaying search, please wait...");
    display->setCancelText("Cancel Display");
    search->show();
    display->show();
    EXPECT_EQ(search->geometry(), display->geometry()); // the newer covers the older exactly

    EXPECT_EQ(Button(*display)->text(), "Cancel Display");
    Button(*display)->click();
    EXPECT_TRUE(display->cancelRequested());
    EXPECT_EQ(Label(*display)->text(), kCanceling);
    EXPECT_FALSE(search->cancelRequested());
    EXPECT_EQ(Label(*search)->text(), "");
    EXPECT_EQ(search->windowTitle(), "Performing search, please wait...");
}

TEST(StatusWindow, LongOrMultiLineTextsNeitherGrowNorWrap) {
    StatusWindow status;
    status.show();
    const QRect label = Label(status)->geometry();
    const std::string longPath = "/" + std::string(2000, 'w') + "/file.txt";
    status.setStatusText(longPath);
    QApplication::processEvents();
    EXPECT_EQ(status.size(), QSize(404, 92));
    EXPECT_EQ(Label(status)->geometry(), label);
    EXPECT_LE(label.right(), status.width());
    EXPECT_EQ(Label(status)->text().size(), qsizetype(longPath.size()));

    status.setStatusText("/data/two\nlines\tand <b>markup</b> \xff");
    QApplication::processEvents();
    EXPECT_EQ(status.size(), QSize(404, 92));
    const QString shown = Label(status)->text();
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_TRUE(shown.startsWith("/data/two"));
    EXPECT_TRUE(shown.contains("<b>markup</b>"));
    EXPECT_EQ(Label(status)->sizeHint().height(), Label(status)->fontMetrics().height());
}

TEST(StatusWindow, FixedStayOnTopWindowWithoutBoxesOpensCentred) {
    StatusWindow status;
    EXPECT_EQ(status.windowTitle(), "Status");
    EXPECT_FALSE(status.cancelRequested());
    const Qt::WindowFlags flags = status.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    for (auto box : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                     Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(flags & box) << box;
    EXPECT_EQ(status.minimumSize(), QSize(404, 92));
    EXPECT_EQ(status.maximumSize(), QSize(404, 92));

    status.move(0, 0);
    status.show();
    EXPECT_FALSE(status.isModal());
    const QRect screen = status.screen()->geometry();
    const QSize outer = status.frameGeometry().size();
    EXPECT_EQ(status.pos(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                   screen.y() + (screen.height() - outer.height()) / 2));
}

} // namespace
