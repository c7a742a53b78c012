// SPDX-License-Identifier: MIT
#include "platform/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pellex {

namespace {

std::string envOr(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Asks the X server itself, as Qt's xcb platform would: an X display also needs
// the right cookie, which only a real connection checks. libxcb is loaded at run
// time so that the program does not link it; it is there wherever Qt's xcb
// platform is, and where it is not, that platform cannot start either.
bool xServerAccepts(const std::string& display) {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool accepted = false;
    if (connect && hasError && disconnect) {
        // xcb_connect never returns null; a failed connection carries its error.
        void* connection = connect(display.empty() ? nullptr : display.c_str(), nullptr);
        accepted = hasError(connection) == 0;
        disconnect(connection);
    }
    ::dlclose(xcb);
    return accepted;
}

// The compositor's socket, found as libwayland-client finds it.
bool waylandCompositorAccepts() {
    if (!envOr("WAYLAND_SOCKET").empty())
        return true; // a connection handed down by the compositor itself
    const std::string name = envOr("WAYLAND_DISPLAY", "wayland-0");
    std::string path = name;
    if (name.front() != '/') {
        const std::string runtime = envOr("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepted =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

} // namespace

DisplayRequest displayRequestFor(const std::string& platformOption,
                                 const std::string& displayOption) {
    std::string names = platformOption.empty() ? envOr("QT_QPA_PLATFORM") : platformOption;
    if (names.empty())
        names = envOr("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    DisplayRequest request;
    request.xDisplay = displayOption;
    // "name:option=value;other": a list to try in order, each with its own options.
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        std::string_view entry(names.data() + start, end - start);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty())
            request.platforms.emplace_back(entry);
        start = end + 1;
    }
    return request;
}

bool canOpenDisplay(const DisplayRequest& request) {
    for (const std::string& platform : request.platforms) {
        if (platform == "xcb") {
            if (xServerAccepts(request.xDisplay))
                return true;
        } else if (platform.rfind("wayland", 0) == 0) {
            if (waylandCompositorAccepts())
                return true;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace pellex
