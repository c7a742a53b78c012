// SPDX-License-Identifier: MIT
// Stands in for the window program with its event loop stuck in long work: it
// takes the session signals as pellex does, says "stuck" on its standard output
// from inside the loop, and never returns to it.
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pellex::TerminationSignals sessionSignals(&app);
    QTimer::singleShot(0, &app, [] {
        [[maybe_unused]] const ssize_t n = ::write(1, "stuck\n", 6);
        for (;;)
            ::pause();
    });
    return app.exec();
}
