// SPDX-License-Identifier: MIT
#include "platform/InstallDir.h"

#include <climits>
#include <string_view>
#include <unistd.h>

namespace pellex {

namespace {

// Derives the installation prefix from the running executable's path, keeps it for the life of the
// process, and builds the data and helper program paths under it.
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view kLibexec = "/libexec/pellex";

// The folder that holds bin/ and libexec/, without its trailing "/".
std::string findPrefix() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "/usr"; // no /proc: assume the usual prefix
    // readlink writes no terminator; the size passed above reserves this byte.
    exe[n] = '\0';
    std::string dir = parentOf(exe);
    // Both /usr/bin/x and /usr/libexec/pellex/x give /usr.
    std::string prefix =
        dir.ends_with(kLibexec) ? dir.substr(0, dir.size() - kLibexec.size()) : parentOf(dir);
    // The root becomes empty because callers append a part starting with "/".
    return prefix == "/" ? "" : prefix;
}

const std::string& prefix() {
    static const std::string dir = findPrefix();
    return dir;
}

} // namespace

std::string dataDir() {
    return prefix() + "/share/pellex";
}

std::string dataFile(const std::string& name) {
    return dataDir() + "/" + name;
}

std::string libexecFile(const std::string& name) {
    return prefix() + std::string(kLibexec) + "/" + name;
}

} // namespace pellex
