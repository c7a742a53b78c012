// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include "platform/FileTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellex::test {

// Gives tests their surroundings: temporary folders, a changed environment, small file helpers,
// forked children, lowered capabilities and started programs. The scoped objects take the old
// state in their constructor and put it back in their destructor. Environment variables belong to
// the whole process, so nested objects that change the same one must end in reverse order. File
// helpers that write throw on a failure they notice, while those that read give an empty result
// for a missing file.
uint64_t fileTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm tm = {};
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return fileTimeFromUnix(timegm(&tm), 0);
}

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellex-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer; path_ is
    // taken only afterwards.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    removeTree(path_);
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(const std::string& path) {
    // Restore search rights first so nothing a test locked up is left behind.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a directory only when incremented, so the chmod here comes in time
        // for it. Links are left out because chmod would follow them and change a directory
        // outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path, ec);
}

TempSettings::TempSettings() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Kept apart from old_, so a variable that was set but empty comes back empty rather than
    // unset.
    hadOld_ = old != nullptr;
    if (old)
        old_ = old;
    ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

TempSettings::~TempSettings() {
    if (hadOld_)
        ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

std::string TempSettings::file() const {
    return dir_.path() + "/Trelm/Pellex.reg";
}

std::string TempSettings::read() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TempSettings::write(const std::string& text) const {
    // writeFile makes no folders, and makeDir accepts one that exists, so write can be called
    // repeatedly.
    makeDir(dir_.path() + "/Trelm");
    writeFile(file(), text);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (old)
        old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void makeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
}

void setTimes(const std::string& path, int64_t atime, int64_t mtime) {
    struct timespec ts[2] = {{atime, 0}, {mtime, 0}};
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not those of its target.
    if (::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set times of " + path);
}

// The child sends the string body returns through a pipe. A result that starts with "child" is a
// failure, followed by whatever text arrived before it.
std::string inChild(const std::function<std::string()>& body, unsigned seconds) {
    int p[2];
    if (::pipe(p) != 0)
        return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        // An alarm that runs out ends the child with SIGALRM, which the parent reports as signal
        // 14.
        if (seconds > 0)
            ::alarm(seconds);
        std::string out = body();
        for (size_t done = 0; done < out.size();) {
            // write may take only part of the text, so done moves on by what was accepted. The
            // child leaves with _exit, which runs no exit handlers or static destructors copied
            // from the test process.
            ssize_t n = ::write(p[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(2);
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(p[1]);
    std::string out;
    char buf[4096];
    // Reads to the end before waiting: a child with more text than the pipe holds would block in
    // write while the parent blocked in waitpid. The end comes only because the parent has closed
    // its own writing end.
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    ::close(p[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFSIGNALED(st))
        return "child killed by signal " + std::to_string(WTERMSIG(st)) + ": " + out;
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? out : "child failed: " + out;
}

bool dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits the 64 capability bits over two 32-bit entries. All zero clears the
    // effective, permitted and inheritable sets, so the process cannot raise them again.
    __user_cap_data_struct data[2] = {};
    return ::syscall(SYS_capset, &header, data) == 0;
}

LoweredCapabilities::LoweredCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Starts from the current sets, so that only the effective one changes; clearing the permitted
    // set too would make the restore fail.
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (int i = 0; i < 2; ++i) {
        effective_[i] = data[i].effective;
        data[i].effective = 0;
    }
    ok_ = ::syscall(SYS_capset, &header, data) == 0;
}

LoweredCapabilities::~LoweredCapabilities() {
    if (!ok_)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Reads the sets afresh and replaces only the effective one, leaving the others as they are by
    // now.
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (int i = 0; i < 2; ++i)
        data[i].effective = effective_[i];
    ::syscall(SYS_capset, &header, data);
}

StartedProgram startBuiltProgram(const std::string& name, std::vector<std::string> env,
                                 bool pipeOut) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminating NUL and returns -1 on failure, so the length is passed and a
    // failure gives an empty string.
    const std::string test(self, size_t(n > 0 ? n : 0));
    StartedProgram started;
    // "/build/bin/tests" is cut to "/build/bin/" before name is added.
    started.path = test.substr(0, test.rfind('/') + 1) + name;
    env.push_back("PATH=/usr/bin:/bin");
    std::vector<char*> argv = {started.path.data(), nullptr}, envp;
    // The pointers go into env's own strings, so they are taken after the last push_back, which
    // could have moved them.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2] = {-1, -1};
    // O_CLOEXEC closes both pipe ends in the started program; the copy that dup2 makes on
    // descriptor 1 does not inherit the flag and stays open.
    if (pipeOut && ::pipe2(out, O_CLOEXEC) != 0)
        return started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeOut)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, started.path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end must go, or a reader of out would never see the end. After a failed
    // start the reading end goes too, and out stays -1.
    if (pipeOut) {
        ::close(out[1]);
        if (spawned != 0)
            ::close(out[0]);
    }
    if (spawned == 0) {
        // Nothing here waits for the program: the caller has to reap pid.
        started.pid = pid;
        started.out = out[0];
    }
    return started;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b"; the final line feed adds no empty line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // unsigned char keeps bytes from 0x80 up from becoming negative indexes: 0xaf gives 'a' (10),
    // then 'f' (15).
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xf];
    }
    return out;
}

std::string readUntilEnd(int fd, size_t limit) {
    std::string got;
    char buffer[256];
    // The size is checked first, so no read can block once limit is reached. With a limit of 300,
    // a full first read of 256 leaves at most 44 to ask for.
    for (ssize_t n; got.size() < limit &&
                    (n = ::read(fd, buffer, std::min(sizeof buffer, limit - got.size()))) > 0;)
        got.append(buffer, size_t(n));
    return got;
}

} // namespace pellex::test
