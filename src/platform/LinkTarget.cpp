// SPDX-License-Identifier: MIT
#include "platform/LinkTarget.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace pellex {

namespace {

// readlinkat into target, grown until the whole target fits.
bool readAt(int dirFd, const char* name, std::string& target) {
    target.resize(256);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name, target.data(), target.size());
        if (n < 0)
            return false;
        if (size_t(n) < target.size()) {
            target.resize(size_t(n));
            return true;
        }
        target.resize(target.size() * 2);
    }
}

// The folder holding the last part of path, opened by steps of whole names each
// shorter than PATH_MAX; -1 with errno set when one cannot be opened.
int openParent(const std::string& path, size_t nameStart) {
    int fd = path[0] == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                            : ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t from = 0;
    while (fd >= 0 && from < nameStart) {
        // As many whole names as fit in one step.
        size_t to = from;
        while (to < nameStart) {
            const size_t slash = path.find('/', to + 1);
            const size_t end = slash == std::string::npos || slash > nameStart ? nameStart : slash;
            if (end - from >= PATH_MAX - 1 && to > from)
                break;
            to = end;
        }
        // Each step after the first is relative to the folder the last one opened.
        size_t start = from;
        while (from > 0 && start < to && path[start] == '/')
            ++start;
        const std::string step = path.substr(start, to - start);
        const int next =
            step.empty() ? ::dup(fd) : ::openat(fd, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
        from = to;
    }
    return fd;
}

} // namespace

bool readLinkTarget(const std::string& path, std::string& target) {
    if (path.size() < PATH_MAX)
        return readAt(AT_FDCWD, path.c_str(), target);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() - slash - 1 >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int dir = openParent(path, slash);
    if (dir < 0)
        return false;
    const bool ok = readAt(dir, path.c_str() + slash + 1, target);
    const int error = errno;
    ::close(dir);
    errno = error;
    return ok;
}

} // namespace pellex
