// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellex::test {

// A file time from calendar fields (UTC), through the C library's own calendar.
uint64_t fileTime(int year, int month, int day, int hour, int minute, int second);

// A fresh folder under $TMPDIR, removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points XDG_CONFIG_HOME at a fresh folder for the lifetime of the object.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    std::string file() const; // the settings file the store uses
    std::string read() const; // its text, empty when missing
    void write(const std::string& text) const;
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_;
};

// Sets an environment variable, or unsets it for nullptr, until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool hadOld_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void makeDir(const std::string& path);
// Sets last access and last write time (seconds since 1970, UTC).
void setTimes(const std::string& path, int64_t atime, int64_t mtime);
void removeTree(const std::string& path);
// The names in a folder, sorted: to see that nothing was left beside a file.
std::vector<std::string> listDir(const std::string& dir);

// Runs body in a forked child (for limits and rights the test process must keep)
// and returns what it reported, or why the child failed. seconds > 0 bounds the
// child's run with an alarm.
std::string inChild(const std::function<std::string()>& body, unsigned seconds = 0);
// Drops every capability of the calling process (so root is bound by mode bits).
bool dropCapabilities();

// A program built beside the test binary (bin/NAME), started with env and a
// plain PATH as its whole environment and standard error on /dev/null; with
// pipeOut its standard output comes on out, for the caller to read and close.
// pid is -1 when it could not be started.
struct StartedProgram {
    std::string path;
    int pid = -1;
    int out = -1;
};
StartedProgram startBuiltProgram(const std::string& name, std::vector<std::string> env,
                                 bool pipeOut);
// What fd gives until its end, or until limit bytes came.
std::string readUntilEnd(int fd, size_t limit = SIZE_MAX);
// The lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
// The bytes in lower-case hex, two digits each.
std::string hex(const std::string& bytes);

// Lowers the calling thread's effective capabilities while it lives, so root is
// bound by mode bits; threads started meanwhile start with them lowered. Unlike
// a forked child this suits a process whose Qt thread pools a fork would leave
// behind. The permitted ones stay, so they come back.
class LoweredCapabilities {
public:
    LoweredCapabilities();
    ~LoweredCapabilities();
    LoweredCapabilities(const LoweredCapabilities&) = delete;
    LoweredCapabilities& operator=(const LoweredCapabilities&) = delete;
    bool ok() const { return ok_; }

private:
    uint32_t effective_[2] = {};
    bool ok_ = false;
};

} // namespace pellex::test
