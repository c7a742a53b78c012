// SPDX-License-Identifier: MIT
#include "platform/DosAttrib.h"

#include "platform/DirListing.h"
#include "platform/HexWord.h"

#include <cerrno>
#include <endian.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace pellex {

namespace {

// Little-endian fields of a value, each read only when all its bytes are there.
class Reader {
public:
    Reader(std::string_view data, size_t pos) : data_(data), pos_(pos) {}

    bool ok() const { return ok_; }
    void align(size_t n) { skip((n - pos_ % n) % n); }
    void skip(size_t n) {
        if (!has(n))
            return;
        pos_ += n;
    }
    uint64_t number(size_t n) {
        uint64_t v = 0;
        if (!has(n))
            return 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(uint8_t(data_[pos_ + i])) << (8 * i);
        pos_ += n;
        return v;
    }
    uint32_t u16() { return uint32_t(number(2)); }
    uint32_t u32() { return uint32_t(number(4)); }
    uint64_t u64() { return number(8); }
    // A NUL-terminated string follows.
    void string() {
        if (ok_ && data_.find('\0', pos_) == std::string_view::npos)
            ok_ = false;
    }

private:
    bool has(size_t n) {
        if (ok_ && (pos_ > data_.size() || data_.size() - pos_ < n))
            ok_ = false;
        return ok_;
    }

    std::string_view data_;
    size_t pos_;
    bool ok_ = true;
};

// The form of the oldest versions: "0x20", with or without its NUL.
std::optional<uint32_t> parseHex(std::string_view s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s.remove_prefix(2);
    return hexWord(s);
}

// Zero means never set; a top bit set is no time either.
void setCreation(DosInfo& d, uint64_t t) {
    d.HasCreation = t != 0 && t < (uint64_t(1) << 63);
    d.CreationTime = d.HasCreation ? t : 0;
}

constexpr uint32_t kValidAttributes = 0x1;
constexpr uint32_t kValidCreation = 0x10;

enum : unsigned { kFat = 1, kNtfs = 2, kCifs = 4, kSamba = 8 };

constexpr size_t kKnownFileSystems = 64;

// getxattrat (Linux 6.13) reads an entry's attribute relative to its directory;
// older kernels go through the directory's /proc link instead.
#if defined(__NR_getxattrat)
constexpr long kGetxattrat = __NR_getxattrat;
#elif defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) ||      \
    defined(__riscv) || defined(__powerpc__) || defined(__s390__) || defined(__loongarch__)
constexpr long kGetxattrat = 464;
#else
constexpr long kGetxattrat = -1;
#endif

struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

ssize_t getxattrAt(int dirFd, const char* name, const char* attribute, void* value, size_t size) {
    XattrArgs args = {uint64_t(uintptr_t(value)), uint32_t(size), 0};
    return ::syscall(kGetxattrat, dirFd, name, AT_SYMLINK_NOFOLLOW, attribute, &args, sizeof args);
}

// Whether the call is there and not blocked: a name no one sets is simply missing.
bool haveGetxattrat() {
    if (kGetxattrat < 0)
        return false;
    char value[1];
    if (getxattrAt(AT_FDCWD, "/", "user.pellex.probe", value, sizeof value) >= 0)
        return true;
    return errno == ENODATA || errno == EOPNOTSUPP || errno == ENOTSUP;
}

unsigned sourcesOf(uint32_t type) {
    switch (type) {
    case 0x4d44:     // msdos, vfat
    case 0x2011bab0: // exfat
        return kFat;
    case 0x5346544e: // ntfs3
        return kNtfs;
    case 0xff534d42: // cifs
    case 0xfe534d42: // smb3
        return kCifs;
    case 0x65735546: // fuse: ntfs-3g, or a pool of disks a Samba server shares
        return kNtfs | kSamba;
    case 0xef53:     // ext2/3/4
    case 0x58465342: // xfs
    case 0x9123683e: // btrfs
    case 0x01021994: // tmpfs
    case 0x794c7630: // overlay
    case 0xf2f52010: // f2fs
    case 0x2fc12fc2: // zfs
    case 0x3153464a: // jfs
    case 0x52654973: // reiserfs
    case 0xca451a4e: // bcachefs
    case 0x00c36400: // ceph
    case 0x6969:     // nfs
        return kSamba;
    default:
        return 0;
    }
}

// The attribute is not there, or the file system keeps none of that kind.
bool missing(int error) {
    return error == ENODATA || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

std::optional<DosInfo> decodeSambaDosAttrib(std::string_view value) {
    size_t nul = value.find('\0');
    if (nul == std::string_view::npos || nul + 1 == value.size()) {
        auto a = parseHex(value.substr(0, nul));
        if (!a)
            return std::nullopt;
        DosInfo d;
        d.HasAttributes = true;
        d.Attributes = *a;
        return d;
    }
    // After the hex string: the version, the union level repeating it, then the
    // fields of that version, each aligned from the start of the value.
    Reader r(value, nul + 1);
    r.align(2);
    uint32_t version = r.u16();
    uint32_t level = r.u16();
    r.align(4);
    if (!r.ok() || version != level)
        return std::nullopt;
    DosInfo d;
    uint32_t valid = kValidAttributes | kValidCreation;
    uint32_t attributes = 0;
    uint64_t created = 0;
    switch (version) {
    case 1:
        attributes = r.u32();
        r.skip(4 + 8 + 8); // EA size, size, allocation size
        created = r.u64();
        r.skip(8); // change time
        break;
    case 2:
        r.skip(4); // flags
        attributes = r.u32();
        r.skip(4 + 8 + 8);
        created = r.u64();
        r.skip(8 + 8); // change and write time
        r.string();    // name
        break;
    case 3:
        valid = r.u32();
        attributes = r.u32();
        r.skip(4 + 8 + 8);
        created = r.u64();
        r.skip(8);
        break;
    case 4:
        valid = r.u32();
        attributes = r.u32();
        r.skip(8); // itime
        created = r.u64();
        break;
    case 5:
        valid = r.u32();
        attributes = r.u32();
        created = r.u64();
        break;
    default:
        return std::nullopt;
    }
    if (!r.ok())
        return std::nullopt;
    if (valid & kValidAttributes) {
        d.HasAttributes = true;
        d.Attributes = attributes;
    }
    if (valid & kValidCreation)
        setCreation(d, created);
    return d;
}

uint32_t attributesFromDos(uint32_t dos, const struct statx& sx) {
    uint32_t a = dos & ~(kAttrDirectory | kAttrNormal);
    if (S_ISDIR(sx.stx_mode))
        a |= kAttrDirectory;
    return a ? a : kAttrNormal;
}

DosSources::DosSources() {
    static const bool at = haveGetxattrat();
    // Without either an entry's extended attributes cannot be read relative to
    // its directory; the other sources need no path.
    static const bool proc = !at && ::access("/proc/self/fd", X_OK) == 0;
    xattrAt_ = at;
    if (!at && !proc)
        procLength_ = std::string::npos;
}

void DosSources::enter(int dirFd) {
    dirFd_ = dirFd;
    none_ = dirFd < 0;
    samba_ = Samba::Unknown;
    if (!xattrAt_ && procLength_ != std::string::npos && dirFd >= 0) {
        procPath_.assign("/proc/self/fd/");
        procPath_ += std::to_string(dirFd);
        procPath_ += '/';
        procLength_ = procPath_.size();
    }
}

DosSources::FileSystem& DosSources::fileSystem(dev_t dev) {
    if (last_ < known_.size() && known_[last_].dev == dev)
        return known_[last_];
    for (last_ = 0; last_ < known_.size(); ++last_) {
        if (known_[last_].dev == dev)
            return known_[last_];
    }
    if (known_.size() >= kKnownFileSystems)
        known_.clear();
    FileSystem fs;
    fs.dev = dev;
    struct statfs st;
    if (::fstatfs(dirFd_, &st) == 0)
        fs.sources = sourcesOf(uint32_t(st.f_type));
    if (procLength_ == std::string::npos)
        fs.sources &= ~unsigned(kNtfs | kCifs | kSamba);
    known_.push_back(fs);
    last_ = known_.size() - 1;
    return known_.back();
}

ssize_t DosSources::entryXattr(const char* name, const char* attribute, void* value, size_t size) {
    if (xattrAt_)
        return getxattrAt(dirFd_, name, attribute, value, size);
    procPath_.resize(procLength_);
    procPath_ += name;
    return ::lgetxattr(procPath_.c_str(), attribute, value, size);
}

bool DosSources::readSources(const char* name, const struct statx& sx, bool wantCreation,
                             DosInfo& out) {
    // "." and ".." speak for no entry of the directory (and ".." may lie on
    // another file system); the listing gives them the POSIX word.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        return false;
    FileSystem& fs = fileSystem(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    unsigned sources = fs.sources;
    if (samba_ == Samba::Absent)
        sources &= ~unsigned(kSamba);
    if (sources == 0) {
        none_ = true;
        return false;
    }
    out = DosInfo{};
    return ((sources & kFat) && readFat(fs, name, out)) ||
           ((sources & kNtfs) && readNtfs(fs, name, wantCreation, out)) ||
           ((sources & kCifs) && readCifs(fs, name, wantCreation, out)) ||
           ((sources & kSamba) && readSamba(fs, name, sx, out));
}

bool DosSources::readFat(FileSystem& fs, const char* name, DosInfo& out) {
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(dirFd_, name, flags | (fs.noAtime ? O_NOATIME : 0));
    if (fd < 0 && errno == EPERM && fs.noAtime) {
        // Only the owner may open without touching the access time.
        fs.noAtime = false;
        fd = ::openat(dirFd_, name, flags);
    }
    if (fd < 0)
        return false;
    uint32_t attributes = 0;
    int r = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes);
    int error = errno;
    ::close(fd);
    if (r != 0) {
        if (error == ENOTTY || error == EINVAL || missing(error))
            fs.sources &= ~unsigned(kFat); // an exFAT driver without the call
        return false;
    }
    out.HasAttributes = true;
    out.Attributes = attributes;
    return true;
}

// A fixed-size value; the errno of the failure, or 0.
template <class T> int DosSources::entryValue(const char* name, const char* attribute, T& value) {
    ssize_t n = entryXattr(name, attribute, &value, sizeof value);
    if (n == ssize_t(sizeof value))
        return 0;
    return n < 0 ? errno : EINVAL;
}

bool DosSources::readNtfs(FileSystem& fs, const char* name, bool wantCreation, DosInfo& out) {
    uint32_t word = 0;
    int error = entryValue(name, "system.ntfs_attrib_be", word);
    if (error == 0) {
        out.Attributes = be32toh(word);
    } else if (error != ENOENT && (error = entryValue(name, "system.ntfs_attrib", word)) == 0) {
        out.Attributes = word;
    } else {
        // Every entry of an NTFS volume has the attribute: its absence means
        // this is no such volume (another FUSE file system).
        if (missing(error))
            fs.sources &= ~unsigned(kNtfs);
        return false;
    }
    out.HasAttributes = true;
    uint64_t created = 0;
    if (wantCreation && entryValue(name, "system.ntfs_crtime_be", created) == 0)
        setCreation(out, be64toh(created));
    return true;
}

bool DosSources::readCifs(FileSystem& fs, const char* name, bool wantCreation, DosInfo& out) {
    uint32_t word = 0;
    int error = entryValue(name, "user.cifs.dosattrib", word);
    if (error != 0 && error != ENOENT)
        error = entryValue(name, "user.smb3.dosattrib", word);
    if (error != 0) {
        if (missing(error))
            fs.sources &= ~unsigned(kCifs);
        return false;
    }
    out.HasAttributes = true;
    out.Attributes = word;
    uint64_t created = 0;
    if (wantCreation && entryValue(name, "user.cifs.creationtime", created) == 0)
        setCreation(out, created);
    return true;
}

bool DosSources::readSamba(FileSystem& fs, const char* name, const struct statx& sx, DosInfo& out) {
    // Only files and directories can carry user extended attributes.
    if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode))
        return false;
    char value[256];
    ssize_t n = entryXattr(name, "user.DOSATTRIB", value, sizeof value);
    if (n < 0) {
        int error = errno;
        if (error == EOPNOTSUPP || error == ENOTSUP) {
            fs.sources &= ~unsigned(kSamba);
            none_ = fs.sources == 0;
        } else if (error == ERANGE) {
            samba_ = Samba::Present; // too long to be one, but Samba was here
        } else if (error != ENOENT && samba_ == Samba::Unknown) {
            // Not there, or not readable: either way not worth a try per entry.
            samba_ = Samba::Absent;
            none_ = (fs.sources & ~unsigned(kSamba)) == 0;
        }
        return false;
    }
    samba_ = Samba::Present;
    auto info = decodeSambaDosAttrib(std::string_view(value, size_t(n)));
    if (!info)
        return false;
    out = *info;
    return out.HasAttributes || out.HasCreation;
}

} // namespace pellex
