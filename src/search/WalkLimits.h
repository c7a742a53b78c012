// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pellex {

// What a tree walk enters, the same whichever source reads the tree: how deep
// it goes, whether it crosses into another file system, and which names it
// passes over. The sources apply it where they decide what to open, so what it
// keeps out is never opened nor read.
class WalkLimits {
public:
    static constexpr uint32_t kNoDepth = UINT32_MAX;

    // The start is depth 0, its entries depth 1. A directory at maxDepth is
    // listed (its heading) but not entered.
    uint32_t maxDepth = kNoDepth;
    // A sub-directory on another device than the start is listed, not entered.
    bool oneFileSystem = false;

    // A glob without '/' matches an entry's name; with one, its path below the
    // start ("a/b/name"), '*' and '?' not crossing a '/', and a leading '/'
    // only anchoring it there. An excluded entry, file or directory, is not
    // listed; an excluded directory is not opened either.
    void exclude(std::string glob);
    bool excludes() const { return !nameGlobs_.empty() || !pathGlobs_.empty(); }
    // Whether the entry name (NUL-terminated) of the directory below the start
    // (below: "" for the start, else ending in "/") is excluded. scratch is
    // the caller's, so threads can ask at once.
    bool excluded(std::string_view below, const char* name, std::string& scratch) const;
    // Whether path globs need the directory below the start at all.
    bool needsPaths() const { return !pathGlobs_.empty(); }

    // Whether any limit applies (a walk without any pays for none).
    bool any() const { return maxDepth != kNoDepth || oneFileSystem || excludes(); }
    // Whether a directory at depth is listed but not entered.
    bool stopsAt(size_t depth) const { return maxDepth != kNoDepth && depth >= maxDepth; }

private:
    std::vector<std::string> nameGlobs_, pathGlobs_;
};

// The device of a sub-directory name (NUL-terminated) in the open directory
// dirFd, without following a link or triggering an automount; false when it
// cannot be looked up.
bool deviceOfEntry(int dirFd, const char* name, dev_t& device);
// The device of an open directory.
bool deviceOf(int fd, dev_t& device);

} // namespace pellex
