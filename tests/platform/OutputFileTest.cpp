// SPDX-License-Identifier: MIT
#include "platform/OutputFile.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pellex {
namespace {

// Makes a single call and counts a short write as failure. The texts here are small enough for
// that.
bool writeAll(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == ssize_t(text.size());
}

// Uses lstat so that a link is reported as a link and not as its target. If the call fails the
// mode stays 0, which matches no file type.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// Each kind of target the writer meets by name: what it is written as, and
// what stands in the folder before the commit, after it, and after a drop.
TEST(OutputFile, EachTargetIsReplacedWholeOrStreamed) {
    // A fixed mask makes the mode of a new file predictable: 0666 without 027 is 0640. It applies
    // to the whole process, so the old one is kept and put back at the end.
    const mode_t umask = ::umask(027);
    struct Case {
        const char* what;
        std::string old;  // the target's text before; "" with no file
        mode_t oldMode;   // 0: made with the umask
        const char* link; // the name written is a link to the file, through another link
    } cases[] = {
        {"new name", "", 0, nullptr},
        {"regular file", "older text", 0604, nullptr},
        {"link to a regular file", "older text", 0600, "chain"},
        {"dangling link", "", 0, "chain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each outcome gets a fresh folder, so a commit cannot change the starting point of the
        // drop.
        for (bool commit : {true, false}) {
            test::TempDir dir;
            const std::string file = dir / "list.csv";
            std::string name = file;
            if (!c.old.empty()) {
                test::writeFile(file, c.old);
                ::chmod(file.c_str(), c.oldMode);
            }
            if (c.link) {
                test::makeDir(dir / "links");
                // "../list.csv" counts from the folder "links", where this link lies. Resolved
                // from the folder of "outer" it would name a file outside the temporary folder.
                ASSERT_EQ(::symlink("../list.csv", (dir / "links/inner").c_str()), 0);
                ASSERT_EQ(::symlink("links/inner", (dir / "outer").c_str()), 0);
                name = dir / "outer";
            }
            // Taken after the links are made, so the only later differences come from the writer.
            const auto before = test::listDir(dir.path());
            OutputFile out;
            ASSERT_EQ(out.open(name, OutputFile::NonRegular::Refuse), OutputFile::Opened::Ok);
            EXPECT_FALSE(out.isStream());
            ASSERT_TRUE(writeAll(out.fd(), "new text"));
            // Until the commit the old file is as it was.
            EXPECT_EQ(test::readFile(file), c.old);
            // The one extra entry is the temporary, which lies beside the real target even when
            // the name is a link.
            EXPECT_EQ(test::listDir(dir.path()).size(), before.size() + 1);
            if (commit) {
                ASSERT_TRUE(out.commit());
                EXPECT_EQ(test::readFile(file), "new text");
                // A replaced file keeps its mode whatever the mask says: 0604 would become 0600 if
                // 027 were applied to it.
                EXPECT_EQ(modeOf(file) & 07777, c.oldMode ? c.oldMode : 0666 & ~027);
            } else {
                out.discard();
                EXPECT_EQ(test::readFile(file), c.old);
            }
            // A commit adds a name only where there was no file before. In the other cases the
            // folder must look as it did, with no temporary left.
            auto after = before;
            if (commit && c.old.empty()) {
                after.push_back("list.csv");
                std::sort(after.begin(), after.end());
            }
            EXPECT_EQ(test::listDir(dir.path()), after) << "commit " << commit;
            // Renaming over the name as given would have turned "outer" into a regular file.
            if (c.link) {
                EXPECT_TRUE(S_ISLNK(modeOf(dir / "outer")));
                EXPECT_TRUE(S_ISLNK(modeOf(dir / "links/inner")));
            }
        }
    }
    ::umask(umask);
}

TEST(OutputFile, WhatIsNoRegularFileIsStreamedOrRefusedAndNeverReplaced) {
    test::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", (dir / "to-fifo").c_str()), 0);
    // A FIFO, a link to it and a device: the link has to be judged by what it leads to.
    for (const std::string& name : {fifo, dir / "to-fifo", std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        OutputFile refused;
        EXPECT_EQ(refused.open(name, OutputFile::NonRegular::Refuse),
                  OutputFile::Opened::NotRegular);
        EXPECT_FALSE(refused.isOpen());
        // Without a reader a FIFO fails at once instead of waiting for one.
        OutputFile now;
        const auto opened = now.open(name, OutputFile::NonRegular::StreamWithoutWait);
        if (name == "/dev/null") {
            ASSERT_EQ(opened, OutputFile::Opened::Ok);
            EXPECT_TRUE(now.isStream());
        } else {
            EXPECT_EQ(opened, OutputFile::Opened::Failed);
            // Opening a FIFO for writing without waiting gives ENXIO when nobody reads it. open()
            // has to leave that errno in place for its caller.
            EXPECT_EQ(errno, ENXIO);
        }
    }
    // With a reader the FIFO gets the bytes, as "> fifo" would give them.
    std::string read;
    // Needs its own thread, because opening either end of a FIFO waits for the other. "read" may
    // be looked at only after the join.
    std::thread reader([&] { read = test::readFile(fifo); });
    OutputFile out;
    ASSERT_EQ(out.open(dir / "to-fifo", OutputFile::NonRegular::Stream), OutputFile::Opened::Ok);
    EXPECT_TRUE(out.isStream());
    EXPECT_TRUE(writeAll(out.fd(), "streamed"));
    // Nothing is renamed for a stream, but the descriptor must be closed here: the reader sees the
    // end of the data only then, and "out" is still alive at the join.
    EXPECT_TRUE(out.commit());
    reader.join();
    EXPECT_EQ(read, "streamed");
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_TRUE(S_ISLNK(modeOf(dir / "to-fifo")));
    // Neither a temporary nor a new regular file has appeared.
    EXPECT_EQ(test::listDir(dir.path()), (std::vector<std::string>{"fifo", "to-fifo"}));
}

TEST(OutputFile, ANameThroughProcIsTheOpenFileItStandsFor) {
    test::TempDir dir;
    // Stands for a file that another part of the process already holds open.
    const int fd = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const ReplaceTarget target = replaceTarget("/proc/self/fd/" + std::to_string(fd));
    EXPECT_TRUE(target.throughProc);
    OutputFile out;
    ASSERT_EQ(out.open("/proc/self/fd/" + std::to_string(fd), OutputFile::NonRegular::Stream),
              OutputFile::Opened::Ok);
    // The file is a regular one, yet it is streamed. Replacing it would leave the holder's
    // descriptor on the old file, without the new text.
    EXPECT_TRUE(out.isStream());
    EXPECT_TRUE(writeAll(out.fd(), "through proc"));
    EXPECT_TRUE(out.commit());
    ::close(fd);
    EXPECT_EQ(test::readFile(dir / "held"), "through proc");
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"held"});
}

TEST(OutputFile, AFatalSignalTakesTheTemporaryAlong) {
    test::TempDir dir;
    test::writeFile(dir / "report.pdf", "older");
    OutputFile out;
    ASSERT_EQ(out.open(dir / "report.pdf", OutputFile::NonRegular::Stream), OutputFile::Opened::Ok);
    // Stream does not mean that a regular file is written in place: it still gets a temporary,
    // hence two entries.
    ASSERT_EQ(test::listDir(dir.path()).size(), 2u);
    // A static call, so the temporary has to be found without the object. "out" is still open at
    // this point.
    OutputFile::removeTemporariesNow(); // what the handler does before the program ends
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"report.pdf"});
    EXPECT_EQ(test::readFile(dir / "report.pdf"), "older");
}

TEST(OutputFile, AFileThatCannotBeWrittenIsNotReplaced) {
    test::TempDir dir;
    test::writeFile(dir / "locked", "keep");
    ::chmod((dir / "locked").c_str(), 0444);
    // Runs in a child because the dropped capabilities are not to be missing in later tests. They
    // have to go, since root would otherwise be allowed to write a file of mode 0444.
    const std::string result = test::inChild([&] {
        if (!test::dropCapabilities())
            return std::string("skip");
        OutputFile out;
        if (out.open(dir / "locked", OutputFile::NonRegular::Stream) != OutputFile::Opened::Failed)
            return std::string("opened");
        // Read straight after the failed open, before anything else can change errno.
        return std::string(std::strerror(errno));
    });
    if (result == "skip")
        GTEST_SKIP() << "cannot drop capabilities";
    // The folder is writable, so a rename over the file would have worked. The refusal has to come
    // from the file's own mode.
    EXPECT_EQ(result, "Permission denied");
    EXPECT_EQ(test::readFile(dir / "locked"), "keep");
    EXPECT_EQ(test::listDir(dir.path()), std::vector<std::string>{"locked"});
}

} // namespace
} // namespace pellex
