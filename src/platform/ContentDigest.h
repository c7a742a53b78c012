// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace pellex {

// The content checksums a listing can carry.
enum class DigestKind : uint8_t { None, Sha256, Sha512, Sha1, Md5, Xxh128 };

// Lower-case names, as the command line, the JSON key and the column title use them.
inline constexpr std::array<std::string_view, 5> kDigestNames = {"sha256", "sha512", "sha1", "md5",
                                                                 "xxh128"};

std::string_view digestName(DigestKind kind); // empty for None
std::optional<DigestKind> digestNamed(std::string_view name);
size_t digestHexLength(DigestKind kind);

// Reads files once, in large reads, and gives their digest in lower-case hex as
// sha256sum and xxhsum print it. One per thread: it keeps its buffer and hash
// state from file to file.
class FileDigester {
public:
    explicit FileDigester(DigestKind kind);
    ~FileDigester();
    FileDigester(const FileDigester&) = delete;
    FileDigester& operator=(const FileDigester&) = delete;

    enum class Outcome {
        Done,       // hex holds the digest
        NotRegular, // a link, a device, a FIFO or a socket: nothing to read, no error
        Unreadable, // error holds the errno
        Changed,    // the file changed while it was read
    };
    // The file at path (relative to dirFd, or AT_FDCWD), never following a link
    // in its last step. Once *stop is set the read ends early as Unreadable
    // with ECANCELED.
    Outcome digest(int dirFd, const char* path, std::string& hex, int& error,
                   const std::atomic<bool>* stop = nullptr);

private:
    Outcome hashFrom(int fd, const struct stat& before, std::string& hex, int& error,
                     const std::atomic<bool>* stop);
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pellex
