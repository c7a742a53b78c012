// SPDX-License-Identifier: MIT
#include "search/DirReader.h"

#include "platform/Assert.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {

DirReader::~DirReader() {
    for (const Frame& f : stack_) {
        if (f.fd >= 0)
            ::close(f.fd);
    }
}

DirOpen DirReader::openStart(const std::string& path, int& error) {
    path_ = path;
    startLength_ = path.size();
    const bool ok = list_.open(path_);
    if (ok && limits_.oneFileSystem)
        startDevKnown_ = deviceOf(list_.fd(), startDev_);
    return opened(ok, error);
}

DirOpen DirReader::openSub(int& error) {
    PELLEX_ASSERT(!stack_.empty() && !list_.isOpen());
    const Frame& top = stack_.back();
    // Right after nextSub gave this name, with the path at the innermost directory.
    PELLEX_ASSERT(top.nextSub > 0 && top.nextSub <= top.subs.size());
    PELLEX_ASSERT(path_.size() == top.pathLength);
    const SubDir& s = top.subs[top.nextSub - 1];
    const char* name = top.names.c_str() + s.nameOffset;
    if (limited_ && staysOut(name))
        return DirOpen::Limited;
    path_.resize(top.pathLength);
    path_.append(name, s.nameLength);
    path_ += '/';
    if (!openSubDir(name) && vanishedError(list_.error())) {
        path_.resize(top.pathLength);
        return DirOpen::Vanished;
    }
    return opened(list_.isOpen(), error);
}

// A directory that cannot be listed still gets its frame, with nothing to walk.
DirOpen DirReader::opened(bool ok, int& error) {
    tried_ = refused_ = 0;
    if (ok)
        return DirOpen::Opened;
    error = list_.error();
    Frame f;
    f.pathLength = path_.size();
    push(std::move(f));
    return DirOpen::Failed;
}

bool DirReader::nextEntry(const PassEntry*& entry) {
    bool lent = false;
    return nextEntry(entry, false, lent);
}

bool DirReader::nextEntry(const PassEntry*& entry, bool lend, bool& lent) {
    lent = false;
    DirName n;
    if (!list_.nextName(n))
        return false;
    entriesRead_.store(entriesRead_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    entry = &entry_;
    // Directories need no statx, nor do dot names when hidden files are not
    // shown and no DOS attributes here could say otherwise.
    if (n.Type == DT_DIR ||
        (!showHidden_ && list_.nameDecidesHidden() && (nameAttributes(n.Name) & kAttrHidden))) {
        entry_.kind = PassEntry::Skipped;
        return true;
    }
    if (limited_ && excludedHere(n.Name.data())) {
        entry_.kind = PassEntry::Skipped;
        return true;
    }
    if (lend && mayLend()) {
        entry_.kind = PassEntry::Unexamined;
        entry_.entry.Name = n.Name;
        lent = true;
        return true;
    }
    ++tried_;
    if (list_.examine(n, want_, entry_.entry)) {
        entry_.kind = PassEntry::Examined;
    } else {
        // Gone since the read: as if never listed. Refused: counted, so a
        // directory whose entries all refuse is reported.
        entry_.kind = PassEntry::Unexamined;
        refused_ += list_.error() == EACCES;
    }
    return true;
}

bool DirReader::endFirstPass() {
    PELLEX_ASSERT(list_.isOpen());
    Frame f;
    f.pathLength = path_.size();
    if (list_.rewind())
        readSubDirs(f);
    // Names readable, entries not: every statx was refused or, where the pass
    // needed none, a look-up of "." is. Sub-directories of such a directory
    // cannot be opened either: one report for the directory, not one for each.
    bool denied = tried_ > 0 ? allRefused() : !f.subs.empty() && list_.searchDenied();
    if (denied) {
        f.subs.clear();
        f.othersAfter = 0;
    }
    f.listed = true;
    f.fd = list_.release();
    PELLEX_ASSERT(f.fd >= 0 && !list_.isOpen());
    push(std::move(f));
    return denied;
}

void DirReader::push(Frame&& f) {
    PELLEX_ASSERT(stack_.empty() || f.pathLength > stack_.back().pathLength);
    try {
        stack_.push_back(std::move(f));
    } catch (...) {
        if (f.fd >= 0)
            ::close(f.fd);
        throw;
    }
    setAsideOldest();
    PELLEX_ASSERT(openFrames() <= keepOpen_ + 1);
}

bool DirReader::nextSub(uint32_t& others, std::string_view& name) {
    PELLEX_ASSERT(!stack_.empty());
    Frame& f = stack_.back();
    if (f.nextSub >= f.subs.size()) {
        others = f.othersAfter;
        return false;
    }
    const SubDir& s = f.subs[f.nextSub++];
    others = s.othersBefore;
    name = std::string_view(f.names).substr(s.nameOffset, s.nameLength);
    return true;
}

void DirReader::leave() {
    PELLEX_ASSERT(!stack_.empty());
    size_t top = stack_.size() - 1;
    if (top > 0 && stack_[top - 1].listed && stack_[top - 1].fd < 0) {
        stack_[top - 1].fd = reopen(top - 1);
        if (stack_[top - 1].fd < 0 && outOfDescriptors(errno) && setAsideAllButTop())
            stack_[top - 1].fd = reopen(top - 1);
    }
    if (stack_[top].fd >= 0)
        ::close(stack_[top].fd);
    stack_.pop_back();
    if (!stack_.empty())
        path_.resize(stack_.back().pathLength);
    PELLEX_ASSERT(openFrames() <= keepOpen_ + 1);
}

// Opens a sub-directory of the top of the stack. Out of descriptors, the ones
// kept only for speed are closed first and the open tried again.
bool DirReader::openSubDir(const char* name) {
    if (list_.openAt(stack_.back().fd, name))
        return true;
    if (!outOfDescriptors(list_.error()) || !setAsideAllButTop())
        return false;
    return list_.openAt(stack_.back().fd, name);
}

bool DirReader::setAsideAllButTop() {
    keepOpen_ = 1;
    bool any = false;
    for (size_t i = 0; i + 1 < stack_.size(); ++i) {
        Frame& f = stack_[i];
        if (f.fd < 0)
            continue;
        setAside(f);
        any = true;
    }
    return any;
}

void DirReader::readSubDirs(Frame& f) {
    DirName n;
    uint32_t others = 0;
    while (list_.nextName(n)) {
        if (isDotName(n.Name) || (limited_ && excludedHere(n.Name.data())) ||
            !list_.isDirectory(n)) {
            ++others;
            continue;
        }
        f.subs.push_back({others, uint32_t(f.names.size()), uint32_t(n.Name.size())});
        f.names.append(n.Name);
        f.names += '\0';
        others = 0;
    }
    f.othersAfter = others;
}

// An entry of the directory being read that the walk passes over.
bool DirReader::excludedHere(const char* name) {
    return limits_.excludes() &&
           limits_.excluded(std::string_view(path_).substr(startLength_), name, scratch_);
}

// Whether the sub-directory name of the innermost directory is listed without
// being entered: deep enough, or on another file system (looked up without
// triggering an automount, and only when asked for).
bool DirReader::staysOut(const char* name) {
    if (limits_.stopsAt(stack_.size()))
        return true;
    dev_t device = 0;
    return limits_.oneFileSystem && startDevKnown_ &&
           deviceOfEntry(stack_.back().fd, name, device) && device != startDev_;
}

void DirReader::setAsideOldest() {
    if (stack_.size() <= keepOpen_ + 1)
        return;
    Frame& f = stack_[stack_.size() - 1 - keepOpen_];
    if (f.fd >= 0)
        setAside(f);
}

// Closes the frame's directory, remembering which it was for the way back up.
void DirReader::setAside(Frame& f) {
    struct stat st;
    f.idKnown = ::fstat(f.fd, &st) == 0;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    ::close(f.fd);
    f.fd = -1;
}

// Frames holding a descriptor: the start and the keepOpen_ innermost at most.
size_t DirReader::openFrames() const {
    size_t n = 0;
    for (const Frame& f : stack_)
        n += f.fd >= 0;
    return n;
}

bool DirReader::sameDir(int fd, const Frame& f) const {
    struct stat st;
    if (!f.idKnown)
        return true;
    return ::fstat(fd, &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino;
}

// Opens a set-aside directory again: through ".." of its child on top of the
// stack, or, when that is not the same directory any more, by short steps down
// from the nearest ancestor still open.
int DirReader::reopen(size_t index) {
    const Frame& child = stack_[index + 1];
    if (child.fd >= 0) {
        int fd = ::openat(child.fd, "..", kSubDirFlags);
        if (fd >= 0 && sameDir(fd, stack_[index]))
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    size_t a = index;
    while (a > 0 && stack_[a - 1].fd < 0)
        --a;
    if (a == 0)
        return -1;
    int base = stack_[a - 1].fd;
    int fd = base;
    std::string name;
    for (size_t i = a; i <= index && fd >= 0; ++i) {
        size_t from = stack_[i - 1].pathLength;
        name.assign(path_, from, stack_[i].pathLength - from - 1);
        int next = ::openat(fd, name.c_str(), kSubDirFlags);
        if (fd != base)
            ::close(fd);
        fd = next;
    }
    if (fd >= 0 && !sameDir(fd, stack_[index])) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace pellex
