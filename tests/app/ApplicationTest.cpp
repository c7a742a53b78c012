// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include "BoxRecorder.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace pellex {
namespace {

using test::BoxRecorder;

// Checks message boxes, the throttled event pump, the guard around handlers and the loading of
// Qt's translations. BoxRecorder takes down each box's text, caption, icon and buttons, so the
// tests can compare them afterwards. The error caption and the installed translators are shared by
// the whole process, so the tests that change them also undo the change.
TEST(MessageBoxes, MessageBoxHasTextCaptionAndOneOkButton) {
    BoxRecorder boxes;
    MessageBoxes::show("The drive is not ready", "Not Ready");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The drive is not ready");
    EXPECT_EQ(boxes.boxes[0].caption, "Not Ready");
    EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Ok);
}

// Counts the events it receives.
class Counter : public QObject {
public:
    int received = 0;

protected:
    bool event(QEvent* e) override {
        // Only the events the test posts are counted; the others keep QObject's handling.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++received;
        return true;
    }
};

TEST(MessagePump, FirstPumpAfterResetDeliversAndLaterOnesAreThrottled) {
    Counter counter;
    MessagePump::pump(); // just pumped: the next call would be skipped

    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    MessagePump::reset();
    MessagePump::pump();
    EXPECT_EQ(counter.received, 1);

    // A tight loop pumps now and then, not on every call.
    int pumps = 0;
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        const int before = counter.received;
        MessagePump::pump();
        // One pump may deliver several queued events, so this adds 1 whenever the count moved, not
        // the number of events.
        pumps += counter.received != before;
    }
    EXPECT_LT(pumps, 100);
    QCoreApplication::removePostedEvents(&counter);
}

TEST(Application, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    BoxRecorder boxes;
    QObject context;
    bool laterRan = false;
    QTimer::singleShot(0, &context,
                       [] { guarded([] { throw std::runtime_error("disk on fire"); }); });
    // An int is not a std::exception and carries no message, so the box must fall back to the
    // general text.
    QTimer::singleShot(0, &context, [] { guarded([] { throw 42; }); });
    QTimer::singleShot(0, &context, [&] { laterRan = true; });
    // Bounded, so a handler that stops the later timer from running fails the test instead of
    // hanging it.
    for (int i = 0; i < 10 && !laterRan; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(laterRan);
    // ASSERT, because the boxes are indexed below.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.caption, QGuiApplication::applicationDisplayName());
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
    }
    EXPECT_EQ(boxes.boxes[0].text, "disk on fire");
    EXPECT_EQ(boxes.boxes[1].text, "An unknown error occurred.");
}

TEST(Application, ErrorBoxCarriesTheProgramTitle) {
    BoxRecorder boxes;
    MessageBoxes::setErrorCaption("Trelm Pellex");
    MessageBoxes::showError("disk on fire");
    // Cleared again so that later tests do not see this caption.
    MessageBoxes::setErrorCaption({});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Trelm Pellex");
}

TEST(Application, QtSpeaksTheUsersLanguage) {
    // A function, not a stored string: the text must be looked up anew after each change of
    // translators.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), "Cancel");
    {
        // Destroying a QTranslator also removes it from the application, so the end of this block
        // brings the English texts back.
        std::unique_ptr<QTranslator> german(installQtTranslations(*qApp, QLocale("de_DE")));
        ASSERT_NE(german, nullptr);
        EXPECT_EQ(cancel(), "Abbrechen");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Speichern unter");
    }
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(installQtTranslations(*qApp, QLocale::c()), nullptr);
}

} // namespace
} // namespace pellex
