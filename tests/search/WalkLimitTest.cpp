// SPDX-License-Identifier: MIT
// The walk at the limits of what a disk and a process can hold: a huge
// directory under a memory limit, paths past PATH_MAX with few descriptors,
// link loops, FIFOs and sockets, files that cannot be opened.
#include "platform/DirListing.h"
#include "search/FieldFormat.h"
#include "search/Search.h"

#include "TestSupport.h"
#include "TreeFailures.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pellex;
namespace t = pellex::test;
using pellex::test::dropCapabilities;
using pellex::test::inChild;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs body in a child process, with limits and rights the test process must
// keep, and a bound on its time; returns what it reported.

// Removes name below dirFd with everything in it, one step at a time, so paths
// longer than PATH_MAX go too.
void removeAt(int dirFd, const char* name) {
    int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<std::string> names;
        if (DIR* d = ::fdopendir(::dup(fd))) {
            while (struct dirent* e = ::readdir(d))
                if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                    names.emplace_back(e->d_name);
            ::closedir(d);
        }
        for (const std::string& n : names)
            removeAt(fd, n.c_str());
        ::close(fd);
        ::unlinkat(dirFd, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(dirFd, name, 0);
    }
}

// A folder on a memory file system where there is one: a million entries on a
// disk mounted with discard take minutes to remove.
class ScratchDir {
public:
    ScratchDir() {
        char shm[] = "/dev/shm/pellex-limit-XXXXXX";
        if (::mkdtemp(shm)) {
            path_ = shm;
        } else {
            path_ = fallback_.path() + "/scratch";
            t::makeDir(path_);
        }
    }
    ~ScratchDir() { removeAt(AT_FDCWD, path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    t::TempDir fallback_;
    std::string path_;
};

size_t vmSizeBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0)
            return size_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

TEST(WalkLimit, MillionEntriesWithinTheStoreBudget) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    constexpr int kEntries = 1000000;
    ScratchDir scratch;
    const std::string big = scratch.path() + "/big";
    t::makeDir(big);
    {
        // Hard links: a million names at the cost of directory entries only.
        int fd = ::open(big.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int f = ::openat(fd, "entry-0000000", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_EQ(::write(f, "12345", 5), 5);
        ::close(f);
        char name[32];
        for (int i = 1; i < kEntries; ++i) {
            std::snprintf(name, sizeof name, "entry-%07d", i);
            if (::linkat(fd, "entry-0000000", fd, name, 0) != 0) {
                const int error = errno;
                ::close(fd);
                // A memory file system out of inodes, or a disk's link limit: no
                // place here for a million names, which is the machine, not the walk.
                if (error == ENOSPC || error == EMLINK)
                    GTEST_SKIP() << "no room for a million names: " << std::strerror(error);
                FAIL() << i << ": " << std::strerror(error);
            }
        }
        ::close(fd);
    }
    // Every column on: about 130 bytes of text a row. The store may hold that
    // plus its index and block slack, nothing like a heap string per field.
    constexpr size_t kBudget = size_t(256) << 20;
    std::string out = inChild(
        [&] {
            struct rlimit lim;
            lim.rlim_cur = lim.rlim_max = vmSizeBytes() + kBudget;
            if (::setrlimit(RLIMIT_AS, &lim) != 0)
                return std::string("setrlimit failed");
            pellex::test::TreeFailures status;
            Search o;
            o.status = &status;
            o.searchTree(big + "/");
            if (o.stoppedForMemory)
                return "out of memory after " + std::to_string(o.rows.size()) + " rows";
            const size_t rows = o.rows.size();
            const auto last = o.rows[rows - 2];
            return "files " + std::to_string(o.totals.files) + " rows " + std::to_string(rows) +
                   " boxes " + std::to_string(status.boxes.size()) + " last " +
                   std::string(last.path.substr(last.path.size() - 13)) + " " +
                   std::string(last.sizeBytes) + " bytes/row " +
                   std::to_string(o.rows.reservedBytes() / rows);
        },
        120);
    // One heading, a million files, one sub-total.
    ASSERT_EQ(out.substr(0, out.find(" last")), "files 1000000 rows 1000002 boxes 0") << out;
    EXPECT_NE(out.find(" 5 bytes/row"), std::string::npos) << out;
    RecordProperty("result", out);
}

TEST(WalkLimit, LongNamesPastPathMaxWithThirtyTwoDescriptors) {
    t::TempDir dir;
    const std::string name(255, 'n');
    const std::string fileName = std::string(254, 'f') + "\xe9"; // not UTF-8 either
    constexpr int kDepth = 40;                                   // about 10 KB of path
    {
        int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < kDepth && fd >= 0; ++i) {
            ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
            int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            if (i % 10 == 9) {
                int f = ::openat(fd, fileName.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ASSERT_EQ(::write(f, "abc", 3), 3);
                ::close(f);
            }
        }
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    std::string out = inChild(
        [&] {
            struct rlimit lim = {32, 32};
            if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
                return std::string("setrlimit failed");
            pellex::test::TreeFailures status;
            Search o;
            o.status = &status;
            o.searchTree(dir.path() + "/");
            std::string report = "files " + std::to_string(o.totals.files) + " dirs " +
                                 std::to_string(o.totals.dirs) + " boxes " +
                                 std::to_string(status.boxes.size()) + "\n";
            for (size_t i = 0; i < o.rows.size(); ++i) {
                const auto row = o.rows[i];
                if (!row.path.ends_with(fileName))
                    continue;
                report += std::to_string(row.path.size()) + " " + std::string(row.sizeBytes) + "\n";
            }
            return report;
        },
        60);
    std::string expected = "files 4 dirs 4 boxes 0\n";
    for (int level = 10; level <= kDepth; level += 10) {
        size_t length = dir.path().size() + 1 + size_t(level) * 256 + fileName.size();
        if (level == kDepth) {
            ASSERT_GT(length, size_t(2 * PATH_MAX));
        }
        expected += std::to_string(length) + " 3\n";
    }
    EXPECT_EQ(out, expected);
}

TEST(WalkLimit, LinkLoopsAreListedNeverEntered) {
    t::TempDir dir;
    t::makeDir(dir / "sub");
    t::writeFile(dir / "sub/file", "x");
    for (auto [link, target] :
         {std::pair{"sub/self", "."}, std::pair{"sub/up", ".."}, std::pair{"sub/loop", "loop"},
          std::pair{"sub/a", "b"}, std::pair{"sub/b", "a"}, std::pair{"root", "/"}})
        ASSERT_EQ(::symlink(target, (dir / link).c_str()), 0) << link;
    std::string out = inChild(
        [&] {
            pellex::test::TreeFailures status;
            Search o;
            o.status = &status;
            o.options.showFullPath = false;
            o.searchTree(dir.path() + "/");
            std::string report = "files " + std::to_string(o.totals.files) + " dirs " +
                                 std::to_string(o.totals.dirs) + " boxes " +
                                 std::to_string(status.boxes.size());
            // A loop given as the place to start is the program's own failure.
            Search start;
            start.status = &status;
            start.searchTree(dir / "sub/loop/");
            for (const std::string& box : status.boxes)
                report += "\n" + box;
            return report;
        },
        60);
    EXPECT_EQ(out, "files 7 dirs 2 boxes 0\n" + dir / "sub/loop/");
}

TEST(WalkLimit, FifosAndSocketsAreListedWithoutBeingOpened) {
    t::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = dir / "sock";
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);
    // Opening the FIFO for reading would wait for a writer that never comes; the
    // child's time bound turns that into a failure.
    std::string out = inChild(
        [&] {
            Search o;
            o.options.showFullPath = false;
            o.searchTree(dir.path() + "/");
            o.searchOneLevel(dir.path() + "/");
            std::string report;
            for (size_t i = 0; i < o.rows.size(); ++i) {
                const auto row = o.rows[i];
                if (row.path == "pipe" || row.path == "sock")
                    report += std::string(row.path) + " " + std::string(row.attribute) + "\n";
            }
            return report;
        },
        20);
    const std::string system = formatAttributes(pellex::kAttrSystem);
    std::string walk = "pipe " + system + "\nsock " + system + "\n";
    if (out.find("sock") < out.find("pipe"))
        walk = "sock " + system + "\npipe " + system + "\n";
    EXPECT_EQ(out, walk + walk);
}

TEST(WalkLimit, FilesThatCannotBeOpenedAreListedWithTheirData) {
    t::TempDir dir;
    t::writeFile(dir / "locked", std::string(1234, 'x'));
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    std::string out = inChild(
        [&] {
            if (!dropCapabilities())
                return std::string("skip: cannot drop capabilities");
            if (::open((dir / "locked").c_str(), O_RDONLY | O_CLOEXEC) >= 0)
                return std::string("skip: mode bits do not block this process");
            pellex::test::TreeFailures status;
            Search o;
            o.status = &status;
            o.options.showFullPath = false;
            o.searchTree(dir.path() + "/");
            std::string report = "boxes " + std::to_string(status.boxes.size());
            for (size_t i = 0; i < o.rows.size(); ++i)
                if (o.rows[i].path == "locked")
                    report += " locked " + std::string(o.rows[i].attribute) + " " +
                              std::string(o.rows[i].sizeBytes);
            return report;
        },
        60);
    if (out.rfind("skip:", 0) == 0)
        GTEST_SKIP() << out;
    EXPECT_EQ(out, "boxes 0 locked " +
                       formatAttributes(pellex::kAttrArchive | pellex::kAttrReadOnly) + " " +
                       pellex::formatSizeBytes(1234));
}

} // namespace
