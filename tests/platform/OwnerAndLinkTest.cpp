// SPDX-License-Identifier: MIT
// The names of owners and groups, and the targets of links, read as a listing
// reads them.
#include "platform/AccountNames.h"
#include "platform/DirListing.h"
#include "platform/LinkTarget.h"

#include "TestSupport.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An id the system has no name for, or 0 when every one tried has one.
uint32_t unnamedId(bool group) {
    // Tries 999 ids, from 3999999999 down to 3999999001, so a system that names a few of them
    // still yields one. A lookup that gives nullptr counts as no name.
    for (uint32_t id = 3999999999u; id > 3999999000u; --id)
        if (group ? ::getgrgid(gid_t(id)) == nullptr : ::getpwuid(uid_t(id)) == nullptr)
            return id;
    // The loop stops long before 0, so 0 cannot be mistaken for an id that was found; callers
    // check for it with ASSERT_NE.
    return 0;
}

TEST(AccountNames, NamesAsTheSystemHasThemAndNumbersWithout) {
    pellex::AccountNames names;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const struct passwd* user = ::getpwuid(uid);
    const struct group* group = ::getgrgid(gid);
    ASSERT_TRUE(user && group);
    // getpwuid and getgrgid may hand out storage that a later call overwrites, and unnamedId calls
    // them again below, so the names are copied into strings first.
    const std::string userName = user->pw_name, groupName = group->gr_name;
    // Asked twice, and between other ids, the name stays the same.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(names.user(uid), userName);
        EXPECT_EQ(names.group(gid), groupName);
        const uint32_t noUser = unnamedId(false), noGroup = unnamedId(true);
        ASSERT_NE(noUser, 0u);
        ASSERT_NE(noGroup, 0u);
        // Without a name the decimal digits stand in: id 3999999999 has to come back as
        // "3999999999".
        EXPECT_EQ(names.user(noUser), std::to_string(noUser));
        EXPECT_EQ(names.group(noGroup), std::to_string(noGroup));
    }
}

TEST(LinkTarget, ReadsTheStoredBytesWhateverTheyAre) {
    pellex::test::TempDir dir;
    const std::string targets[] = {
        "plain.txt",
        "../up/and/over",
        "/abs\xff\xfe bytes",
        std::string(3000, 't'),
        "with\nbreak, comma\ttab",
    };
    for (const std::string& target : targets) {
        // One link name serves each target in turn. The unlink finds nothing in the first round;
        // without it symlink would fail with EEXIST from the second target on.
        const std::string link = dir / "link";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        // Starts with text in it, so a reader that appended to the string would fail the
        // comparison.
        std::string got = "left over";
        ASSERT_TRUE(pellex::readLinkTarget(link, got)) << target;
        EXPECT_EQ(got, target);
    }
    pellex::test::writeFile(dir / "file", "x");
    std::string got;
    errno = 0;
    EXPECT_FALSE(pellex::readLinkTarget(dir / "file", got));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(pellex::readLinkTarget(dir / "missing", got));
    EXPECT_EQ(errno, ENOENT);
}

// A link deeper than one call can name: found a part of the path at a time.
TEST(LinkTarget, FollowsAPathLongerThanTheSystemTakes) {
    pellex::test::TempDir dir;
    // At 200 characters the name fits the usual 255-byte limit for one path component. Each level
    // adds 201 characters with its slash, so with a PATH_MAX of 4096 about 41 levels take the path
    // past 8192.
    const std::string part(200, 'd');
    std::string path = dir.path();
    // Each level's folder stays open, to take the tree down again from below.
    std::vector<int> levels{::open(path.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC)};
    ASSERT_GE(levels.back(), 0);
    while (path.size() < 2 * PATH_MAX) {
        // Both calls name the new folder relative to its parent's descriptor, because the kernel
        // refuses the full path with ENAMETOOLONG once it is too long.
        ASSERT_EQ(::mkdirat(levels.back(), part.c_str(), 0755), 0);
        levels.push_back(::openat(levels.back(), part.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
        ASSERT_GE(levels.back(), 0);
        path += "/" + part;
    }
    ASSERT_EQ(::symlinkat("deep target", levels.back(), "link"), 0);
    std::string got;
    // Result and errno are kept and checked after the tree is gone: a failing ASSERT returns at
    // once and would leave the deep folders behind.
    const bool read = pellex::readLinkTarget(path + "/link", got);
    const int error = errno;
    // Relative to the working folder as well.
    char back[PATH_MAX];
    ASSERT_TRUE(::getcwd(back, sizeof back));
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::string relative;
    // Drops the temporary folder and the slash after it; what remains is still far longer than
    // PATH_MAX.
    const bool readRelative =
        pellex::readLinkTarget(path.substr(dir.path().size() + 1) + "/link", relative);
    ASSERT_EQ(::chdir(back), 0);
    std::string missing;
    EXPECT_FALSE(pellex::readLinkTarget(path + "/missing", missing));
    EXPECT_EQ(errno, ENOENT);

    ::unlinkat(levels.back(), "link", 0);
    // A folder must be empty to be removed, so this goes from the deepest level up, each through
    // its parent's descriptor. Index 0 is the temporary folder itself, which is closed here but
    // not removed.
    for (size_t i = levels.size() - 1; i > 0; --i) {
        ::close(levels[i]);
        EXPECT_EQ(::unlinkat(levels[i - 1], part.c_str(), AT_REMOVEDIR), 0);
    }
    ::close(levels[0]);
    ASSERT_TRUE(read) << std::strerror(error);
    EXPECT_EQ(got, "deep target");
    EXPECT_TRUE(readRelative);
    EXPECT_EQ(relative, "deep target");
}

TEST(DirListing, EntriesCarryTheirOwnerAndLinks) {
    pellex::test::TempDir dir;
    pellex::test::writeFile(dir / "one", "1");
    ASSERT_EQ(::link((dir / "one").c_str(), (dir / "two").c_str()), 0);
    pellex::DirListing list;
    ASSERT_TRUE(list.open(dir.path()));
    pellex::DirEntry e;
    int files = 0;
    while (list.next(e)) {
        if (e.Name != "one" && e.Name != "two")
            continue;
        ++files;
        struct stat st;
        ASSERT_EQ(::lstat((dir / std::string(e.Name)).c_str(), &st), 0);
        EXPECT_EQ(e.Uid, st.st_uid);
        EXPECT_EQ(e.Gid, st.st_gid);
        EXPECT_EQ(e.Links, 2u);
    }
    // Shows that the checks in the loop ran for both names; an empty listing would pass them
    // without a single comparison.
    EXPECT_EQ(files, 2);
}

} // namespace
