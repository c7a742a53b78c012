// SPDX-License-Identifier: MIT
#include "platform/DirListing.h"

#include "platform/FileTime.h"

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pellex {

namespace {

constexpr size_t kBufferSize = size_t(64) << 10;
// O_DIRECTORY makes opening anything but a directory fail. O_NOFOLLOW is left to openAt(), since
// open() may follow a link in its last step.
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// No automount: listing a tree must not mount what lies below it.
constexpr int kStatFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

// A clear attribute bit means "off" only where the mask has it too; without the mask bit the file
// system does not say, which counts as not set here.
bool reports(const struct statx& sx, uint64_t attribute) {
    return (sx.stx_attributes_mask & attribute) && (sx.stx_attributes & attribute);
}

// statx may leave out a field it was asked for, so stx_mask decides. exact is not touched when the
// time is unknown.
uint64_t fileTime(const struct statx& sx, unsigned field, const struct statx_timestamp& ts,
                  struct timespec& exact) {
    if (!(sx.stx_mask & field))
        return kFileTimeUnknown;
    exact.tv_sec = time_t(ts.tv_sec);
    exact.tv_nsec = long(ts.tv_nsec);
    return fileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

// Divides while the value is still unsigned and shifts the epoch afterwards, so a time before 1970
// gets negative seconds but tv_nsec stays within 0 to 999999999. A remainder of 1234567 ticks
// becomes 123456700 ns.
struct timespec unixFromFileTime(uint64_t fileTime) {
    constexpr uint64_t kTicksPerSecond = 10000000;
    struct timespec t;
    t.tv_sec = time_t(int64_t(fileTime / kTicksPerSecond) - kFileTimeUnixEpochSeconds);
    t.tv_nsec = long(fileTime % kTicksPerSecond * 100);
    return t;
}

} // namespace

uint32_t nameAttributes(std::string_view name) {
    bool dotName = !name.empty() && name[0] == '.' && name != "." && name != "..";
    return dotName ? kAttrHidden : 0;
}

// A regular file ".profile" with mode 0444 and no attributes reported gives hidden 0x2, archive
// 0x20 and read-only 0x1, together 0x23.
uint32_t entryAttributes(std::string_view name, const struct statx& sx) {
    uint32_t a = nameAttributes(name);
    switch (sx.stx_mode & S_IFMT) {
    case S_IFDIR:
        a |= kAttrDirectory;
        break;
    case S_IFREG:
        // "Do not back up" is the opposite of "needs backing up".
        if (!reports(sx, STATX_ATTR_NODUMP))
            a |= kAttrArchive;
        break;
    case S_IFLNK:
        break;
    default:
        a |= kAttrSystem;
    }
    // Read-only means that nobody has a write bit: 0444 counts, 0644 does not, whoever is asking.
    if (!(sx.stx_mode & 0222) || reports(sx, STATX_ATTR_IMMUTABLE))
        a |= kAttrReadOnly;
    if (reports(sx, STATX_ATTR_COMPRESSED))
        a |= kAttrCompressed;
    // The normal bit stands alone: it is set only when no other bit is.
    return a ? a : kAttrNormal;
}

DirListing::DirListing() : buf_(new char[kBufferSize]) {}

DirListing::~DirListing() {
    close();
}

bool DirListing::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    fd_ = fd;
    dos_.enter(fd);
    return true;
}

bool DirListing::openAt(int dirFd, const char* name) {
    close();
    int fd = ::openat(dirFd, name, kOpenFlags | O_NOFOLLOW);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    fd_ = fd;
    dos_.enter(fd);
    return true;
}

int DirListing::release() {
    int fd = fd_;
    fd_ = -1; // the caller's now: close() must not close it
    close();
    return fd;
}

// May be called on a closed listing. error_ is kept, so the reason for an earlier failure can
// still be read.
void DirListing::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = false;
    dos_.enter(-1);
}

bool DirListing::rewind() {
    // Names still in the buffer belong to the old position, and eof_ would keep fill() from
    // reading again.
    pos_ = end_ = 0;
    eof_ = false;
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

// Overwrites the buffer, so the names handed out from it before are no longer valid.
bool DirListing::fill() {
    if (eof_ || fd_ < 0)
        return false;
    ssize_t n;
    do
        n = ::getdents64(fd_, buf_.get(), kBufferSize);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // A read error ends the listing like its last entry would.
        if (n < 0)
            error_ = errno;
        // Stays set until rewind(), close() or a new open, so later calls do not read again after
        // the end or an error.
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = size_t(n);
    return true;
}

bool DirListing::nextName(DirName& out) {
    if (pos_ >= end_ && !fill())
        return false;
    auto* d = reinterpret_cast<const struct dirent64*>(buf_.get() + pos_);
    // Records vary in length, so d_reclen leads to the next one. The kernel returns whole records
    // only, so pos_ ends exactly at end_.
    pos_ += d->d_reclen;
    out.Name = std::string_view(d->d_name);
    out.Type = d->d_type;
    return true;
}

bool DirListing::examineAt(int dirFd, std::string_view name, unsigned want, DirEntry& out,
                           struct statx& sx, int& error) {
    // Owner and links come with the mode, in the same call.
    unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_GID | STATX_NLINK;
    if (want & kWantSize)
        mask |= STATX_SIZE;
    if (want & kWantCreation)
        mask |= STATX_BTIME;
    if (want & kWantAccess)
        mask |= STATX_ATIME;
    if (want & kWantWrite)
        mask |= STATX_MTIME;
    if (::statx(dirFd, name.data(), kStatFlags, mask, &sx) != 0) {
        error = errno;
        return false;
    }
    // From here stx_mask counts, not want: a field that came without being asked for is filled in
    // too, and a missing size, inode or link count becomes 0.
    out.Name = name;
    out.Attributes = entryAttributes(name, sx);
    out.CreationTime = fileTime(sx, STATX_BTIME, sx.stx_btime, out.CreationExact);
    out.LastAccessTime = fileTime(sx, STATX_ATIME, sx.stx_atime, out.LastAccessExact);
    out.LastWriteTime = fileTime(sx, STATX_MTIME, sx.stx_mtime, out.LastWriteExact);
    out.Size = (sx.stx_mask & STATX_SIZE) ? sx.stx_size : 0;
    out.Mode = sx.stx_mode;
    out.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.Inode = (sx.stx_mask & STATX_INO) ? sx.stx_ino : 0;
    out.Uid = sx.stx_uid;
    out.Gid = sx.stx_gid;
    out.Links = (sx.stx_mask & STATX_NLINK) ? sx.stx_nlink : 0;
    return true;
}

// statx comes first, since its result is handed to the DOS sources. What they answer then replaces
// the values derived from POSIX.
bool DirListing::examine(const DirName& name, unsigned want, DirEntry& out) {
    struct statx sx;
    if (!examineAt(fd_, name.Name, want, out, sx, error_))
        return false;
    DosInfo dos;
    if (dos_.read(name.Name.data(), sx, want & kWantCreation, dos)) {
        // The whole word is replaced, so a dot name's hidden bit from entryAttributes is not
        // merged in here.
        if (dos.HasAttributes)
            out.Attributes = attributesFromDos(dos.Attributes, sx);
        if (dos.HasCreation && (want & kWantCreation)) {
            out.CreationTime = dos.CreationTime;
            // Derived from the same value, so both forms of the creation time agree.
            out.CreationExact = unixFromFileTime(dos.CreationTime);
        }
    }
    return true;
}

bool DirListing::searchDenied() const {
    // "." is looked up like any name, so it needs the same search right.
    struct statx sx;
    // errno is looked at only after a failure; one other than EACCES does not count as denied.
    return ::statx(fd_, ".", kStatFlags, STATX_TYPE, &sx) != 0 && errno == EACCES;
}

bool DirListing::isDirectory(const DirName& name) {
    // A link has its own type, so a link to a directory gives false, as it does with statx below.
    if (name.Type != DT_UNKNOWN)
        return name.Type == DT_DIR;
    return isDirectoryAt(fd_, name.Name.data());
}

bool DirListing::isDirectoryAt(int dirFd, const char* name) {
    struct statx sx;
    // A name that cannot be examined counts as no directory.
    return ::statx(dirFd, name, kStatFlags, STATX_TYPE, &sx) == 0 && S_ISDIR(sx.stx_mode);
}

bool DirListing::next(DirEntry& out, unsigned want) {
    DirName name;
    // An entry may vanish between reading its name and the statx; the loop then goes on to the
    // next name instead of ending the listing.
    while (nextName(name)) {
        if (examine(name, want, out))
            return true;
    }
    return false;
}

} // namespace pellex
