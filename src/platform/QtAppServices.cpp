/*
 * Keeps the program responsive during long work and shows its message boxes. A call to pump
 * returns at once until kPumpIntervalMs have passed since the last pump ended. Both kinds of box
 * go through runBox(), which hands them to the runner if one is set and otherwise blocks in
 * exec(). Clock, caption and runner exist once for the whole program, without a lock.
 */
#include "platform/QtAppServices.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>

namespace pellex {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point lastPump = Clock::time_point::min();

QString& errorCaption() {
    static QString caption;
    return caption;
}

QtAppServices::BoxRunner& boxRunner() {
    static QtAppServices::BoxRunner runner;
    return runner;
}

} // namespace

void QtAppServices::processMessages() {
    const auto now = Clock::now();
    // min() means no pump yet and is tested first, because subtracting it from now would overflow.
    if (lastPump != Clock::time_point::min() &&
        now - lastPump < std::chrono::milliseconds(kPumpIntervalMs))
        return;
    QCoreApplication::processEvents();
    // Read afresh, so a pump that took 40 ms is still followed by a full interval of work.
    lastPump = Clock::now();
}

void QtAppServices::resetPumpClock() {
    lastPump = Clock::time_point::min();
}

void QtAppServices::messageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    runBox(box);
}

QtAppServices::BoxRunner QtAppServices::setBoxRunner(BoxRunner runner) {
    BoxRunner old = std::move(boxRunner());
    boxRunner() = std::move(runner);
    return old;
}

void QtAppServices::runBox(QMessageBox& box) {
    if (boxRunner())
        boxRunner()(box);
    else
        box.exec();
}

void QtAppServices::showError(const QString& message) {
    const QString caption =
        errorCaption().isEmpty() ? QApplication::applicationDisplayName() : errorCaption();
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    runBox(box);
}

void QtAppServices::setErrorCaption(const QString& caption) {
    errorCaption() = caption;
}

} // namespace pellex
