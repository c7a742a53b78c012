// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace pellex {

// What `pellex [OPTION]... [DIRECTORY]` asks for. Read before the application
// object exists, so that --help and --version need no display; Qt's own options
// (-platform, -style, ...) are passed over and left to Qt.
struct StartOptions {
    enum class Action { StartWindow, ShowHelp, ShowVersion, RefuseUsage };
    Action action = Action::StartWindow;
    std::string directory; // the folder to list at once; empty for none
    std::string platform;  // Qt's -platform option
    std::string display;   // Qt's -display option
    std::string error;     // why the command line is refused
};

StartOptions parseStartOptions(int argc, const char* const* argv);

// The short help that --help writes.
std::string startHelpText();

// Everything that ends the program before the window is built: the help, the
// version, a refused command line, a directory that cannot be listed, and no
// display to show the window on. Writes its message and gives the exit status;
// nothing when the window should start.
std::optional<int> answerWithoutWindow(const StartOptions& options);

} // namespace pellex
