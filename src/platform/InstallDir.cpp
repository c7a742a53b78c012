#include "platform/InstallDir.h"

#include <climits>
#include <unistd.h>

namespace pellex {

namespace {

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string findDataDir() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "/usr/share/pellex"; // no /proc: assume the usual prefix
    exe[n] = '\0';
    std::string prefix = parentOf(parentOf(exe));
    return (prefix == "/" ? "" : prefix) + "/share/pellex";
}

} // namespace

std::string dataDir() {
    static const std::string dir = findDataDir();
    return dir;
}

std::string dataFile(const std::string& name) {
    return dataDir() + "/" + name;
}

} // namespace pellex
