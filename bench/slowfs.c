// SPDX-License-Identifier: MIT
// A share to measure the walk on: a read-only passthrough of SOURCE that waits
// LATENCY on every lookup and getattr, readdir and readlink, with the kernel's
// attribute and entry caches off, so each metadata call is a round trip as on
// a network file system. Multi-threaded: calls in flight wait side by side.
//
//   pellex_slowfs SOURCE MOUNTPOINT --latency=MS [--no-types] [--count=FILE]
//                 [FUSE options, e.g. -o max_threads=64]
//   fusermount3 -u MOUNTPOINT
//
// MS may have a fraction (0.5). --no-types: the directory reads give no entry
// types (DT_UNKNOWN), as some shares do. --count=FILE: at unmount, FILE (absolute) gets
// the number of getattr calls answered. Mounted read-only; without -f it goes
// to the background once mounted, as fuse_main does.

#define FUSE_USE_VERSION 35
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static int sourceFd = -1;
static struct timespec latency;
static int noTypes = 0;
static const char* countFile = NULL;
static unsigned long getattrCalls = 0;

static void wait_round_trip(void) {
    struct timespec left = latency;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// FUSE paths start with "/"; relative to the source they start after it, and
// the root is ".".
static const char* relative(const char* path) {
    return path[1] ? path + 1 : ".";
}

static void* slow_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    cfg->use_ino = 1; // the walk checks device and inode when it opens a folder again
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->kernel_cache = 0;
    return NULL;
}

static int slow_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    __atomic_add_fetch(&getattrCalls, 1, __ATOMIC_RELAXED);
    wait_round_trip();
    return fstatat(sourceFd, relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int slow_readlink(const char* path, char* buf, size_t size) {
    wait_round_trip();
    ssize_t n = readlinkat(sourceFd, relative(path), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int slow_opendir(const char* path, struct fuse_file_info* fi) {
    int fd = openat(sourceFd, relative(path), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* d = fdopendir(fd);
    if (!d) {
        int error = errno;
        close(fd);
        return -error;
    }
    fi->fh = (uint64_t)(uintptr_t)d;
    return 0;
}

// The whole folder in one answer, after one wait: a share answers a directory
// read in a round trip or two, the names with their types but no attributes.
static int slow_readdir(const char* path, void* buf, fuse_fill_dir_t filler, off_t offset,
                        struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)path;
    (void)offset;
    (void)flags;
    DIR* d = (DIR*)(uintptr_t)fi->fh;
    wait_round_trip();
    rewinddir(d);
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = noTypes ? 0 : (mode_t)DTTOIF(e->d_type);
        if (filler(buf, e->d_name, &st, 0, 0))
            break;
    }
    return 0;
}

static int slow_releasedir(const char* path, struct fuse_file_info* fi) {
    (void)path;
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int slow_open(const char* path, struct fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    int fd = openat(sourceFd, relative(path), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int slow_read(const char* path, char* buf, size_t size, off_t offset,
                     struct fuse_file_info* fi) {
    (void)path;
    ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int slow_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int slow_statfs(const char* path, struct statvfs* st) {
    (void)path;
    return fstatvfs(sourceFd, st) == 0 ? 0 : -errno;
}

static void slow_destroy(void* data) {
    (void)data;
    if (!countFile)
        return;
    FILE* f = fopen(countFile, "w");
    if (f) {
        fprintf(f, "%lu\n", __atomic_load_n(&getattrCalls, __ATOMIC_RELAXED));
        fclose(f);
    }
}

static const struct fuse_operations operations = {
    .getattr = slow_getattr,
    .readlink = slow_readlink,
    .open = slow_open,
    .read = slow_read,
    .statfs = slow_statfs,
    .release = slow_release,
    .opendir = slow_opendir,
    .readdir = slow_readdir,
    .releasedir = slow_releasedir,
    .init = slow_init,
    .destroy = slow_destroy,
};

static int usage(void) {
    fprintf(stderr, "usage: pellex_slowfs SOURCE MOUNTPOINT --latency=MS [--no-types] "
                    "[--count=FILE] [FUSE options]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 4)
        return usage();
    // SOURCE and --latency are ours; the rest goes to FUSE as it is.
    sourceFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceFd < 0) {
        fprintf(stderr, "pellex_slowfs: %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    char** args = calloc((size_t)argc + 3, sizeof *args);
    if (!args)
        return 1;
    int n = 0;
    args[n++] = argv[0];
    args[n++] = "-o";
    args[n++] = "ro";
    int haveLatency = 0;
    for (int i = 2; i < argc; ++i) {
        if (strncmp(argv[i], "--latency=", 10) == 0) {
            char* end = NULL;
            double ms = strtod(argv[i] + 10, &end);
            if (end == argv[i] + 10 || *end != '\0' || !(ms >= 0 && ms <= 60000))
                return usage();
            long ns = (long)(ms * 1e6);
            latency.tv_sec = ns / 1000000000L;
            latency.tv_nsec = ns % 1000000000L;
            haveLatency = 1;
        } else if (strcmp(argv[i], "--no-types") == 0) {
            noTypes = 1;
        } else if (strncmp(argv[i], "--count=", 8) == 0) {
            // Absolute: fuse_main changes to / when it goes to the background.
            countFile = argv[i] + 8;
            if (countFile[0] != '/')
                return usage();
        } else {
            args[n++] = argv[i];
        }
    }
    if (!haveLatency)
        return usage();
    args[n] = NULL;
    int status = fuse_main(n, args, &operations, NULL);
    free(args);
    return status;
}
