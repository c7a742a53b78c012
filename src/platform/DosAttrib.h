// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace pellex {

// What a file system that keeps Windows attributes says about one entry.
struct DosInfo {
    bool HasAttributes = false;
    uint32_t Attributes = 0;
    bool HasCreation = false;
    uint64_t CreationTime = 0; // file time
};

// user.DOSATTRIB as Samba stores it; nullopt when short, unknown or damaged.
std::optional<DosInfo> decodeSambaDosAttrib(std::string_view value);

// The attribute word of an entry from its DOS attributes: the directory bit
// follows the entry's real type, and an empty word is "normal".
uint32_t attributesFromDos(uint32_t dos, const struct statx& sx);

// Where the entries of a listing get their real DOS attributes. The sources a
// file system can have are chosen once per device (its statfs type); Samba's
// extended attribute is read only in a directory whose first lookup found one,
// so a tree that has none costs one lookup per directory and nothing per entry.
class DosSources {
public:
    DosSources();

    // The listing now reads the directory open on dirFd (-1: none).
    void enter(int dirFd);
    // Whether this directory is known to have no DOS source, so that hidden
    // follows from the name alone.
    bool nameDecidesHidden() const { return none_; }
    // DOS facts of an entry of the current directory, examined with sx; false
    // when no source answers.
    bool read(const char* name, const struct statx& sx, bool wantCreation, DosInfo& out) {
        return !none_ && readSources(name, sx, wantCreation, out);
    }

private:
    struct FileSystem {
        dev_t dev = 0;
        unsigned sources = 0;
        bool noAtime = true;
    };
    enum class Samba : uint8_t { Unknown, Present, Absent };

    bool readSources(const char* name, const struct statx& sx, bool wantCreation, DosInfo& out);
    FileSystem& fileSystem(dev_t dev);
    ssize_t entryXattr(const char* name, const char* attribute, void* value, size_t size);
    template <class T> int entryValue(const char* name, const char* attribute, T& value);
    bool readFat(FileSystem& fs, const char* name, DosInfo& out);
    bool readNtfs(FileSystem& fs, const char* name, bool wantCreation, DosInfo& out);
    bool readCifs(FileSystem& fs, const char* name, bool wantCreation, DosInfo& out);
    bool readSamba(FileSystem& fs, const char* name, const struct statx& sx, DosInfo& out);

    int dirFd_ = -1;
    bool none_ = true;
    bool xattrAt_ = false;
    Samba samba_ = Samba::Unknown;
    std::vector<FileSystem> known_;
    size_t last_ = 0;
    std::string procPath_; // /proc/self/fd/<dirFd>/
    size_t procLength_ = 0;
};

} // namespace pellex
