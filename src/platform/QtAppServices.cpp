#include "platform/QtAppServices.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>

namespace pellex {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point lastPump = Clock::time_point::min();

QtAppServices::BoxRunner& boxRunner() {
    static QtAppServices::BoxRunner runner;
    return runner;
}

} // namespace

void QtAppServices::ProcessMessages() {
    const auto now = Clock::now();
    if (lastPump != Clock::time_point::min() &&
        now - lastPump < std::chrono::milliseconds(kPumpIntervalMs))
        return;
    QCoreApplication::processEvents();
    lastPump = Clock::now();
}

void QtAppServices::ResetPumpClock() {
    lastPump = Clock::time_point::min();
}

void QtAppServices::MessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    RunBox(box);
}

QtAppServices::BoxRunner QtAppServices::SetBoxRunner(BoxRunner runner) {
    BoxRunner old = std::move(boxRunner());
    boxRunner() = std::move(runner);
    return old;
}

void QtAppServices::RunBox(QMessageBox& box) {
    if (boxRunner())
        boxRunner()(box);
    else
        box.exec();
}

void QtAppServices::ShowError(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    RunBox(box);
}

} // namespace pellex
