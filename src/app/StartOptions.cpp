// SPDX-License-Identifier: MIT
#include "app/StartOptions.h"

#include "platform/DisplayProbe.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace pellex {

namespace {

// Options QGuiApplication and QApplication take from the command line: with the
// value as the next argument, without a value, and as one argument name=value.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {"platform",
                                                                  "platformpluginpath",
                                                                  "platformtheme",
                                                                  "plugin",
                                                                  "qwindowgeometry",
                                                                  "qwindowtitle",
                                                                  "qwindowicon",
                                                                  "display",
                                                                  "geometry",
                                                                  "title",
                                                                  "icon",
                                                                  "style",
                                                                  "stylesheet",
                                                                  "session"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};
// These match only the part before '='. "style" is in both lists, so "-style fusion" and
// "-style=fusion" both pass, while "-platform=xcb" is refused as unknown.
constexpr std::array<std::string_view, 3> kQtOptionsWithInlineValue = {"style", "stylesheet",
                                                                       "qmljsdebugger"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view s) {
    return std::find(names.begin(), names.end(), s) != names.end();
}

constexpr const char* kNoDisplay =
    "pellex: no display found (DISPLAY and WAYLAND_DISPLAY are unset or unusable); pellex-list "
    "writes the same listing without one\n";

} // namespace

// One pass from left to right, in which help, version or the first error returns at once. So
// "--help --bogus" shows the help, while "--bogus --help" is refused.
StartOptions parseStartOptions(int argc, const char* const* argv) {
    StartOptions options;
    bool optionsEnded = false;
    // Checked only after the loop, so a later --help still wins over a surplus directory.
    int directories = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test comes before arg[0] because an argument may be empty. A lone "-" has size
        // 1 and is therefore taken as a directory name, as is anything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.directory = arg;
            ++directories;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.action = StartOptions::Action::ShowHelp;
            return options;
        } else if (arg == "-v" || arg == "--version") {
            options.action = StartOptions::Action::ShowVersion;
            return options;
        } else {
            // Qt reads its options with one dash or two; a few also as name=value.
            std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
            const size_t equals = name.find('=');
            const bool inlineValue = equals != std::string_view::npos &&
                                     contains(kQtOptionsWithInlineValue, name.substr(0, equals));
            if (contains(kQtOptionsWithValue, name)) {
                // An option that needs a value cannot be the last argument; this check also keeps
                // argv[i] below within argc.
                if (i + 1 >= argc) {
                    options.action = StartOptions::Action::RefuseUsage;
                    options.error = "option '" + std::string(arg) + "' needs a value";
                    return options;
                }
                // Steps over the value so that it is not counted as a directory: in "-style fusion
                // /tmp" only /tmp is one. The value is taken as it stands, even if it begins with
                // a dash.
                ++i;
                // Only these two values are kept, because the display check in answerWithoutWindow
                // needs them. If an option is repeated, the last value wins.
                if (name == "platform")
                    options.platform = argv[i];
                else if (name == "display")
                    options.display = argv[i];
            } else if (!inlineValue && !contains(kQtFlags, name)) {
                options.action = StartOptions::Action::RefuseUsage;
                options.error = "unknown option '" + std::string(arg) + "'";
                return options;
            }
        }
    }
    // By now options.directory holds the last name given, but the refusal keeps it from being
    // used.
    if (directories > 1) {
        options.action = StartOptions::Action::RefuseUsage;
        options.error = "only one DIRECTORY can be listed";
    }
    return options;
}

std::string startHelpText() {
    return "Usage: pellex [OPTION] [DIRECTORY]\n"
           "Open the Trelm Pellex window. It lists a directory, or the whole tree below it,\n"
           "one line per file: the path or name, the creation, last-access and last-write\n"
           "times, the attributes and the sizes; the listing can be saved as comma- or\n"
           "tab-delimited text and printed. With DIRECTORY the window opens listing it.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "\n"
           "The window needs a display (X11 or Wayland). Without one, pellex-list writes\n"
           "the same listing to standard output or a file: see pellex-list --help.\n";
}

// The requested action is settled first, then the directory, then the display, so a bad directory
// is reported even where no display exists. The status is 0 for an answered request, 2 for a
// refused command line and 1 when the window cannot start.
std::optional<int> answerWithoutWindow(const StartOptions& options) {
    switch (options.action) {
    case StartOptions::Action::ShowHelp:
        std::fputs(startHelpText().c_str(), stdout);
        return 0;
    case StartOptions::Action::ShowVersion:
        std::printf("pellex %s\n", PELLEX_VERSION);
        return 0;
    case StartOptions::Action::RefuseUsage:
        std::fprintf(stderr, "pellex: %s\nTry 'pellex --help' for more information.\n",
                     options.error.c_str());
        return 2;
    // The one action that goes on to the checks below; the others have returned.
    case StartOptions::Action::StartWindow:
        break;
    }
    if (!options.directory.empty()) {
        struct stat st;
        // Gives 0 for a directory, stat's own errno when the call fails, and ENOTDIR for anything
        // else that exists. A regular file such as /etc/passwd is thus reported as not being a
        // directory, while a symbolic link to a directory passes, since stat follows links.
        const int error = ::stat(options.directory.c_str(), &st) != 0 ? errno
                          : S_ISDIR(st.st_mode)                       ? 0
                                                                      : ENOTDIR;
        if (error != 0) {
            std::fprintf(stderr, "pellex: cannot list %s: %s\n", options.directory.c_str(),
                         std::strerror(error));
            return 1;
        }
    }
    // Uses the platform and display taken from the command line, so the probe takes account of the
    // same options that Qt will read later.
    if (!canOpenDisplay(displayRequestFor(options.platform, options.display))) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    // An empty result, unlike status 0, tells main to go on and build the window.
    return std::nullopt;
}

} // namespace pellex
