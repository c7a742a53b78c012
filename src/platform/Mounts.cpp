// SPDX-License-Identifier: MIT
#include "platform/Mounts.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace pellex {

namespace {

// Kernel and desktop file systems that present no user files.
constexpr std::array<std::string_view, 26> kPseudoTypes = {
    "autofs",          "binfmt_misc", "bpf",       "cgroup",   "cgroup2", "configfs",
    "debugfs",         "devpts",      "devtmpfs",  "efivarfs", "fusectl", "hugetlbfs",
    "mqueue",          "nfsd",        "nsfs",      "proc",     "pstore",  "rootfs",
    "rpc_pipefs",      "securityfs",  "selinuxfs", "sysfs",    "tracefs", "fuse.portal",
    "fuse.gvfsd-fuse", "fuse.lxcfs"};

bool isUnder(std::string_view path, std::string_view dir) {
    return path.size() >= dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           (path.size() == dir.size() || path[dir.size()] == '/' || dir == "/");
}

// The kernel writes space, tab, newline and backslash in names as \ooo.
std::string unescape(std::string_view field) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> splitSpaces(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

} // namespace

bool isPseudoFileSystem(const Mount& mount) {
    if (std::find(kPseudoTypes.begin(), kPseudoTypes.end(), mount.type) != kPseudoTypes.end())
        return true;
    for (std::string_view tree : {"/proc", "/sys", "/dev"})
        if (isUnder(mount.path, tree))
            return true;
    return (mount.type == "tmpfs" || mount.type == "ramfs") && isUnder(mount.path, "/run");
}

std::vector<Mount> parseMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = splitSpaces(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        if (fields.size() < 9 || fields[4].empty() || fields[4][0] != '/')
            continue;
        auto dash = std::find(fields.begin() + 6, fields.end(), "-");
        if (fields.end() - dash < 3)
            continue;
        Mount m{unescape(fields[4]), unescape(dash[2]), unescape(dash[1])};
        if (m.source.empty())
            m.source = "none";
        // A later mount on the same point hides the earlier one.
        auto same = std::find_if(mounts.begin(), mounts.end(),
                                 [&](const Mount& o) { return o.path == m.path; });
        if (same != mounts.end())
            *same = std::move(m);
        else
            mounts.push_back(std::move(m));
    }
    // The process root is always a drive, even where no mount is listed for it (a
    // chroot sees only the mounts below its root) or where it is a pseudo file
    // system (an initramfs rootfs).
    auto root =
        std::find_if(mounts.begin(), mounts.end(), [](const Mount& m) { return m.path == "/"; });
    Mount rootMount = root != mounts.end() ? *root : Mount{"/", "none", "rootfs"};
    std::erase_if(mounts, [](const Mount& m) { return m.path == "/" || isPseudoFileSystem(m); });
    mounts.push_back(std::move(rootMount));
    std::sort(mounts.begin(), mounts.end(),
              [](const Mount& a, const Mount& b) { return a.path < b.path; });
    return mounts;
}

std::vector<Mount> mountedFileSystems() {
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto mounts = parseMountInfo(text.str());
    // Containers bind single files (/etc/hosts); only directories can be listed.
    std::erase_if(mounts, [](const Mount& m) {
        struct stat st;
        return ::fstatat(AT_FDCWD, m.path.c_str(), &st, AT_NO_AUTOMOUNT) != 0 ||
               !S_ISDIR(st.st_mode);
    });
    return mounts;
}

int driveOf(const std::vector<Mount>& mounts, std::string_view path) {
    int best = -1;
    for (size_t i = 0; i < mounts.size(); ++i) {
        if (isUnder(path, mounts[i].path) &&
            (best < 0 || mounts[i].path.size() > mounts[size_t(best)].path.size()))
            best = int(i);
    }
    return best;
}

} // namespace pellex
