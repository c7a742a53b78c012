// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DosAttrib.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace pellex {

// Bits of the attribute word a listing reports for each entry.
inline constexpr uint32_t kAttrReadOnly = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrSystem = 0x4;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrTemporary = 0x100;
inline constexpr uint32_t kAttrCompressed = 0x800;
inline constexpr uint32_t kAttrOffline = 0x1000;

// The attribute word of one entry from POSIX facts, where the file system keeps
// no DOS attributes for it (a listing then takes attributesFromDos instead).
uint32_t entryAttributes(std::string_view name, const struct statx& sx);
// The bits that follow from the name alone; entryAttributes always includes them.
uint32_t nameAttributes(std::string_view name);

// statx fields a listing can be asked for beyond type and mode.
enum : unsigned {
    kWantSize = 0x1,
    kWantCreation = 0x2,
    kWantAccess = 0x4,
    kWantWrite = 0x8,
    kWantAll = 0xf,
};

// A name as the directory read returns it, before any statx. Name is
// NUL-terminated and valid until the next read; Type is a DT_* value.
struct DirName {
    std::string_view Name;
    unsigned char Type = 0;
};

// One examined entry. Times are file times (top bit set: not known).
struct DirEntry {
    std::string_view Name;
    uint32_t Attributes = 0;
    uint64_t CreationTime = 0;
    uint64_t LastAccessTime = 0;
    uint64_t LastWriteTime = 0;
    uint64_t Size = 0;
    // The same times to the nanosecond, since 1970 UTC, for writers that need
    // more than file times hold; valid where the file time is known.
    struct timespec CreationExact {};
    struct timespec LastAccessExact {};
    struct timespec LastWriteExact {};
    // What an inventory tells files apart by: the file type and permission bits,
    // and where the file lives.
    uint32_t Mode = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    // Who owns it, and its hard links; the same statx gives them.
    uint32_t Uid = 0;
    uint32_t Gid = 0;
    uint32_t Links = 0;
};

// Lists one directory at a time through a large read buffer. Like the Windows
// enumeration it also returns "." and "..". Open failing is the "invalid
// handle" case; Error() then holds the errno.
class DirListing {
public:
    DirListing();
    ~DirListing();
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    // Opens a directory by path, following a link only in the last step.
    bool open(const std::string& path);
    // Opens a sub-directory relative to an open one; never follows a link.
    bool openAt(int dirFd, const char* name);
    // Hands the descriptor over to the caller; the listing is then closed.
    int release();
    void close();
    // Back to the first entry, for a second pass over the same directory.
    bool rewind();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int error() const { return error_; }

    // The next name without examining it; false at the end or on a read error.
    bool nextName(DirName& out);
    // statx of a name just read; false when it vanished or cannot be examined
    // (error() then holds the errno).
    bool examine(const DirName& name, unsigned want, DirEntry& out);
    // The same without the DOS sources, for any thread: name (NUL-terminated)
    // in the directory dirFd. Where nameDecidesHidden() holds it gives what
    // examine gives.
    static bool examineAt(int dirFd, std::string_view name, unsigned want, DirEntry& out,
                          struct statx& sx, int& error);
    // Whether nameAttributes decides hidden in this directory: no DOS source
    // answers here, so a dot name can be passed over without a statx.
    bool nameDecidesHidden() const { return dos_.nameDecidesHidden(); }
    // Whether the open directory refuses to let its entries be examined: names
    // can be read but not looked up (no search right).
    bool searchDenied() const;
    // Whether a name just read is a directory (statx only when the type is not known).
    bool isDirectory(const DirName& name);
    // The same by statx alone, for any thread: name (NUL-terminated) in dirFd.
    static bool isDirectoryAt(int dirFd, const char* name);
    // The next entry with all its data; entries that cannot be examined are passed over.
    bool next(DirEntry& out, unsigned want = kWantAll);

private:
    bool fill();

    int fd_ = -1;
    int error_ = 0;
    std::unique_ptr<char[]> buf_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    DosSources dos_;
};

} // namespace pellex
