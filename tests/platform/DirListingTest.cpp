// SPDX-License-Identifier: MIT
#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include "TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using pellex::DirEntry;
using pellex::DirListing;

namespace {

// Checks how directory entries are listed and described, first from made-up statx results and then
// on a real directory with one entry of each interesting kind. The fixture builds that directory
// for each test, and a DirListing is opened on it and drained by name. Entry order is up to the
// file system, so results are looked up by name and not by position.
struct statx makeStatx(uint16_t mode, uint64_t attributes = 0, uint64_t mask = 0) {
    struct statx sx = {};
    sx.stx_mode = mode;
    sx.stx_attributes = attributes;
    sx.stx_attributes_mask = mask;
    return sx;
}

TEST(DirListing, AttributeWordFromModeNameAndFileFlags) {
    // The mask tells which attribute bits the file system reports. An attribute whose mask bit is
    // clear must be ignored, which the "-unreported" cases check with a mask of 0.
    const uint64_t all = STATX_ATTR_NODUMP | STATX_ATTR_IMMUTABLE | STATX_ATTR_COMPRESSED;
    // The bits add up: ".git" with mode 0555 gives 0x13, which is 0x10 as for "dir", 0x2 as for
    // the leading dot of ".profile" and 0x1 as for the unwritable "ro". The names "." and ".." do
    // not get the 0x2.
    const struct {
        const char* name;
        uint16_t mode;
        uint64_t attributes, mask;
        uint32_t word;
    } cases[] = {
        {"a.txt", S_IFREG | 0644, 0, all, 0x20},
        {".profile", S_IFREG | 0600, 0, all, 0x22},
        {"ro", S_IFREG | 0444, 0, all, 0x21},
        {"nodump", S_IFREG | 0644, STATX_ATTR_NODUMP, all, 0x80},
        {"nodump-unreported", S_IFREG | 0644, STATX_ATTR_NODUMP, 0, 0x20},
        {"immutable", S_IFREG | 0644, STATX_ATTR_IMMUTABLE, all, 0x21},
        {"immutable-unreported", S_IFREG | 0644, STATX_ATTR_IMMUTABLE, 0, 0x20},
        {"packed", S_IFREG | 0644, STATX_ATTR_COMPRESSED, all, 0x820},
        {"dir", S_IFDIR | 0755, 0, all, 0x10},
        {".git", S_IFDIR | 0555, 0, all, 0x13},
        {".", S_IFDIR | 0755, 0, all, 0x10},
        {"..", S_IFDIR | 0755, 0, all, 0x10},
        {"link", S_IFLNK | 0777, 0, all, 0x80},
        {"fifo", S_IFIFO | 0644, 0, all, 0x4},
        {"socket", S_IFSOCK | 0755, 0, all, 0x4},
        {"null", S_IFCHR | 0666, 0, all, 0x4},
        {"disk", S_IFBLK | 0440, 0, all, 0x5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellex::entryAttributes(c.name, makeStatx(c.mode, c.attributes, c.mask)), c.word)
            << c.name;
}

// Seven entries are made here; with "." and ".." a listing has nine. A new entry changes the
// expected words and the counts in the tests below.
class ListingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pellex::test::writeFile(dir / "three", "abc");
        pellex::test::writeFile(dir / ".hidden", "");
        pellex::test::writeFile(dir / "ro", "x");
        // The mode changes after the content is written, as a file without write permission could
        // not be opened for writing by an ordinary user.
        ASSERT_EQ(::chmod((dir / "ro").c_str(), 0444), 0);
        pellex::test::makeDir(dir / "sub");
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
        // The target does not exist, so the size and type expected later can come from nothing but
        // the link itself.
        ASSERT_EQ(::symlink("does-not-matter", (dir / "link").c_str()), 0);
        int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // The size is above 4294967296, so a value cut to 32 bits would show up as 705032704. The
        // file is a hole and takes up hardly any disk space.
        ASSERT_EQ(::ftruncate(fd, 5000000000), 0);
        ::close(fd);
        // The access time comes first, then the write time. They differ so that a mix-up of the
        // two would be noticed.
        pellex::test::setTimes(dir / "three", 966443172, 917913600);
    }

    // Reads on from the current position until next() returns false, so names already taken by
    // nextName() are left out.
    std::map<std::string, DirEntry> listAll(DirListing& l) {
        std::map<std::string, DirEntry> all;
        DirEntry e;
        while (l.next(e))
            all[std::string(e.Name)] = e;
        return all;
    }

    pellex::test::TempDir dir;
};

TEST_F(ListingFixture, ListsEveryEntryWithItsDataAndRewinds) {
    DirListing l;
    ASSERT_TRUE(l.open(dir.path()));
    auto all = listAll(l);
    const std::map<std::string, uint32_t> words = {
        {".", 0x10},   {"..", 0x10},  {"three", 0x20}, {".hidden", 0x22}, {"ro", 0x21},
        {"sub", 0x10}, {"fifo", 0x4}, {"link", 0x80},  {"sparse", 0x20},
    };
    // Equal counts together with the lookup of each expected name rule out extra entries as well
    // as missing ones.
    ASSERT_EQ(all.size(), words.size());
    for (const auto& [name, word] : words) {
        // Checked before the value is read, because operator[] would add a default entry for a
        // missing name.
        ASSERT_TRUE(all.count(name)) << name;
        EXPECT_EQ(all[name].Attributes, word) << name;
    }
    EXPECT_EQ(all["three"].Size, 3u);
    EXPECT_EQ(all["sparse"].Size, 5000000000u);
    EXPECT_EQ(all["link"].Size, std::string("does-not-matter").size()); // the link itself
    EXPECT_EQ(all["three"].LastAccessTime, pellex::fileTimeFromUnix(966443172, 0));
    EXPECT_EQ(all["three"].LastWriteTime, pellex::fileTimeFromUnix(917913600, 0));
    // Creation time is either reported by the file system or marked unknown.
    uint64_t created = all["three"].CreationTime;
    EXPECT_TRUE(created == pellex::kFileTimeUnknown ||
                created > pellex::fileTimeFromUnix(917913600, 0));

    // The first pass ran to the end, so a full count now shows that the listing started over.
    ASSERT_TRUE(l.rewind());
    EXPECT_EQ(listAll(l).size(), words.size());
}

TEST_F(ListingFixture, NamesCarryTheirTypeWithoutExamining) {
    DirListing l;
    ASSERT_TRUE(l.open(dir.path()));
    pellex::DirName n;
    std::map<std::string, bool> isDir;
    while (l.nextName(n))
        isDir[std::string(n.Name)] = l.isDirectory(n);
    EXPECT_TRUE(isDir["sub"]);
    EXPECT_TRUE(isDir["."]);
    EXPECT_FALSE(isDir["link"]);
    EXPECT_FALSE(isDir["fifo"]);
    EXPECT_FALSE(isDir["three"]);
}

TEST_F(ListingFixture, AnEntryGoneBeforeItIsExaminedIsPassedOver) {
    DirListing l;
    ASSERT_TRUE(l.open(dir.path()));
    pellex::DirName n;
    ASSERT_TRUE(l.nextName(n)); // the whole small directory is read now
    // The victim must be a name not handed out yet. The first one may be any entry, so "ro" stands
    // in when "three" was it.
    std::string victim = n.Name == "three" ? "ro" : "three";
    ASSERT_EQ(::unlink((dir / victim).c_str()), 0);
    auto rest = listAll(l);
    EXPECT_EQ(rest.count(victim), 0u);
    EXPECT_EQ(rest.size(), 7u); // nine entries less the first and the victim
}

TEST_F(ListingFixture, OpenFailsOnWhatIsNotADirectory) {
    DirListing l;
    EXPECT_FALSE(l.open(dir / "missing"));
    EXPECT_EQ(l.error(), ENOENT);
    EXPECT_FALSE(l.open(dir / "fifo")); // must not block on the pipe
    EXPECT_EQ(l.error(), ENOTDIR);
    ASSERT_TRUE(l.open(dir.path()));
    // The descriptor now belongs to the test, which uses it as the base for openAt and closes it
    // at the end.
    int fd = l.release();
    DirListing sub;
    EXPECT_TRUE(sub.openAt(fd, "sub"));
    EXPECT_FALSE(sub.openAt(fd, "link"));
    // Unlike "link", this one leads to a real directory, so the open can fail just because links
    // are not followed.
    ASSERT_EQ(::symlink("sub", (dir / "sublink").c_str()), 0);
    EXPECT_FALSE(sub.openAt(fd, "sublink")); // links are never entered
    ::close(fd);
}

} // namespace
