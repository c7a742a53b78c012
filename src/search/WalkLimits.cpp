// SPDX-License-Identifier: MIT
#include "search/WalkLimits.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace pellex {

// Sorts exclusion globs into two lists by whether they hold a '/', matches directory entries
// against them, and looks up the device of an entry or an open directory. Matching changes no
// member and builds its path in the caller's buffer, so globs must be added before threads start
// asking. Both lookups write device only on success.
void WalkLimits::exclude(std::string glob) {
    if (glob.find('/') == std::string::npos) {
        nameGlobs_.push_back(std::move(glob));
        return;
    }
    // Paths below the start have no leading "/": one there anchors the glob at the start.
    if (glob.front() == '/')
        glob.erase(0, 1);
    pathGlobs_.push_back(std::move(glob));
}

bool WalkLimits::excluded(std::string_view below, const char* name, std::string& scratch) const {
    for (const std::string& g : nameGlobs_) {
        if (::fnmatch(g.c_str(), name, 0) == 0)
            return true;
    }
    if (pathGlobs_.empty())
        return false;
    scratch.assign(below);
    scratch.append(name);
    for (const std::string& g : pathGlobs_) {
        if (::fnmatch(g.c_str(), scratch.c_str(), FNM_PATHNAME) == 0)
            return true;
    }
    return false;
}

bool deviceOfEntry(int dirFd, const char* name, dev_t& device) {
    struct statx sx;
    if (::statx(dirFd, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0)
        return false;
    device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    return true;
}

bool deviceOf(int fd, dev_t& device) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    device = st.st_dev;
    return true;
}

} // namespace pellex
