// SPDX-License-Identifier: MIT
#include "dialogs/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace pellex::MessageBoxes {

namespace {

// A local static is built on first use, so a caption can be set whatever the order in which static
// objects are built.
QString& errorCaption() {
    static QString caption;
    return caption;
}

Runner& runner() {
    static Runner r;
    return r;
}

} // namespace

void show(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    run(box);
}

void showError(const QString& message) {
    const QString caption =
        errorCaption().isEmpty() ? QApplication::applicationDisplayName() : errorCaption();
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    run(box);
}

void setErrorCaption(const QString& caption) {
    errorCaption() = caption;
}

// The old runner is moved out before the new one goes in, so a test can hand the result back to
// restore it.
Runner setRunner(Runner r) {
    Runner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

// An empty std::function tests false and would throw if called. The box lives on its caller's
// stack, so a runner must not keep the reference.
void run(QMessageBox& box) {
    if (runner())
        runner()(box);
    else
        box.exec();
}

} // namespace pellex::MessageBoxes
