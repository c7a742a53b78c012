// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// One mounted file system: what the directory chooser offers as a "drive".
// Paths are raw bytes, as the kernel reports them.
struct Mount {
    std::string path;   // mount point
    std::string source; // device or server, "none" when the kernel gives none
    std::string type;   // file system type, e.g. "ext4", "fuse.sshfs"
};

// File systems that hold no user files (proc, sysfs, cgroup, ...), and the
// memory file systems under the system's runtime trees (/dev, /run, /sys, /proc).
bool isPseudoFileSystem(const Mount& mount);

// Parses the text of /proc/<pid>/mountinfo: pseudo file systems left out, one
// entry per mount point (the mount on top wins), ordered by mount path.
// Malformed lines are skipped. The process root "/" always comes first, with
// source "none" and type "rootfs" when the text lists no mount for it.
std::vector<Mount> parseMountInfo(std::string_view text);

// The mounted file systems of this process whose mount point is a directory;
// only "/" when /proc is not available.
std::vector<Mount> mountedFileSystems();

// Position in `mounts` of the mount an absolute path lies on (the longest
// mount path that is a whole-component prefix of it); -1 when none is.
int driveOf(const std::vector<Mount>& mounts, std::string_view path);

} // namespace pellex
