// SPDX-License-Identifier: MIT
// Makes the same synthetic tree every time: FILES files (default 200,000) in
// FILES / 20 directories up to 8 levels deep, with dot names, awkward names,
// symbolic links (one of them a loop) and fixed sizes and times.
//
//   pellex_make_tree DIR [FILES]      (DIR must not exist yet)

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Set from the command line; the defaults make the tree of the README.
int dirCount = 10000;
int fileCount = 200000;
constexpr int kMaxDepth = 8;

// splitmix64: the same numbers on every machine and library.
uint64_t state = 20240601;
// Each call moves state on by a fixed step, so a value depends on how many were drawn before it.
// One call added, dropped or moved changes the rest of the tree.
uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}
// n must not be 0, as the remainder is a division.
uint64_t below(uint64_t n) {
    return next() % n;
}

// dirs keeps these in order of creation, so a parent's index is lower than its child's; the root
// has parent -1 and depth 0.
struct Dir {
    int parent;
    int depth;
    std::string path;
    int files = 0;
};

// The number i is part of every name, so no two clash, and i % 101 picks the awkward ones: 7 and
// 108 both leave 7 and give .hidden000007 and .hidden000108.
std::string fileName(int i) {
    char buf[64];
    switch (i % 101) {
    case 7:
        std::snprintf(buf, sizeof buf, ".hidden%06d", i);
        break;
    case 13:
        std::snprintf(buf, sizeof buf, "report, final %06d.csv", i);
        break;
    case 29:
        std::snprintf(buf, sizeof buf, "tab\there%06d", i);
        break;
    case 31:
        std::snprintf(buf, sizeof buf, "new\nline%06d", i);
        break;
    case 47:
        std::snprintf(buf, sizeof buf, "caf\xe9-latin1-%06d", i);
        break;
    case 53:
        std::snprintf(buf, sizeof buf, "\xc3\xa9t\xc3\xa9-%06d.txt", i);
        break;
    default:
        std::snprintf(buf, sizeof buf, "file%06d.%s", i, i % 3 ? "txt" : "dat");
    }
    return buf;
}

bool fail(const std::string& what) {
    std::fprintf(stderr, "pellex_make_tree: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

bool makeTree(const std::string& root) {
    std::vector<Dir> dirs;
    dirs.push_back({-1, 0, root});
    if (::mkdir(root.c_str(), 0755) != 0)
        return fail(root);
    for (int i = 1; i < dirCount; ++i) {
        // The draw is repeated while it hits a directory at depth 8. It can end because the root,
        // at depth 0, is among the choices.
        int parent;
        do
            parent = int(below(uint64_t(dirs.size())));
        while (dirs[size_t(parent)].depth >= kMaxDepth);
        char name[32];
        std::snprintf(name, sizeof name, i % 97 == 5 ? ".dir%05d" : "dir%05d", i);
        dirs.push_back(
            {parent, dirs[size_t(parent)].depth + 1, dirs[size_t(parent)].path + "/" + name});
        if (::mkdir(dirs.back().path.c_str(), 0755) != 0)
            return fail(dirs.back().path);
    }
    // The counts are drawn before any file is made, so that the loop below can fill one directory
    // at a time through a single descriptor.
    for (int i = 0; i < fileCount; ++i)
        ++dirs[below(dirCount)].files;

    int fileNo = 0;
    for (size_t d = 0; d < dirs.size(); ++d) {
        int dfd = ::open(dirs[d].path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0)
            return fail(dirs[d].path);
        for (int k = 0; k < dirs[d].files; ++k, ++fileNo) {
            std::string name = fileName(fileNo);
            // 3, 214 and 425 become links: divided by 3 they leave 0, 1 and 2, giving "..", "."
            // (the directory itself, hence the loop) and "nowhere", a name that nothing here is
            // given.
            if (fileNo % 211 == 3) {
                // Links: to a sibling, to the parent (never entered) and a loop.
                const char* target = fileNo % 3 == 0 ? ".." : fileNo % 3 == 1 ? "." : "nowhere";
                struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
                // Without AT_SYMLINK_NOFOLLOW the times would go to the target, and for "nowhere"
                // the call would fail.
                if (::symlinkat(target, dfd, name.c_str()) != 0 ||
                    ::utimensat(dfd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
                    return fail(name);
                continue;
            }
            int fd = ::openat(dfd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                return fail(dirs[d].path + "/" + name);
            // About one file in four is empty. For the others the inner draw sets a limit of 2^10
            // to 2^23, so the largest possible size is 8388607 bytes.
            off_t size = off_t(below(4) == 0 ? 0 : below(1u << (10 + below(14))));
            struct timespec times[2] = {{time_t(800000000 + below(900000000)), 0},
                                        {time_t(800000000 + below(900000000)), 0}};
            // The times come after the size, since ftruncate changes the modification time.
            if (::ftruncate(fd, size) != 0 || ::futimens(fd, times) != 0)
                return fail(name);
            if (fileNo % 37 == 0)
                ::fchmod(fd, 0444);
            ::close(fd);
        }
        ::close(dfd);
    }
    // Directory times last: creating their entries changed them.
    for (size_t d = dirs.size(); d-- > 0;) {
        struct timespec times[2] = {{time_t(900000000 + d), 0}, {time_t(900000000 + d), 0}};
        if (::utimensat(AT_FDCWD, dirs[d].path.c_str(), times, 0) != 0)
            return fail(dirs[d].path);
    }
    std::printf("%s: %d directories, %d entries\n", root.c_str(), dirCount, fileCount);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        char* end = nullptr;
        long files = std::strtol(argv[2], &end, 10);
        // A number too large for long arrives as LONG_MAX and is refused here, as is an empty
        // string, read as 0. The floor of 20 keeps dirCount at 1 or more, which below(dirCount)
        // needs.
        if (*end != '\0' || files < 20 || files > 100000000) {
            std::fprintf(stderr, "pellex_make_tree: FILES must be 20 to 100000000\n");
            return 2;
        }
        fileCount = int(files);
        dirCount = int(files / 20);
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: pellex_make_tree DIR [FILES]\n");
        return 2;
    }
    return makeTree(argv[1]) ? 0 : 1;
}
