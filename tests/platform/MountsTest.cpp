// SPDX-License-Identifier: MIT
#include "platform/Mounts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pellex::driveOf;
using pellex::Mount;
using pellex::parseMountInfo;

namespace {

// Keeps the order of the mounts, so comparing the result checks the sorting too.
std::vector<std::string> Paths(const std::vector<Mount>& mounts) {
    std::vector<std::string> paths;
    for (const auto& m : mounts)
        paths.push_back(m.path);
    return paths;
}

TEST(Mounts, ParsesRealFileSystemsInPathOrder) {
    // The lines are out of path order on purpose, with the root near the end. The type alone does
    // not decide what is kept: the tmpfs on /run is dropped, the one on /tmp stays. Lines without
    // enough fields, with a relative path or without the "-" are passed over, and the good lines
    // around them still count.
    const std::string text =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "22 27 0:21 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
        "23 27 0:6 / /dev rw - devtmpfs devtmpfs rw,size=123k\n"
        "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
        "41 22 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
        "50 27 0:40 / /run rw,nosuid - tmpfs tmpfs rw,mode=755\n"
        "51 50 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "52 51 0:42 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "60 27 8:17 / /media/ann/My\\040Disk rw shared:9 master:2 - vfat /dev/sdb1 rw\n"
        "61 27 8:18 / /mnt/tab\\011and\\134slash rw - ext4 /dev/sdb2 rw\n"
        "62 27 0:50 / /tmp rw - tmpfs tmpfs rw\n"
        "63 27 0:51 /exports /srv/data rw - nfs4 server:/exports rw\n"
        "64 27 0:52 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "garbage line without fields\n"
        "70 27 0:60 / relative rw - ext4 /dev/x rw\n"
        "71 27 0:61 / /no/separator rw ext4 /dev/y rw\n"
        "80 27 0:70 / /empty/source rw - tmpfs  rw"; // no final newline, empty source
    const auto mounts = parseMountInfo(text);
    // The octal escapes are decoded: \040 is a blank, \011 a tab and \134 a backslash. /srv/data
    // is listed under its mount point, not under the /exports field before it.
    EXPECT_EQ(Paths(mounts), (std::vector<std::string>{"/", "/empty/source", "/home/ann/remote",
                                                       "/media/ann/My Disk", "/mnt/tab\tand\\slash",
                                                       "/srv/data", "/tmp"}));
    EXPECT_EQ(mounts[0].type, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/vda");
    // Two blanks in a row leave the source field empty. It must not be skipped, or "rw" would be
    // taken for the source.
    EXPECT_EQ(mounts[1].source, "none");
    EXPECT_EQ(mounts[3].type, "vfat"); // optional fields before "-" skipped
    EXPECT_EQ(mounts[5].source, "server:/exports");
}

TEST(Mounts, LaterMountOnTheSamePointHidesTheEarlier) {
    // The later line wins for the same path. For /cache that is a proc mount, which is not
    // offered. Dropping such types before settling which mount is on top would bring back the
    // covered ext4.
    const auto mounts = parseMountInfo("30 1 8:1 / /data rw - ext4 /dev/sda1 rw\n"
                                       "31 1 8:2 / /data rw - xfs /dev/sda2 rw\n"
                                       "32 1 0:9 / /cache rw - ext4 /dev/sda3 rw\n"
                                       "33 1 0:9 / /cache rw - proc proc rw\n");
    // The hidden /cache is not offered either.
    EXPECT_EQ(Paths(mounts), (std::vector<std::string>{"/", "/data"}));
    // The source shows which of the two /data lines was kept; the path alone could not.
    EXPECT_EQ(mounts[1].source, "/dev/sda2");
}

TEST(Mounts, TheProcessRootIsTheFirstDriveEvenWhenNotListed) {
    // What a process in a chroot reads: only the mounts below its root.
    const std::string chroot = "101 98 0:21 / /proc rw - proc proc rw\n"
                               "102 98 0:6 / /dev rw - devtmpfs udev rw\n"
                               "103 98 0:22 / /sys rw - sysfs sysfs rw\n"
                               "104 98 0:55 / /tmp rw - tmpfs tmpfs rw\n"
                               "105 98 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
    // Where no line gives the root, one is made up with source "none" and type "rootfs". The
    // initramfs case has the same type but the source "rootfs", so it shows that a listed root is
    // used and not replaced.
    const struct {
        const char* name;
        std::string text;
        Mount root;
    } cases[] = {
        {"chroot", chroot, {"/", "none", "rootfs"}},
        {"no mounts at all", "", {"/", "none", "rootfs"}},
        {"initramfs root",
         "1 1 0:2 / / rw - rootfs rootfs rw\n" + chroot,
         {"/", "rootfs", "rootfs"}},
        {"root listed",
         chroot + "98 1 254:0 / / rw - ext4 /dev/vda rw\n",
         {"/", "/dev/vda", "ext4"}},
    };
    for (const auto& c : cases) {
        // Names the case in each failure below, since the cases share their checks.
        SCOPED_TRACE(c.name);
        const auto mounts = parseMountInfo(c.text);
        // Has to stop the test here, because mounts[0] is read next.
        ASSERT_FALSE(mounts.empty());
        EXPECT_EQ(mounts[0].path, c.root.path);
        EXPECT_EQ(mounts[0].source, c.root.source);
        EXPECT_EQ(mounts[0].type, c.root.type);
        // /proc is mounted but not in the list, so the path falls to the root drive.
        EXPECT_EQ(driveOf(mounts, "/proc/self"), 0);
        EXPECT_EQ(driveOf(mounts, "/home/ann"), 0);
        // The texts that are not empty share the same four extra mounts, of which two are offered.
        // In path order /media/usb comes right after the root, which makes it drive 1.
        if (!c.text.empty()) {
            EXPECT_EQ(Paths(mounts), (std::vector<std::string>{"/", "/media/usb", "/tmp"}));
            EXPECT_EQ(driveOf(mounts, "/media/usb/docs"), 1);
        }
    }
}

TEST(Mounts, DriveOfIsTheLongestWholeComponentPrefix) {
    // The drive is the index in this list. Three nested mounts make several prefixes match at
    // once: "/media/usb/inner/x" fits all of them and must give 2.
    const std::vector<Mount> mounts = {
        {"/", "a", "ext4"}, {"/media/usb", "b", "vfat"}, {"/media/usb/inner", "c", "ext4"}};
    const struct {
        const char* path;
        int drive;
    } cases[] = {
        {"/", 0},
        {"/home/ann", 0},
        {"/media/usb", 1},
        {"/media/usb/", 1},
        {"/media/usb/docs", 1},
        {"/media/usbstick", 0}, // a name that merely starts like the mount
        {"/media/usb/inner/x", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driveOf(mounts, c.path), c.drive) << c.path;
    // Without a root in the list a path can match nothing. The answer is then -1 and not the first
    // drive.
    EXPECT_EQ(driveOf({{"/media/usb", "b", "vfat"}}, "/home"), -1);
}

TEST(Mounts, ThisProcessHasARootDrive) {
    // Reads the mounts of the machine running the test, so it checks only what holds on any of
    // them.
    const auto mounts = pellex::mountedFileSystems();
    ASSERT_FALSE(mounts.empty());
    EXPECT_EQ(mounts.front().path, "/");
    EXPECT_EQ(driveOf(mounts, "/proc/self"), 0); // /proc itself is not offered
}

} // namespace
