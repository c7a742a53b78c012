// SPDX-License-Identifier: MIT
// What a save does to whatever stands in the settings file's place: it replaces
// only a regular file, and keeps a file that reads as damaged.
#include "platform/SettingsStore.h"

#include "TestSupport.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using pellex::SettingsStore;
using pellex::test::TempSettings;
namespace t = pellex::test;

namespace {

const std::string kKey = "Software\\Trelm\\Pellex\\MainForm";
// A minimal file that reads well. Its Top is absent from what the saves write, so finding it
// afterwards shows that old values were merged in.
const std::string kStored = "[HKEY_CURRENT_USER\\" + kKey + "]\n\"Top\"=dword:00000001\n";

// In a child of its own (a fresh run, so "once" starts over, and a hang ends
// in an alarm): three stores in a row save Left=2, as the windows do when they
// close. Gives each close's result, a line, then all the run wrote on stderr.
std::string saveThreeTimes() {
    return t::inChild(
        [] {
            // Descriptor 2 itself is pointed at a temporary file, so messages are caught whether
            // they go through stdio or straight to the descriptor.
            std::FILE* err = std::tmpfile();
            if (!err || ::dup2(::fileno(err), STDERR_FILENO) < 0)
                return std::string("no stderr capture");
            std::string out;
            for (int i = 0; i < 3; ++i) {
                SettingsStore reg;
                if (!reg.openKey(kKey, true)) {
                    // A failed open is noted in the results and the next round still runs, so the
                    // caller sees the outcome of all three.
                    out += "open failed: " + reg.lastError() + ";";
                    continue;
                }
                reg.writeInteger("Left", 2);
                out += reg.closeKey() ? std::string("ok;") : "failed: " + reg.lastError() + ";";
            }
            std::fflush(stderr);
            // The duplicated descriptor shares its file position with err, so after the messages
            // it stands at their end. Without the rewind nothing would be read back.
            std::rewind(err);
            // Callers split the run at the first line break: results before it, messages after it.
            out += "\n";
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, err)) > 0;)
                out.append(buf, n);
            return out;
        },
        10);
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Resumes one character after each match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

bool makeSocket(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as the field is refused as well, which leaves room for a closing zero byte.
    // The copy does not write one; it comes from the zeroed struct.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    path.copy(addr.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // It is bind that creates the node in the file system, and the node stays there after the
    // descriptor is closed.
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

TEST(SettingsStoreSave, ReplacesOnlyARegularFileWhereverALinkLeads) {
    // Saved means that the values reach the node. LeftAlone means that each close reports success,
    // the node stays as it was and one notice appears. Failed means that each close gives an
    // error.
    enum Outcome { Saved, LeftAlone, Failed };
    struct Case {
        const char* what;
        // Makes what stands in the settings file's place; gives the node the
        // settings lead to, or "" when the case cannot be made here.
        std::function<std::string(const TempSettings&, const std::string& elsewhere)> make;
        Outcome expected;
    };
    const auto linkTo = [](const TempSettings& s, const std::string& target) {
        return ::symlink(target.c_str(), s.file().c_str()) == 0;
    };
    const Case cases[] = {
        {"link to a regular file",
         [&](const TempSettings& s, const std::string& elsewhere) {
             t::writeFile(elsewhere + "/pellex.reg", kStored);
             // A relative target is resolved from the link's own folder, Trelm, so this leads to
             // elsewhere beside it.
             return linkTo(s, "../elsewhere/pellex.reg") ? elsewhere + "/pellex.reg" : "";
         },
         Saved},
        {"dangling link",
         [&](const TempSettings& s, const std::string& elsewhere) {
             // The target does not exist yet. The save has to create it there and keep the link.
             return linkTo(s, elsewhere + "/new.reg") ? elsewhere + "/new.reg" : "";
         },
         Saved},
        {"dangling link into a missing folder",
         [&](const TempSettings& s, const std::string& elsewhere) {
             return linkTo(s, elsewhere + "/missing/new.reg") ? elsewhere + "/missing/new.reg" : "";
         },
         Failed},
        {"FIFO",
         [](const TempSettings& s, const std::string&) {
             // Opening a FIFO for reading normally blocks until a writer comes, so a careless open
             // would hang here until the alarm.
             return ::mkfifo(s.file().c_str(), 0600) == 0 ? s.file() : "";
         },
         LeftAlone},
        {"link to a FIFO",
         [&](const TempSettings& s, const std::string& elsewhere) {
             const std::string fifo = elsewhere + "/fifo";
             return ::mkfifo(fifo.c_str(), 0600) == 0 && linkTo(s, fifo) ? fifo : "";
         },
         LeftAlone},
        {"link to a character device",
         [&](const TempSettings& s, const std::string& elsewhere) {
             // Like /dev/null, made here so a fault cannot harm the real one.
             const std::string dev = elsewhere + "/null";
             // Making a device node usually needs privileges; for an ordinary user mknod fails and
             // the case is skipped.
             return ::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 && linkTo(s, dev) ? dev
                                                                                               : "";
         },
         LeftAlone},
        {"link to a socket",
         [&](const TempSettings& s, const std::string& elsewhere) {
             const std::string sock = elsewhere + "/sock";
             // Also skipped when the temporary folder's path is too long for a socket address.
             return makeSocket(sock) && linkTo(s, sock) ? sock : "";
         },
         LeftAlone},
        {"folder",
         [](const TempSettings& s, const std::string&) {
             return ::mkdir(s.file().c_str(), 0700) == 0 ? s.file() : "";
         },
         LeftAlone},
        {"link loop",
         [&](const TempSettings& s, const std::string&) {
             // The two links point at each other, so there is no final target. The settings file
             // itself serves as the node, and the checks below look at that link.
             const std::string other = s.file() + ".other";
             return ::symlink(s.file().c_str(), other.c_str()) == 0 && linkTo(s, other) ? s.file()
                                                                                        : "";
         },
         LeftAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder, so no node or saved file carries over from the case before.
        TempSettings settings;
        t::makeDir(settings.dir() / "Trelm");
        const std::string elsewhere = settings.dir() / "elsewhere";
        t::makeDir(elsewhere);
        const std::string node = c.make(settings, elsewhere);
        if (node.empty()) {
            std::printf("[   NOTE   ] %s cannot be made here; case skipped\n", c.what);
            continue;
        }
        struct stat before {};
        // Taken before the saves, for comparison afterwards. lstat looks at the node itself, which
        // the link loop needs because stat would fail there with ELOOP.
        const bool existed = ::lstat(node.c_str(), &before) == 0;

        const std::string run = saveThreeTimes();
        const std::string results = run.substr(0, run.find('\n'));
        const std::string err = run.substr(run.find('\n') + 1);

        struct stat after {};
        // In the Failed case the node must still be absent, so lstat has to give -1; in the others
        // it must exist.
        ASSERT_EQ(::lstat(node.c_str(), &after), c.expected == Failed ? -1 : 0);
        // If the node is not the settings file, a link leads to it, and that link must still be a
        // link after the saves.
        if (node != settings.file()) {
            struct stat link {};
            ASSERT_EQ(::lstat(settings.file().c_str(), &link), 0);
            EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
        }
        switch (c.expected) {
        case Saved:
            EXPECT_EQ(results, "ok;ok;ok;");
            EXPECT_EQ(err, "");
            ASSERT_TRUE(S_ISREG(after.st_mode));
            EXPECT_NE(t::readFile(node).find("\"Left\"=dword:00000002"), std::string::npos);
            if (existed) {
                // The old value must survive next to the new one, since a save merges into what
                // the file held.
                EXPECT_NE(t::readFile(node).find("\"Top\"=dword:00000001"), std::string::npos);
            }
            break;
        case LeftAlone:
            EXPECT_EQ(results, "ok;ok;ok;");
            // A new file renamed over the node would bring another inode, so equal numbers show
            // that the node was not replaced.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            // Three closes but one line: the notice comes once per process, which is why the three
            // saves share one child.
            EXPECT_EQ(count(err, "\n"), 1u) << err;
            EXPECT_EQ(count(err, "settings not saved: " + settings.file()), 1u) << err;
            EXPECT_NE(err.find(" is not a regular file"), std::string::npos) << err;
            if (node != settings.file()) {
                EXPECT_NE(err.find(" leads to " + node + ", which"), std::string::npos) << err;
            }
            break;
        case Failed:
            // A save does not make folders wherever a link points.
            EXPECT_EQ(count(results, "failed: cannot create a file in " + elsewhere + "/missing"),
                      3u)
                << results;
            EXPECT_EQ(err, "");
            // Here after is just scratch space; the lstat above failed, as this outcome requires.
            EXPECT_NE(::lstat((elsewhere + "/missing").c_str(), &after), 0);
            break;
        }
    }
}

// Writes a byte order mark and then each character with a zero byte after it, so "T" becomes 54
// 00. That is correct for ASCII input alone.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xff\xfe";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(SettingsStoreSave, KeepsAFileThatReadsAsDamaged) {
    struct Case {
        const char* what;
        std::string content;
        off_t sparseSize; // grown to this size, when not 0
        bool damaged;
    };
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    // The oversized case is one byte over 16 MB, 16777217 bytes, and starts with text that reads,
    // so size is what marks it as damaged. The binary case gives its length, 16, because the
    // literal contains zero bytes that would otherwise end the string early.
    const Case cases[] = {
        {"UTF-16 as a registry export", utf16le(header + kStored), 0, true},
        {"over 16 MB", kStored, (off_t(16) << 20) + 1, true},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + kStored, 0, true},
        {"not one line that reads", "Top=1\nLeft=2\n", 0, true},
        {"empty", "", 0, false},
        {"a few bad lines among good ones", "garbage\n" + kStored + "\"Bad\"=dword:zz\n", 0, false},
    };
    for (const bool throughLink : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughLink ? " through a link" : ""));
            TempSettings settings;
            t::makeDir(settings.dir() / "Trelm");
            std::string file = settings.file();
            // From here on file is the link's target. The kept copies are looked for beside it,
            // not beside the link.
            if (throughLink) {
                t::makeDir(settings.dir() / "dotfiles");
                file = settings.dir() / "dotfiles/pellex.reg";
                ASSERT_EQ(::symlink("../dotfiles/pellex.reg", settings.file().c_str()), 0);
            }
            t::writeFile(file, c.content);
            if (c.sparseSize) {
                // Growing a file this way fills it with zero bytes without writing them out.
                ASSERT_EQ(::truncate(file.c_str(), c.sparseSize), 0);
            }
            // Read after the growth, so the zero bytes are part of what the kept copy must match.
            const std::string original = t::readFile(file);
            // An earlier damaged file is kept too.
            t::writeFile(file + ".damaged", "kept before");

            const std::string run = saveThreeTimes();
            EXPECT_EQ(run.substr(0, run.find('\n')), "ok;ok;ok;");
            const std::string err = run.substr(run.find('\n') + 1);

            const std::string now = t::readFile(file);
            EXPECT_NE(now.find("\"Left\"=dword:00000002"), std::string::npos);
            EXPECT_EQ(t::readFile(file + ".damaged"), "kept before");
            if (c.damaged) {
                // The name ending in .damaged is already taken, so the copy gets the next one,
                // .damaged.2, and must match byte for byte.
                EXPECT_EQ(t::readFile(file + ".damaged.2"), original);
                // The whole output is compared, so the message may appear once in three saves:
                // after the first save the file reads well again.
                EXPECT_EQ(err, "pellex: settings file " + file + " could not be read; kept as " +
                                   file + ".damaged.2\n");
            } else {
                struct stat st;
                EXPECT_NE(::lstat((file + ".damaged.2").c_str(), &st), 0);
                EXPECT_EQ(err, "");
                // The empty file had no Top to preserve.
                if (!c.content.empty()) {
                    EXPECT_NE(now.find("\"Top\"=dword:00000001"), std::string::npos);
                }
            }
            if (throughLink) {
                struct stat link {};
                ASSERT_EQ(::lstat(settings.file().c_str(), &link), 0);
                EXPECT_TRUE(S_ISLNK(link.st_mode));
            }
        }
    }
}

TEST(SettingsStoreSave, DoesNotReplaceAFileItCannotRead) {
    TempSettings settings;
    settings.write(kStored);
    // With mode 0 nobody may read the file, except a process with the capability to pass over
    // permission bits.
    ASSERT_EQ(::chmod(settings.file().c_str(), 0), 0);
    const std::string out = t::inChild(
        [] {
            // Run as root, the child could still read the file, so it gives up its capabilities
            // first. It does so in a child to leave the test process as it is.
            if (!t::dropCapabilities())
                return std::string("cannot drop capabilities");
            SettingsStore reg;
            if (!reg.openKey(kKey, true))
                return "open failed: " + reg.lastError();
            reg.writeInteger("Left", 2);
            return reg.closeKey() ? std::string("saved") : reg.lastError();
        },
        10);
    // There is no "open failed" in front, so opening succeeded and closeKey is the call that
    // refuses.
    EXPECT_EQ(out, "cannot read " + settings.file() + ": Permission denied");
    // Access is given back so that the content can be read and compared; it must not contain Left.
    ASSERT_EQ(::chmod(settings.file().c_str(), 0600), 0);
    EXPECT_EQ(settings.read(), kStored);
}

} // namespace
