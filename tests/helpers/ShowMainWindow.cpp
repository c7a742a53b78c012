// SPDX-License-Identifier: MIT
// Opens the main window as pellex does and says where it showed: its frame, then
// the available area of its screen, each as "left top width height" on a line of
// standard output. The window then closes as by its close box.
#include "app/Application.h"
#include "app/MainWindow.h"

#include <QRect>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QRect& r) {
    std::printf("%d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
}

} // namespace

int main(int argc, char** argv) {
    pellex::Application app(argc, argv);
    pellex::MainWindow window;
    window.show();
    // Once shown, the frame is known.
    QTimer::singleShot(0, &window, [&window] {
        say(window.frameGeometry());
        say(window.screen()->availableGeometry());
        std::fflush(stdout);
        window.close();
    });
    return QApplication::exec();
}
