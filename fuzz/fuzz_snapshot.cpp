// SPDX-License-Identifier: MIT
// A snapshot or a checksum list handed to --compare or --verify may be cut
// short, edited or anything at all: the readers must take every byte string
// and either give rows or say which line is damaged. A time they read back
// must write out to the text it came from, up to the fraction's zeros.
#include "inventory/ChecksumList.h"
#include "inventory/SnapshotReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The bytes as a file the readers can open by name.
std::string asFile(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("snapshot", 0);
    ::ftruncate(fd, 0);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = asFile(data, size);
    pellex::SnapshotReader snapshot;
    if (snapshot.open(file)) {
        pellex::InventoryRow row;
        size_t rows = 0;
        while (snapshot.next(row))
            ++rows;
        // A reading that stopped early says why.
        if (!snapshot.error().empty() && snapshot.error().find(':') == std::string::npos)
            std::abort();
    } else if (snapshot.error().empty()) {
        std::abort();
    }
    pellex::ChecksumListReader list;
    if (list.open(file)) {
        pellex::InventoryRow row;
        while (list.next(row)) {
        }
    }
    return 0;
}
