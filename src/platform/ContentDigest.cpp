// SPDX-License-Identifier: MIT
#include "platform/ContentDigest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace pellex {

namespace {

// Large enough that a read costs little per byte, small enough that what was
// read is still in the core's cache when it is hashed.
constexpr size_t kReadSize = size_t(256) << 10;
// Files from this size on are kept out of the page cache unless they were in it.
constexpr off_t kUncachedFrom = off_t(8) << 20;

const char* libcryptoName(DigestKind kind) {
    switch (kind) {
    case DigestKind::Sha256:
        return "SHA256";
    case DigestKind::Sha512:
        return "SHA512";
    case DigestKind::Sha1:
        return "SHA1";
    case DigestKind::Md5:
        return "MD5";
    case DigestKind::None:
    case DigestKind::Xxh128:
        break;
    }
    return nullptr;
}

void appendHex(std::string& out, const unsigned char* bytes, size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xf];
    }
}

bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the file is in the page cache already, judged by 32 pages spread
// over it: asking for every page of a huge file costs more than it tells.
bool inCache(int fd, off_t size) {
    void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return false;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t pages = (size_t(size) + page - 1) / page;
    bool all = true;
    for (size_t i = 0; all && i < 32; ++i) {
        unsigned char resident = 0;
        const size_t at = pages * i / 32;
        all =
            ::mincore(static_cast<char*>(map) + at * page, page, &resident) == 0 && (resident & 1);
    }
    ::munmap(map, size_t(size));
    return all;
}

const unsigned char kZeros[size_t(256) << 10] = {};

// Where the next hole starts at or after at (the end of the file counts as
// one), leaving the offset at at; -1 where the file system cannot tell.
off_t nextHole(int fd, off_t at) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    if (::lseek(fd, at, SEEK_SET) != at)
        return -1;
    return hole;
}

} // namespace

std::string_view digestName(DigestKind kind) {
    return kind == DigestKind::None ? std::string_view() : kDigestNames[size_t(kind) - 1];
}

std::optional<DigestKind> digestNamed(std::string_view name) {
    for (size_t i = 0; i < kDigestNames.size(); ++i)
        if (kDigestNames[i] == name)
            return DigestKind(i + 1);
    return std::nullopt;
}

size_t digestHexLength(DigestKind kind) {
    switch (kind) {
    case DigestKind::None:
        return 0;
    case DigestKind::Sha256:
        return 64;
    case DigestKind::Sha512:
        return 128;
    case DigestKind::Sha1:
        return 40;
    case DigestKind::Md5:
    case DigestKind::Xxh128:
        return 32;
    }
    return 0;
}

struct FileDigester::State {
    DigestKind kind;
    EVP_MD* md = nullptr;
    EVP_MD_CTX* ctx = nullptr;
    XXH3_state_t* xxh = nullptr;
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[kReadSize]};

    ~State() {
        EVP_MD_CTX_free(ctx);
        EVP_MD_free(md);
        XXH3_freeState(xxh);
    }
    bool start() {
        if (xxh)
            return XXH3_128bits_reset(xxh) == XXH_OK;
        return EVP_DigestInit_ex2(ctx, md, nullptr) == 1;
    }
    bool add(const unsigned char* data, size_t n) {
        if (xxh)
            return XXH3_128bits_update(xxh, data, n) == XXH_OK;
        return EVP_DigestUpdate(ctx, data, n) == 1;
    }
    void finish(std::string& hex) {
        hex.clear();
        if (xxh) {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(xxh));
            appendHex(hex, canonical.digest, sizeof canonical.digest);
            return;
        }
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(ctx, out, &n) == 1)
            appendHex(hex, out, n);
    }
};

FileDigester::FileDigester(DigestKind kind) : state_(std::make_unique<State>()) {
    state_->kind = kind;
    if (kind == DigestKind::Xxh128) {
        state_->xxh = XXH3_createState();
        if (!state_->xxh)
            throw std::bad_alloc();
        return;
    }
    const char* name = libcryptoName(kind);
    state_->md = name ? EVP_MD_fetch(nullptr, name, nullptr) : nullptr;
    state_->ctx = EVP_MD_CTX_new();
    if (!state_->md || !state_->ctx)
        throw std::runtime_error("libcrypto offers no " + std::string(digestName(kind)));
}

FileDigester::~FileDigester() = default;

FileDigester::Outcome FileDigester::digest(int dirFd, const char* path, std::string& hex,
                                           int& error, const std::atomic<bool>* stop) {
    hex.clear();
    // O_NONBLOCK: a FIFO must not hang the open; it is no regular file anyway.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // Reading leaves the access time alone where the owner (or a privileged
    // process) may ask for that.
    int flags = kFlags | O_NOATIME;
    int fd = ::openat(dirFd, path, flags);
    if (fd < 0 && errno == EPERM)
        fd = ::openat(dirFd, path, flags = kFlags);
    if (fd < 0) {
        error = errno;
        return error == ELOOP ? Outcome::NotRegular : Outcome::Unreadable;
    }
    struct stat before;
    Outcome outcome = Outcome::NotRegular;
    if (::fstat(fd, &before) != 0) {
        error = errno;
        outcome = Outcome::Unreadable;
    } else if (S_ISREG(before.st_mode)) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); // reads wait for their data again
        outcome = hashFrom(fd, before, hex, error, stop);
    }
    ::close(fd);
    return outcome;
}

FileDigester::Outcome FileDigester::hashFrom(int fd, const struct stat& before, std::string& hex,
                                             int& error, const std::atomic<bool>* stop) {
    // A large file read once is not kept in the page cache, unless it was
    // there already: hashing a tree must not push out what others use.
    const bool dropAfter = before.st_size >= kUncachedFrom && !inCache(fd, before.st_size);
    if (before.st_size > off_t(kReadSize))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!state_->start()) {
        error = ENOMEM;
        return Outcome::Unreadable;
    }
    off_t total = 0; // read so far, from the start
    off_t dropped = 0;
    const auto stopped = [&] {
        if (!stop || !stop->load(std::memory_order_relaxed))
            return false;
        error = ECANCELED;
        return true;
    };
    // A hole reads as zeros: they are hashed from memory instead of copied in
    // by the kernel, which makes a sparse disk image cost its data only.
    off_t hole = off_t(before.st_blocks) * 512 < before.st_size ? nextHole(fd, 0) : -1;
    for (;;) {
        if (stopped())
            return Outcome::Unreadable;
        if (hole >= 0 && total == hole) {
            off_t data = ::lseek(fd, total, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                data = std::max(total, before.st_size); // a hole to the end
            if (data < 0 || ::lseek(fd, data, SEEK_SET) != data) {
                ::lseek(fd, total, SEEK_SET);
                hole = -1; // no hole map here: read it all
                continue;
            }
            for (off_t left = data - total; left > 0;) {
                if (stopped())
                    return Outcome::Unreadable;
                const size_t n = size_t(std::min<off_t>(left, off_t(sizeof kZeros)));
                state_->add(kZeros, n);
                left -= off_t(n);
            }
            total = data;
            hole = nextHole(fd, data);
            continue;
        }
        size_t want = kReadSize;
        if (hole > total)
            want = size_t(std::min<off_t>(off_t(want), hole - total));
        const ssize_t n = ::read(fd, state_->buffer.get(), want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Outcome::Unreadable;
        }
        if (n == 0)
            break;
        state_->add(state_->buffer.get(), size_t(n));
        total += n;
        // Read to the size it had: whatever came after shows in the second
        // fstat. (A size of 0 may be a kernel file's, which says nothing.)
        if (before.st_size > 0 && total == before.st_size)
            break;
        // Dropped as it goes, so the cache never holds more than a stretch of it.
        if (dropAfter && total - dropped >= off_t(32) << 20) {
            ::posix_fadvise(fd, dropped, total - dropped, POSIX_FADV_DONTNEED);
            dropped = total;
        }
    }
    if (dropAfter)
        ::posix_fadvise(fd, dropped, 0, POSIX_FADV_DONTNEED);
    struct stat after;
    if (::fstat(fd, &after) != 0) {
        error = errno;
        return Outcome::Unreadable;
    }
    if (!sameState(before, after) || total != before.st_size)
        return Outcome::Changed;
    state_->finish(hex);
    return Outcome::Done;
}

} // namespace pellex
