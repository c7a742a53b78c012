// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace pellex {

// The Qt platforms a window program would try, in order, and the X display
// it would open there.
struct DisplayRequest {
    std::vector<std::string> platforms; // e.g. {"xcb"}, {"wayland", "xcb"}, {"offscreen"}
    std::string xDisplay;               // the -display option; empty: $DISPLAY
};

// The choice Qt makes from QT_QPA_PLATFORM and XDG_SESSION_TYPE, or from the
// options "-platform NAME" and "-display NAME" when given (not empty).
DisplayRequest displayRequestFor(const std::string& platformOption,
                                 const std::string& displayOption);

// Whether one of the requested platforms can start: "xcb" when the X server
// accepts a connection, "wayland" when the compositor's socket does, and any
// other (offscreen, minimal, vnc, eglfs, ...) always, since it needs no display.
bool canOpenDisplay(const DisplayRequest& request);

} // namespace pellex
