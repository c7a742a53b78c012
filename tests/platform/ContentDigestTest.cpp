// SPDX-License-Identifier: MIT
#include "platform/ContentDigest.h"

#include "TestSupport.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace t = pellex::test;
using pellex::DigestKind;
using pellex::FileDigester;

// Runs FileDigester on real files to check what it leaves behind and what it reports when a file
// will not hold still. One test compares the access time after a digest, the other appends from a
// second thread while the digest runs.
TEST(ContentDigest, ReadingLeavesTheAccessTimeAlone) {
    t::TempDir dir;
    const std::string file = dir / "f";
    t::writeFile(file, "content");
    // A day-old access time is one relatime would move on a read.
    t::setTimes(file, 1000000000, 1000000000);
    FileDigester digester(DigestKind::Sha256);
    std::string hex;
    int error = 0;
    ASSERT_EQ(digester.digest(AT_FDCWD, file.c_str(), hex, error), FileDigester::Outcome::Done);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 1000000000);
    EXPECT_EQ(hex.size(), pellex::digestHexLength(DigestKind::Sha256));
}

TEST(ContentDigest, AFileThatGrowsWhileReadIsSaidToHaveChanged) {
    t::TempDir dir;
    const std::string file = dir / "growing";
    // 64 MiB keeps the digest busy long enough for the writer to append meanwhile.
    t::writeFile(file, std::string(size_t(64) << 20, 'g'));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        while (!done)
            (void)!::write(fd, "more", 4);
        ::close(fd);
    });
    FileDigester digester(DigestKind::Md5);
    std::string hex;
    int error = 0;
    const auto outcome = digester.digest(AT_FDCWD, file.c_str(), hex, error);
    // The flag must be set before join, or the writer would loop forever. The checks wait until
    // the thread has ended.
    done = true;
    writer.join();
    EXPECT_EQ(outcome, FileDigester::Outcome::Changed);
    EXPECT_EQ(hex, "");
}
