// SPDX-License-Identifier: MIT
#include "platform/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace pellex {

namespace {

// A slash at index 0 is itself the folder: "/x" gives "/", where a plain cut would give an empty
// string that open() rejects. "a/b/c" gives "a/b" and a bare name gives ".".
std::string dirOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == 0)
        return "/";
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The errors taken to mean that the kernel or file system lacks a renameat2() flag; only these let
// installTemporary() fall back to a plain rename.
bool unsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

bool onPseudoFileSystem(int fd) {
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC);
}

// Temporaries a fatal signal must take along. A slot is claimed, filled, then
// published by its folder descriptor; the handler reads only published slots.
struct TemporarySlot {
    // Held from before name is filled until after dir is withdrawn, so one owner at a time writes
    // the slot.
    std::atomic<bool> claimed{false};
    std::atomic<int> dir{-1};
    char name[NAME_MAX + 1];
};
TemporarySlot temporaries[8];

// Returns -1 when the name is too long or all eight slots are taken. The write goes on regardless;
// removeTemporariesNow() just does not know of that file.
int rememberTemporary(int dir, const std::string& name) {
    if (name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < int(std::size(temporaries)); ++i) {
        TemporarySlot& slot = temporaries[i];
        bool expected = false;
        if (!slot.claimed.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.dir.store(dir, std::memory_order_release);
        return i;
    }
    return -1;
}

void forgetTemporary(int& slot) {
    if (slot < 0)
        return;
    // Withdrawn before the claim is given up: the other way round, this store could wipe out the
    // folder a new owner had just published.
    temporaries[slot].dir.store(-1, std::memory_order_release);
    temporaries[slot].claimed.store(false);
    slot = -1;
}

} // namespace

ReplaceTarget replaceTarget(const std::string& path) {
    ReplaceTarget t{path, false};
    std::string& p = t.path;
    char target[PATH_MAX];
    // The bound ends a loop of links. What is left is then still a link, which open() refuses with
    // ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        // Stops at a path that is no link or does not exist, and at a target that fills the
        // buffer, as it may have been cut short.
        if (n <= 0 || size_t(n) >= sizeof target)
            break;
        struct statfs fs;
        // Looks at the folder holding the link, not at its target. /dev/stdout leads to
        // /proc/self/fd/1, and the next round stops there because /proc/self/fd is on proc.
        if (::statfs(dirOf(p).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            t.throughProc = true;
            break;
        }
        std::string next(target, size_t(n));
        // A relative target counts from the link's own folder: /home/a/x leading to ../b gives
        // /home/a/../b.
        p = next.front() == '/' ? next : dirOf(p) + "/" + next;
    }
    // Followed links leave "a/../b" behind; messages name the folder plainly.
    if (p != path) {
        if (char* dir = ::realpath(dirOf(p).c_str(), nullptr)) {
            // dir[1] is the closing NUL only for "/", which needs no second slash. Only the folder
            // is resolved, so the last name stays unfollowed.
            p = std::string(dir) + (dir[1] ? "/" : "") + baseOf(p);
            std::free(dir);
        }
    }
    return t;
}

// The members are initialized in the order they are declared, so errno is read right after open().
// O_PATH asks for no read permission on the folder and is enough for the *at() calls.
TargetFolder::TargetFolder(const std::string& target)
    : path_(target), name_(baseOf(target)),
      dirfd_(::open(dirOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      openError_(dirfd_ < 0 ? errno : 0) {}

TargetFolder::~TargetFolder() {
    if (dirfd_ >= 0)
        ::close(dirfd_);
}

int createTemporary(const TargetFolder& folder, std::string& tmp, mode_t mode) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return -1;
        tmp = folder.name() + ".";
        // sizeof counts the closing NUL, hence 62 characters: a byte of 200 gives index 14, "o".
        // removeStaleTemporaries() in SettingsStore.cpp matches this dot and six letters or
        // digits, so the two must change together.
        for (unsigned char r : random)
            tmp += kChars[r % (sizeof kChars - 1)];
        int fd = ::openat(folder.dir(), tmp.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name already taken is worth another try. After a hundred of them the caller gets
        // -1 with errno still EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A regular file is swapped out in one step and looked at after the swap, so
// something put there since it was checked is swapped back, not lost. Where the
// file system cannot swap, a check just before the rename has to do.
Install installTemporary(const TargetFolder& folder, const std::string& tmp) {
    const int dir = folder.dir();
    const char* name = folder.name().c_str();
    // Keeps errno across the unlink, as callers report it. After a successful swap the temporary
    // name holds the old file, so this is also what removes that.
    const auto dropTemporary = [&](Install result) {
        const int err = errno;
        ::unlinkat(dir, tmp.c_str(), 0);
        errno = err;
        return result;
    };
    struct stat st;
    if (::renameat2(dir, tmp.c_str(), dir, name, RENAME_NOREPLACE) == 0)
        return Install::Done;
    if (errno == EEXIST && ::renameat2(dir, tmp.c_str(), dir, name, RENAME_EXCHANGE) == 0) {
        if (::fstatat(dir, tmp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            return dropTemporary(Install::Done);
        if (::renameat2(dir, tmp.c_str(), dir, name, RENAME_EXCHANGE) == 0)
            return dropTemporary(Install::NotRegular);
        return Install::Failed;
    }
    // errno comes from the last rename tried: the exchange if the name was taken, otherwise the
    // first one.
    if (!unsupported(errno))
        return dropTemporary(Install::Failed);
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return dropTemporary(Install::NotRegular);
    if (::renameat(dir, tmp.c_str(), dir, name) != 0)
        return dropTemporary(Install::Failed);
    return Install::Done;
}

OutputFile::Opened OutputFile::open(const std::string& name, NonRegular nonRegular) {
    discard();
    // Opens the name as the caller gave it, not the resolved path, so a link of /proc still
    // reaches the open file it stands for.
    const auto stream = [&] {
        if (nonRegular == NonRegular::Refuse)
            return Opened::NotRegular;
        return openStream(name, nonRegular == NonRegular::Stream) ? Opened::Ok : Opened::Failed;
    };
    const ReplaceTarget target = replaceTarget(name);
    if (target.throughProc)
        return stream();
    auto folder = std::make_unique<TargetFolder>(target.path);
    if (!folder->opened()) {
        errno = folder->openError();
        return Opened::Failed;
    }
    struct stat st;
    mode_t mode = 0666; // less the umask, as any new file
    if (::fstatat(folder->dir(), folder->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // replaceTarget() has followed the links, so one found here belongs to a chain it gave up
        // on or appeared since.
        if (S_ISLNK(st.st_mode)) {
            errno = ELOOP;
            return Opened::Failed;
        }
        if (!S_ISREG(st.st_mode) || onPseudoFileSystem(folder->dir()))
            return stream();
        // Only a file that could be written may be replaced: opening it for
        // writing, without truncating, changes nothing and says whether.
        const int probe = ::openat(folder->dir(), folder->name().c_str(),
                                   O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // A read-only file ends here with EACCES. A rename would replace it all the same, since
        // that needs permission on the folder only.
        if (probe < 0)
            return Opened::Failed;
        // Fills st again from the file actually opened; its owner and mode are what the new file
        // gets below.
        const bool regular = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
        ::close(probe);
        if (!regular)
            return stream();
        replacing_ = true;
        mode = 0600; // until it has the old file's mode
    } else if (errno != ENOENT) {
        return Opened::Failed;
    }
    std::string tmp;
    const int fd = createTemporary(*folder, tmp, mode);
    if (fd < 0) {
        // A file in a folder that takes no new files can still be written in place.
        if (replacing_ && (errno == EACCES || errno == EPERM)) {
            replacing_ = false;
            return stream();
        }
        replacing_ = false;
        return Opened::Failed;
    }
    if (replacing_) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Not ours to give away: the new file is the writer's, as any it makes.
            }
        }
        // Comes after fchown(), which can clear the set-user-ID and set-group-ID bits. The mask
        // drops the file type: 0100644 becomes 0644.
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlinkat(folder->dir(), tmp.c_str(), 0);
            replacing_ = false;
            errno = err;
            return Opened::Failed;
        }
    }
    fd_ = fd;
    ownsFd_ = true;
    tmp_ = std::move(tmp);
    folder_ = std::move(folder);
    // The slot holds the descriptor number that folder_ owns, so it has to be forgotten before
    // folder_ is reset.
    slot_ = rememberTemporary(folder_->dir(), tmp_);
    return Opened::Ok;
}

bool OutputFile::openStream(const std::string& name, bool wait) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC;
    // With O_NONBLOCK a FIFO without a reader fails at once instead of waiting. The flag is taken
    // off again below so that later writes block as usual.
    fd_ = ::open(name.c_str(), wait ? flags : flags | O_NONBLOCK, 0666);
    if (fd_ < 0)
        return false;
    ownsFd_ = true;
    if (!wait) {
        const int now = ::fcntl(fd_, F_GETFL);
        if (now < 0 || ::fcntl(fd_, F_SETFL, now & ~O_NONBLOCK) != 0) {
            const int err = errno;
            discard();
            errno = err;
            return false;
        }
    }
    return true;
}

void OutputFile::useStandardOutput() {
    discard();
    fd_ = STDOUT_FILENO;
    // Makes commit() and discard() let go of the descriptor without closing it.
    ownsFd_ = false;
}

bool OutputFile::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (tmp_.empty()) {
        // For a stream, close() is the last chance to hear of a failed write, so its result
        // becomes the result of commit().
        const int r = ownsFd_ ? ::close(fd_) : 0;
        fd_ = -1;
        return r == 0;
    }
    // The old file goes only for a new one that is on the disk whole.
    if ((replacing_ && ::fsync(fd_) != 0) || ::close(fd_) != 0) {
        const int err = errno;
        fd_ = -1;
        discard();
        errno = err;
        return false;
    }
    fd_ = -1;
    const Install installed = installTemporary(*folder_, tmp_);
    // Saved because closing the folder below may change errno.
    const int err = errno;
    forgetTemporary(slot_);
    tmp_.clear();
    folder_.reset();
    replacing_ = false;
    if (installed == Install::Done)
        return true;
    // NotRegular can follow renames that all succeeded, which leave no errno of their own; EEXIST
    // stands in for it.
    errno = installed == Install::NotRegular ? EEXIST : err;
    return false;
}

// Works in any state and leaves the object ready for another open(). It does not preserve errno,
// so callers that report an error save it first.
void OutputFile::discard() {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty() && folder_)
        ::unlinkat(folder_->dir(), tmp_.c_str(), 0);
    forgetTemporary(slot_);
    tmp_.clear();
    folder_.reset();
    replacing_ = false;
}

void OutputFile::removeTemporariesNow() {
    for (TemporarySlot& slot : temporaries) {
        // Pairs with the release store in rememberTemporary(): once a folder is seen here, the
        // name beside it is complete.
        const int dir = slot.dir.load(std::memory_order_acquire);
        if (dir >= 0)
            ::unlinkat(dir, slot.name, 0);
    }
}

} // namespace pellex
