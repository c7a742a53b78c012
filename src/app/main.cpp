// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"

int main(int argc, char** argv) {
    // Help, version and the reasons not to start are answered without a display.
    const pellex::StartOptions options = pellex::parseStartOptions(argc, argv);
    if (const auto status = pellex::answerWithoutWindow(options))
        return *status;
    pellex::Application app(argc, argv);
    // Whatever escapes the window's life is shown; the program still ends with 0.
    pellex::guarded([&options] {
        pellex::MainWindow window;
        if (options.directory.empty())
            window.show();
        else
            window.showListing(options.directory);
        QApplication::exec();
    });
    return 0;
}
