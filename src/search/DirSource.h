// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DirListing.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>

namespace pellex {

// How the walk opens a sub-directory: never through a link.
inline constexpr int kSubDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// "." and "..": never a row or a sub-directory of their own.
inline bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

// An open's errno saying the entry is no longer a directory there: it went
// away between the directory read and the open.
inline bool vanishedError(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

inline bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

// How opening a directory of the walk went.
enum class DirOpen : uint8_t {
    Opened,
    Failed,   // cannot be listed: reported
    Vanished, // no longer a directory there: passed over in silence
    Limited,  // listed but not entered (WalkLimits): never opened
};

// Whether the walk enters a directory so opened: it gets a frame, and leave().
inline bool framed(DirOpen r) {
    return r == DirOpen::Opened || r == DirOpen::Failed;
}

// One entry of a directory's first pass, in listing order.
struct PassEntry {
    enum Kind : uint8_t {
        Skipped,    // needs no statx: a directory, or a dot name already known hidden
        Unexamined, // vanished or refused between the read and the statx
        Examined,
    } kind = Skipped;
    DirEntry entry; // Examined
};

// The file-system side of the tree walk, one directory at a time in walk order:
// the directories it opens, the entries of their first pass, and the
// sub-directories their second pass found. The tree walk asks for each in
// turn, in this order, and a source may rely on it:
//
//   openStart, then for every directory opened (Opened or Failed):
//     if Opened: nextEntry... until false or a cancel, then endFirstPass
//     nextSub... until false or a cancel; a true one is followed by openSub
//       (unless a cancel came first) and, unless Vanished or Limited, by the
//       calls for that sub-directory
//     leave
//
// Three implementations: DirReader reads on the calling thread; ReadAhead runs a
// DirReader on a second thread and replays its answers; PooledReader keeps many
// calls in flight on a pool of threads, for file systems where each is a round
// trip.
class DirSource {
public:
    virtual ~DirSource() = default;

    // The start directory, path ending in "/". error is set unless Opened.
    virtual DirOpen openStart(const std::string& path, int& error) = 0;
    // The sub-directory nextSub gave last, inside the innermost directory.
    virtual DirOpen openSub(int& error) = 0;
    // The next entry of the first pass of the directory just opened; false at
    // its end. The entry stays valid until the next call.
    virtual bool nextEntry(const PassEntry*& entry) = 0;
    // Ends the first pass, at its end or before (after a cancel), and reads the
    // second. True when the entries could not be examined (names readable, no
    // search right): the directory then has no sub-directories to walk.
    virtual bool endFirstPass() = 0;
    // The next sub-directory of the innermost directory and the count of the
    // other second-pass entries before it; false when none is left, others then
    // counting the entries after the last. name stays valid until the next call.
    virtual bool nextSub(uint32_t& others, std::string_view& name) = 0;
    // Done with the innermost directory (also when it was not opened).
    virtual void leave() = 0;
    // Directories opened (Opened or Failed) and not yet left, as the row side
    // sees it: its own stack of directories has this depth. For checks.
    virtual size_t depth() const = 0;
    // Names read from the file system so far; any thread may ask.
    virtual uint64_t entriesRead() const = 0;

    // Called at least every 100 ms while the source waits on the file system
    // for an answer, on the thread that asked.
    std::function<void()> whileWaiting;
};

} // namespace pellex
