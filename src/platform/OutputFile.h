// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace pellex {

// Where a write by name lands: the path itself or, through any symbolic links
// (dotfile managers keep files elsewhere), the file they lead to, so the links
// stay links. throughProc: the chain passed a link of /proc (/dev/stdout,
// /dev/fd/N), which stands for an open file, not for a place to put one.
struct ReplaceTarget {
    std::string path;
    bool throughProc = false;
};
ReplaceTarget replaceTarget(const std::string& path);

// The folder that holds a target, open, so that what is checked there is what
// is renamed there.
class TargetFolder {
public:
    explicit TargetFolder(const std::string& target);
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    bool opened() const { return dirfd_ >= 0; }
    int openError() const { return openError_; }
    int dir() const { return dirfd_; }
    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }

private:
    std::string path_;
    std::string name_;
    int dirfd_;
    int openError_;
};

// Creates name.XXXXXX in the folder, new and only ours, for writing; -1 with
// errno set when it cannot.
int createTemporary(const TargetFolder& folder, std::string& tmp, mode_t mode);

enum class Install { Done, NotRegular, Failed };

// Puts the written temporary file in the target's place. Only a regular file
// (or nothing) is ever replaced. The temporary is gone afterwards, unless what
// it swapped out could not be put back: then it holds that, and is left alone.
Install installTemporary(const TargetFolder& folder, const std::string& tmp);

// A file written by name. A regular file, or a new name, is written to a
// temporary file beside it that takes its place on commit(): until then the old
// file is untouched, and a failed or dropped write leaves no trace. Anything
// else (a device, a FIFO, /dev/stdout) is written as a stream, as a shell's
// "> TARGET" would, never replaced; or refused, as the caller chooses.
class OutputFile {
public:
    enum class NonRegular {
        Refuse,           // open() says NotRegular
        Stream,           // opened as it is, waiting for a FIFO's reader if need be
        StreamWithoutWait // the same, but a FIFO without a reader fails at once (ENXIO)
    };
    enum class Opened { Ok, NotRegular, Failed };

    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Failed leaves errno set.
    Opened open(const std::string& name, NonRegular nonRegular);
    // Standard output, a stream whatever it is; it stays open.
    void useStandardOutput();

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    bool isStream() const { return fd_ >= 0 && tmp_.empty(); }

    // Closes the file and, for a temporary, puts it in the target's place.
    // False with errno set when either fails; the temporary is then gone.
    bool commit();
    // Closes the file and removes a temporary. Allocates nothing.
    void discard();

    // Removes every temporary not yet committed; safe in a signal handler that
    // is about to end the program.
    static void removeTemporariesNow();

private:
    bool openStream(const std::string& name, bool wait);

    int fd_ = -1;
    bool ownsFd_ = false;
    bool replacing_ = false; // an older file waits to be replaced
    int slot_ = -1;          // where the temporary is known to removeTemporariesNow()
    std::unique_ptr<TargetFolder> folder_;
    std::string tmp_;
};

} // namespace pellex
