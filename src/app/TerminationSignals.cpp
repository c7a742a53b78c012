// SPDX-License-Identifier: MIT
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pellex {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
int wakeFds[2] = {-1, -1}; // read end, write end
volatile sig_atomic_t closing = 0;

void wakeEventLoop(int signal) {
    if (closing) {
        // Asked again: the event loop may be stuck and never close the windows.
        // End now, as the signal's default would have; it is delivered once the
        // handler returns, since the handler blocks it meanwhile.
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(signal, &defaultAction, nullptr);
        ::raise(signal);
        return;
    }
    closing = 1;
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without a pipe the signals keep their default: the program ends
    closing = 0;
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::closeWindows);

    struct sigaction action = {};
    action.sa_handler = wakeEventLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Past the event loop nothing would close the windows: the default again.
    for (int signal : kSignals)
        std::signal(signal, SIG_DFL);
}

void TerminationSignals::closeWindows() {
    char drained[16];
    while (::read(wakeFds[0], drained, sizeof drained) > 0) {
    }
    // Owned windows (dialogs, status windows) go with their owner.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->parentWidget())
            window->close();
    QCoreApplication::quit();
}

} // namespace pellex
