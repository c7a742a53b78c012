// SPDX-License-Identifier: MIT
// The look-ups of a tree walk, made three ways, to weigh how the walk should
// spread them over the cores:
//   sync     statx of every entry on the walking thread (the one-thread walk);
//   uring    statx through io_uring (IORING_OP_STATX), all of a directory's
//            entries in one submission, answers taken as they come;
//   threads  the walking thread examines every other entry, a second thread
//            the rest, handed over in batches as the read-ahead does.
// Directories are read with getdents64 into one buffer, as the walk reads them.
//
//   pellex_bench_statx sync|uring|threads TREE
//
// prints the entries examined; time it with /usr/bin/time (CPU time includes
// io_uring's kernel workers, which are threads of the process).
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BTIME | STATX_ATIME | STATX_MTIME;
constexpr int kFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr unsigned kQueue = 256;

struct Entry {
    std::string name;
    unsigned char type;
};

// The entries of the directory open on fd, without "." and "..".
void readNames(int fd, std::vector<Entry>& out) {
    static char buffer[64 << 10];
    out.clear();
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (long at = 0; at < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buffer + at);
            at += d->d_reclen;
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                out.push_back({d->d_name, d->d_type});
        }
    }
}

size_t examined = 0;
unsigned long long sizes = 0; // so that no statx can be optimised away

void take(const struct statx& sx) {
    ++examined;
    sizes += sx.stx_size;
}

struct Work {
    int fd;
    std::vector<std::string> names;
};

// Examines what the walking thread hands over, and closes each directory copy.
class Helper {
public:
    Helper() : thread_([this] { run(); }) {}
    ~Helper() { finish(); }
    // Waits for what was handed over; the entries the helper examined.
    size_t finish() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                done_ = true;
            }
            cv_.notify_one();
            thread_.join();
        }
        return examined_;
    }
    void give(Work&& w) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(w));
        cv_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return done_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            Work w = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            for (const std::string& name : w.names) {
                struct statx sx;
                if (::statx(w.fd, name.c_str(), kFlags, kMask, &sx) == 0)
                    ++examined_;
            }
            ::close(w.fd);
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Work> queue_;
    bool done_ = false;
    size_t examined_ = 0;
    std::thread thread_;
};

enum class Mode { Sync, Uring, Threads };

void walk(int fd, Mode mode, io_uring* ring, Helper* helper) {
    std::vector<Entry> entries;
    readNames(fd, entries);
    std::vector<struct statx> results(mode == Mode::Uring ? entries.size() : 0);
    size_t pending = 0;
    // Submits what is queued and takes every answer still to come.
    const auto reapAll = [&] {
        io_uring_submit_and_wait(ring, unsigned(pending));
        io_uring_cqe* cqe;
        while (pending > 0 && io_uring_wait_cqe(ring, &cqe) == 0) {
            if (cqe->res == 0)
                take(results[cqe->user_data]);
            io_uring_cqe_seen(ring, cqe);
            --pending;
        }
    };
    Work lent{-1, {}};
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.type == DT_DIR)
            continue;
        struct statx sx;
        switch (mode) {
        case Mode::Sync:
            if (::statx(fd, e.name.c_str(), kFlags, kMask, &sx) == 0)
                take(sx);
            break;
        case Mode::Threads:
            if (i % 2) {
                lent.names.push_back(e.name);
            } else if (::statx(fd, e.name.c_str(), kFlags, kMask, &sx) == 0) {
                take(sx);
            }
            break;
        case Mode::Uring: {
            io_uring_sqe* sqe = io_uring_get_sqe(ring);
            if (!sqe) { // full: submit and reap what is there, then go on
                reapAll();
                sqe = io_uring_get_sqe(ring);
            }
            io_uring_prep_statx(sqe, fd, e.name.c_str(), kFlags, kMask, &results[i]);
            sqe->user_data = i;
            ++pending;
            break;
        }
        }
    }
    if (mode == Mode::Uring && pending > 0)
        reapAll();
    if (!lent.names.empty()) {
        lent.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        helper->give(std::move(lent));
    }
    for (const Entry& e : entries) {
        if (e.type != DT_DIR)
            continue;
        int sub = ::openat(fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (sub >= 0) {
            walk(sub, mode, ring, helper);
            ::close(sub);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s sync|uring|threads TREE\n", argv[0]);
        return 2;
    }
    const std::string how = argv[1];
    const Mode mode = how == "uring" ? Mode::Uring : how == "threads" ? Mode::Threads : Mode::Sync;
    int fd = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[2]);
        return 1;
    }
    io_uring ring;
    if (mode == Mode::Uring) {
        int error = io_uring_queue_init(kQueue, &ring, 0);
        if (error < 0) {
            std::fprintf(stderr, "io_uring: %s\n", std::strerror(-error));
            return 1;
        }
    }
    std::optional<Helper> helper;
    if (mode == Mode::Threads)
        helper.emplace();
    walk(fd, mode, &ring, helper ? &*helper : nullptr);
    const size_t byHelper = helper ? helper->finish() : 0;
    std::printf("%zu entries examined (sizes %llu)\n", examined + byHelper, sizes);
    return 0;
}
