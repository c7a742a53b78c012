// SPDX-License-Identifier: MIT
#include "platform/DosAttrib.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "search/Search.h"

#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using pellex::DosInfo;
namespace t = pellex::test;

namespace {

// A user.DOSATTRIB value written out field by field, little-endian.
struct Blob {
    // Grows strictly at the end, so its size is always the offset of the next field.
    std::string bytes;
    // Appends the closing NUL as well, so text("") still adds one byte. That is how a value
    // without a hex string begins.
    Blob& text(std::string_view s) {
        bytes += s;
        bytes += '\0';
        return *this;
    }
    // Adds the bytes without a NUL, for trailing bytes or for a name that must stay unterminated.
    Blob& raw(std::string_view s) {
        bytes += s;
        return *this;
    }
    // Alignment counts from the start of the value, not from the last field. An already aligned
    // size adds nothing, and n must not be 0 because of the modulo.
    Blob& pad(size_t n) {
        while (bytes.size() % n)
            bytes += '\0';
        return *this;
    }
    // Writes the low byte first whatever the host's byte order: u16(0x1022) gives the bytes 22 10.
    // A size above 8 would shift by the full width of v, which is undefined.
    Blob& number(uint64_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(v >> (8 * i));
        return *this;
    }
    Blob& u16(uint16_t v) { return number(v, 2); }
    Blob& u32(uint32_t v) { return number(v, 4); }
    Blob& u64(uint64_t v) { return number(v, 8); }
    // Drops n bytes from the end. n must not exceed the current size, or the unsigned subtraction
    // wraps and resize gets a huge length.
    Blob& cut(size_t n) {
        bytes.resize(bytes.size() - n);
        return *this;
    }
    // The hex string, the version and the union level that repeats it.
    static Blob versioned(uint16_t version, std::string_view hex = "") {
        // With no hex string the sizes run 1, 2, 6, 8: NUL, pad, two version words, pad. With
        // "0x22" they run 5, 6, 10, 12, and with "0x2" they run 4, 4, 8, 8, so the first pad adds
        // nothing. Both paddings therefore need cases of their own.
        Blob b;
        b.text(hex).pad(2).u16(version).u16(version).pad(4);
        return b;
    }
};

// Also fills the time fields that are not the creation time. Where a case passes another creation
// value, a decoder reading the neighbouring field returns this one and fails the comparison.
constexpr uint64_t kCreated = 0x01d6'5a4b'1c2d'3e40; // a day in 2020
constexpr uint32_t kBoth = 0x11;                     // attributes and creation time valid

// There is no word of valid bits here, so a creation time of 0 is what stands for "not set".
Blob v1(uint32_t attributes, uint64_t created) {
    return Blob::versioned(1).u32(attributes).u32(0).u64(3).u64(4096).u64(created).u64(kCreated);
}
// Ends before the name. Callers append it with text(), and the bare result is itself a case that
// must be refused.
Blob v2(uint32_t attributes, uint64_t created) {
    return Blob::versioned(2)
        .u32(0)
        .u32(attributes)
        .u32(0)
        .u64(3)
        .u64(4096)
        .u64(created)
        .u64(kCreated)
        .u64(kCreated);
}
// The valid word comes first and decides which of the later fields count: 0x1 for the attributes,
// 0x10 for the creation time.
Blob v3(uint32_t valid, uint32_t attributes, uint64_t created) {
    return Blob::versioned(3)
        .u32(valid)
        .u32(attributes)
        .u32(0)
        .u64(3)
        .u64(4096)
        .u64(created)
        .u64(kCreated);
}
// The creation time is the last field here, behind another time. The tag "system" uses kCreated +
// 1, so a mix-up of the two shows there.
Blob v4(uint32_t valid, uint32_t attributes, uint64_t created) {
    return Blob::versioned(4).u32(valid).u32(attributes).u64(kCreated).u64(created);
}
// The shortest layout, with a single time. The hex parameter lets the cases move the fields behind
// it to other offsets.
Blob v5(uint32_t valid, uint32_t attributes, uint64_t created, std::string_view hex = "") {
    return Blob::versioned(5, hex).u32(valid).u32(attributes).u64(created);
}

// A missing value clears its flag and leaves 0 in the field, so two results with the same flags
// print alike in show().
DosInfo info(std::optional<uint32_t> attributes, std::optional<uint64_t> created) {
    DosInfo d;
    d.HasAttributes = attributes.has_value();
    d.Attributes = attributes.value_or(0);
    d.HasCreation = created.has_value();
    d.CreationTime = created.value_or(0);
    return d;
}

// Comparing texts makes a failed test print every field. A value that decodes but has nothing
// valid gives "{0 0 0 0}", which stays distinct from "nullopt", the refused value.
std::string show(const std::optional<DosInfo>& d) {
    if (!d)
        return "nullopt";
    // The longest text has 35 characters: two flags, a 10-character and an 18-character hex
    // number, three blanks and the braces.
    char text[96];
    std::snprintf(text, sizeof text, "{%d %#x %d %#llx}", d->HasAttributes, d->Attributes,
                  d->HasCreation, static_cast<unsigned long long>(d->CreationTime));
    return text;
}

// The value is a std::string because it holds NUL bytes in the middle. An expected nullopt means
// the whole value is refused, not that it has no valid fields.
struct DecodeCase {
    const char* what;
    std::string value;
    std::optional<DosInfo> expected;
};

// Accepted values come first, refused ones from "empty" on. A creation time out of range drops
// that field alone and the attributes survive, while a missing byte refuses the whole value. Extra
// bytes behind a complete v5 do no harm. Literals with a NUL inside need an explicit length, or
// the string would end at the first NUL.
std::vector<DecodeCase> decodeCases() {
    // Serves two ways below: inside info() it leaves one field out, and alone as the third member
    // it means the value is refused.
    const auto none = std::nullopt;
    return {
        {"old hex string", "0x20", info(0x20, none)},
        {"old hex string with its NUL", std::string("0x1022\0", 7), info(0x1022, none)},
        {"old hex string, capitals, no prefix", "A1", info(0xa1, none)},
        {"v1", v1(0x21, kCreated).bytes, info(0x21, kCreated)},
        {"v1 creation never set", v1(0x21, 0).bytes, info(0x21, none)},
        {"v2 with its name", v2(0x6, kCreated).text("name").bytes, info(0x6, kCreated)},
        {"v3", v3(kBoth, 0x1100, kCreated).bytes, info(0x1100, kCreated)},
        {"v3 attributes only valid", v3(0x1, 0x2, kCreated).bytes, info(0x2, none)},
        {"v3 creation only valid", v3(0x10, 0x2, kCreated).bytes, info(none, kCreated)},
        {"v3 nothing valid", v3(0, 0x2, kCreated).bytes, info(none, none)},
        {"v4", v4(kBoth | 0x40, 0x4, kCreated).bytes, info(0x4, kCreated)},
        {"v5", v5(kBoth, 0x20, kCreated).bytes, info(0x20, kCreated)},
        {"v5 creation past the range", v5(kBoth, 0x20, ~uint64_t(0)).bytes, info(0x20, none)},
        {"v5 behind a hex string", v5(kBoth, 0x22, kCreated, "0x22").bytes, info(0x22, kCreated)},
        {"v5 behind an odd hex string", v5(kBoth, 0x2, kCreated, "0x2").bytes, info(0x2, kCreated)},
        {"v5 with bytes after it", v5(1, 0x80, 0).raw("more").bytes, info(0x80, none)},
        {"empty", "", none},
        {"only a NUL", std::string(1, '\0'), none},
        {"hex string without digits", "0x", none},
        {"not hex", "0x2g", none},
        {"hex word too long", "0x123456789", none},
        {"version without level", Blob().text("").u16(5).bytes, none},
        {"level differs from version",
         Blob().text("").pad(2).u16(5).u16(4).pad(4).u32(1).u32(0x20).u64(0).bytes, none},
        {"unknown version 0", Blob::versioned(0).u32(1).u32(0x20).u64(0).bytes, none},
        {"unknown version 6", Blob::versioned(6).u32(1).u32(0x20).u64(0).bytes, none},
        {"version 0xffff", Blob::versioned(0xffff).u32(0x20).bytes, none},
        {"v1 short", v1(0x21, kCreated).cut(1).bytes, none},
        {"v2 name without its NUL", v2(0x6, kCreated).raw("name").bytes, none},
        {"v2 without a name", v2(0x6, kCreated).bytes, none},
        {"v3 short", v3(kBoth, 0x20, kCreated).cut(1).bytes, none},
        {"v4 short", v4(kBoth, 0x20, kCreated).cut(1).bytes, none},
        {"v5 short", v5(kBoth, 0x20, kCreated).cut(1).bytes, none},
        {"v5 attributes only", Blob::versioned(5).u32(1).u32(0x20).bytes, none},
    };
}

// Both sides pass through show(), so a refusal and a decoded value without valid fields cannot be
// taken for each other.
TEST(SambaDosAttrib, DecodesEveryVersionAndRefusesDamage) {
    for (const DecodeCase& c : decodeCases())
        EXPECT_EQ(show(pellex::decodeSambaDosAttrib(c.value)), show(c.expected)) << c.what;
}

// Every version cut anywhere after its hex string is short, however little is missing.
TEST(SambaDosAttrib, EveryCutOfAVersionedValueIsRefused) {
    // Kept in version order, since the messages below derive the version from the index.
    const std::string values[] = {
        v1(0x21, kCreated).bytes,
        v2(0x6, kCreated).text("name").bytes,
        v3(kBoth, 0x20, kCreated).bytes,
        v4(kBoth, 0x20, kCreated).bytes,
        v5(kBoth, 0x20, kCreated, "0x20").bytes,
    };
    for (size_t v = 0; v < std::size(values); ++v) {
        const std::string& value = values[v];
        // The uncut value has to decode first. Otherwise a value that was wrong from the start
        // would pass each cut below for the wrong reason.
        ASSERT_TRUE(pellex::decodeSambaDosAttrib(value)) << "version " << v + 1;
        // Starts two bytes past the position of the NUL. One byte less would leave "0x20" with its
        // NUL, a complete value of the old kind that rightly decodes. For the v5 value the NUL is
        // at 4, so the first cut keeps 6 bytes.
        for (size_t n = value.find('\0') + 2; n < value.size(); ++n)
            EXPECT_FALSE(pellex::decodeSambaDosAttrib(value.substr(0, n)))
                << "version " << v + 1 << " cut to " << n;
    }
}

// The entry's type overrides the stored 0x10: a file loses it (0x30 gives 0x20) and a directory
// gains it (0x2 gives 0x12). 0x80 stands for "nothing else set", so 0 becomes 0x80, and 0x81 loses
// it because 0x1 remains.
TEST(SambaDosAttrib, DirectoryBitFollowsTheEntryType) {
    struct statx file = {}, dir = {};
    file.stx_mode = S_IFREG | 0644;
    dir.stx_mode = S_IFDIR | 0755;
    EXPECT_EQ(pellex::attributesFromDos(0x30, file), 0x20u);
    EXPECT_EQ(pellex::attributesFromDos(0x2, dir), 0x12u);
    EXPECT_EQ(pellex::attributesFromDos(0, file), 0x80u);
    EXPECT_EQ(pellex::attributesFromDos(0x81, file), 0x1u);
}

// Files tagged as a Samba server tags them, on the temporary folder's file system.
class SambaTagged : public ::testing::Test {
protected:
    // Builds two folders before each test: "share" with tagged files and "posix" whose files carry
    // no tag. A skip raised here also keeps the test body from running.
    void SetUp() override {
        t::makeDir(dir / "share");
        t::makeDir(dir / "posix");
        t::writeFile(dir / "posix/.hidden", "x");
        t::writeFile(dir / "posix/shown", "x");
        for (const auto& [name, value] : tags) {
            std::string path = dir / "share/" + name;
            t::writeFile(path, "x");
            // The size is passed explicitly because the values contain NUL bytes.
            if (::setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0) {
                // Saved at once, since building the message may change errno before strerror reads
                // it.
                int error = errno;
                GTEST_SKIP() << "the file system of " << dir.path()
                             << " refuses user extended attributes: " << std::strerror(error);
            }
        }
    }

    // Keyed by name, so the tests do not depend on the order in which the folder is read. The
    // folder's own "." is among the entries.
    std::map<std::string, pellex::DirEntry> list(const std::string& path) {
        std::map<std::string, pellex::DirEntry> all;
        pellex::DirListing l;
        EXPECT_TRUE(l.open(path));
        pellex::DirEntry e;
        while (l.next(e))
            all[std::string(e.Name)] = e;
        return all;
    }

    // What the listing should report for a file whose tag gives no creation time.
    uint64_t birth(const std::string& path) {
        struct statx sx;
        // statx can succeed on a file system that keeps no birth time, so the returned mask has to
        // be checked as well as the result.
        if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 ||
            !(sx.stx_mask & STATX_BTIME))
            return pellex::kFileTimeUnknown;
        return pellex::fileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    }

    t::TempDir dir;
    // File name and the value it is tagged with. Together they cover a tag without a creation
    // time, one that claims to be a directory, one with no valid field and one that does not
    // decode.
    const std::map<std::string, std::string> tags = {
        {"hidden", v5(1, 0x22, 0).bytes},
        {".dot", v3(kBoth, 0x20, kCreated).bytes},
        {"readonly", "0x21"},
        {"system", v4(kBoth, 0x4, kCreated + 1).bytes},
        {"offline", v1(0x1100, 0).bytes},
        {"claims-dir", v2(0x30, kCreated + 2).text("").bytes},
        {"says-nothing", v5(0, 0x2, kCreated).bytes},
        {"damaged", std::string("\x05\x00\x05", 3)},
    };
};

TEST_F(SambaTagged, ListingTakesTheTaggedAttributesAndCreationTimes) {
    auto all = list(dir / "share");
    // "claims-dir" is tagged 0x30 but is a regular file, so 0x10 goes and 0x20 stays.
    // "says-nothing" and "damaged" get the 0x20 and the creation time of an untagged file.
    const struct {
        const char* name;
        uint32_t attributes;
        uint64_t created; // 0: the file system's own
    } expected[] = {
        {"hidden", 0x22, 0},           {".dot", 0x20, kCreated}, {"readonly", 0x21, 0},
        {"system", 0x4, kCreated + 1}, {"offline", 0x1100, 0},   {"claims-dir", 0x20, kCreated + 2},
        {"says-nothing", 0x20, 0},     {"damaged", 0x20, 0},
    };
    for (const auto& e : expected) {
        // Checked before the lookups because operator[] would quietly add an empty entry for a
        // missing name.
        ASSERT_TRUE(all.count(e.name)) << e.name;
        EXPECT_EQ(all[e.name].Attributes, e.attributes) << e.name;
        uint64_t created = e.created ? e.created : birth(dir / "share/" + e.name);
        EXPECT_EQ(all[e.name].CreationTime, created) << e.name;
    }
    EXPECT_EQ(all["."].Attributes, 0x10u);
}

TEST_F(SambaTagged, HiddenComesFromTheTagNotTheDotWhereTagsAreKept) {
    // The tree is searched twice, and the setting may change nothing but the two rows for "hidden"
    // and ".hidden".
    for (bool hidden : {false, true}) {
        pellex::Search o;
        o.options.showHiddenFiles = hidden;
        // Without full paths the rows carry bare names, which the lookups below rely on.
        o.options.showFullPath = o.options.showSubTotals = false;
        o.searchTree(dir.path() + "/");
        std::map<std::string, std::string> rows;
        for (size_t i = 0; i < o.rows.size(); ++i)
            rows[std::string(o.rows[i].path)] = std::string(o.rows[i].attribute);
        // "hidden" is hidden by 0x22 in its tag, ".hidden" by its dot in the folder without tags.
        // ".dot" has a tag without 0x2, so it must appear in both rounds.
        EXPECT_EQ(rows.count("hidden"), hidden ? 1u : 0u);
        EXPECT_EQ(rows.count(".hidden"), hidden ? 1u : 0u);
        EXPECT_EQ(rows[".dot"], "Archived/File");
        EXPECT_EQ(rows["system"], "File/System");
        EXPECT_EQ(rows["readonly"], "Archived/File/Read only");
        EXPECT_EQ(rows["shown"], "Archived/File");
    }
}

// Runs a command through the shell; its exit status, with its output in out.
int run(const std::string& command, std::string& out) {
    // Cleared so that a message after a failure shows the output of this command and not of an
    // earlier one.
    out.clear();
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    // Not 0 either, so callers that compare with 0 see a command that never started as failed.
    if (!p)
        return -1;
    char buf[256];
    // Reads to the end before pclose. Closing the pipe early could stop a command that is still
    // writing.
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    // This is the wait status, not the bare exit code: exit 1 arrives as 256. Callers should
    // compare it with 0 and nothing else.
    return ::pclose(p);
}

// A FAT image made by the FAT tools, its attributes set by mtools, then mounted
// and listed.
TEST(FatImage, ListsTheAttributesTheImageKeeps) {
    std::string out;
    // Joined with &&, so a single missing tool is enough to skip.
    if (run("command -v mkfs.vfat && command -v mcopy && command -v mattrib", out) != 0)
        GTEST_SKIP() << "mkfs.vfat and mtools are not installed (Debian: dosfstools, mtools)";
    t::TempDir dir;
    std::string image = dir / "fat.img";
    // -C creates the image file itself, with its size counted in blocks of 1024 bytes, here 1 MiB.
    ASSERT_EQ(run("mkfs.vfat -C '" + image + "' 1024", out), 0) << out;
    // A copied file starts with 0x20, and each change applies to that: +h gives 0x22, while -a
    // leaves nothing, which is reported as 0x80. ".dot" stays 0x20, because a leading dot hides
    // nothing on FAT.
    const struct {
        const char* name;
        const char* change;
        uint32_t attributes;
    } files[] = {
        {"hidden", "+h", 0x22}, {"readonly", "+r", 0x21}, {"system", "+s", 0x24},
        {"plain", "-a", 0x80},  {".dot", "", 0x20},
    };
    for (const auto& f : files) {
        t::writeFile(dir / f.name, "x");
        // "::" is the mtools name for the image given with -i.
        std::string target = " ::/" + std::string(f.name);
        std::string copy = "MTOOLS_SKIP_CHECK=1 mcopy -i '" + image + "' '" + (dir / f.name) + "'";
        ASSERT_EQ(run(copy + target, out), 0) << out;
        // An empty change leaves the attributes as mcopy set them.
        if (*f.change) {
            std::string change = "MTOOLS_SKIP_CHECK=1 mattrib -i '" + image + "' " + f.change;
            ASSERT_EQ(run(change + target, out), 0) << out;
        }
    }
    // Checked this late so that making and filling the image is still tested without root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the FAT image needs root";
    std::string mnt = dir / "mnt";
    t::makeDir(mnt);
    if (run("mount -o loop,ro '" + image + "' '" + mnt + "'", out) != 0)
        GTEST_SKIP() << "this machine cannot mount the FAT image (mount -o loop failed): " << out;
    // Outlives the block below, so the results can be compared once the image is unmounted.
    std::map<std::string, uint32_t> listed;
    {
        pellex::DirListing l;
        // EXPECT rather than ASSERT, since an early return from here would leave the image
        // mounted. The block ends the listing's life before the unmount.
        EXPECT_TRUE(l.open(mnt));
        pellex::DirEntry e;
        while (l.next(e))
            listed[std::string(e.Name)] = e.Attributes;
    }
    ::umount2(mnt.c_str(), MNT_DETACH);
    for (const auto& f : files)
        EXPECT_EQ(listed[f.name], f.attributes) << f.name;
}

} // namespace
