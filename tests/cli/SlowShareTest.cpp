// SPDX-License-Identifier: MIT
// pellex-list through a share that answers every metadata call after 1 ms, as a
// network file system does: the listing is the local one, byte for byte.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pellex::test {
namespace {

std::string besideTool(const char* name) {
    const std::string tool = toolPath();
    return tool.substr(0, tool.rfind('/') + 1) + name;
}

// Runs a command to its end; its exit status, or -1.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int st = 0;
    return pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The share of a local tree, mounted for one test and unmounted after it.
class SlowShare : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string slowfs = besideTool("pellex_slowfs");
        if (::access(slowfs.c_str(), X_OK) != 0)
            GTEST_SKIP() << "pellex_slowfs was not built (no libfuse3-dev)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse to mount a share with";
        for (int d = 0; d < 6; ++d) {
            const std::string dir = local / ("d" + std::to_string(d));
            makeDir(dir);
            makeDir(dir + "/sub");
            for (int f = 0; f < 8; ++f) {
                writeFile(dir + "/f" + std::to_string(f), std::string(size_t(f * 300), 'x'));
                writeFile(dir + "/sub/g" + std::to_string(f), "y");
            }
            writeFile(dir + "/.hidden", "h");
        }
        ASSERT_EQ(::symlink("d0/f1", (local / "link").c_str()), 0);
        // Each JSON listing reads the link's target: an access time ahead of the
        // others keeps relatime from moving it between the listings compared.
        const struct timespec linkTimes[2] = {{::time(nullptr) + 3600, 0},
                                              {::time(nullptr) - 7200, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (local / "link").c_str(), linkTimes, AT_SYMLINK_NOFOLLOW),
                  0);
        writeFile(local / "odd, name\twith\nbreaks", "z");
        // It goes to the background once the share is mounted.
        std::vector<std::string> mount = {slowfs, local.path(), share.path(), "--latency=1"};
        mount.insert(mount.end(), mountOptions.begin(), mountOptions.end());
        mount.insert(mount.end(), {"-o", "max_threads=16"});
        if (run(mount) != 0)
            GTEST_SKIP() << "mounting a FUSE share is not allowed here";
        mounted_ = true;
    }
    void TearDown() override { unmount(); }
    void unmount() {
        if (mounted_ && run({"fusermount3", "-u", share.path()}) != 0)
            run({"umount", "-l", share.path()});
        mounted_ = false;
    }

    // A listing with its paths spelled as the local tree's, and without what
    // tells two runs or two file systems apart: when it was made, the device.
    std::string fromShare(std::string listing) const {
        return anyDevice(spelledLocally(std::move(listing)));
    }
    static std::string anyDevice(std::string listing) {
        listing = std::regex_replace(listing, std::regex("\"created\":\"[^\"]*\""), "created");
        return std::regex_replace(listing, std::regex("\"device\":[0-9]+"), "device");
    }
    std::string spelledLocally(std::string listing) const {
        const std::string from = share.path(), to = local.path();
        for (size_t at = listing.find(from); at != std::string::npos;
             at = listing.find(from, at + to.size()))
            listing.replace(at, from.size(), to);
        return listing;
    }

    TempDir local, share;
    std::vector<std::string> mountOptions;

private:
    bool mounted_ = false;
};

TEST_F(SlowShare, ListsTheTreeAsTheLocalWalkDoes) {
    // A share keeps no creation time; everything else must be the same.
    for (const char* format : {"--format=csv", "--format=json", "--no-sub-dirs"}) {
        const std::vector<std::string> options = {"-q", "--no-creation-time", format};
        std::vector<std::string> onShare = options, onDisk = options;
        onShare.push_back(share.path());
        onDisk.push_back(local.path());
        Launch utc;
        utc.env = {"TZ=UTC"};
        const ToolRun remote = runTool(onShare, utc);
        const ToolRun here = runTool(onDisk, utc);
        EXPECT_EQ(remote.status, 0) << remote.err;
        EXPECT_EQ(here.status, 0) << here.err;
        EXPECT_EQ(fromShare(remote.out), anyDevice(here.out)) << format;
        EXPECT_NE(here.out.find(std::string(format) == "--no-sub-dirs" ? "--> " : "d5/sub/"),
                  std::string::npos)
            << here.out;
    }
}

TEST_F(SlowShare, InterruptEndsTheWalkOnAWholeLine) {
    // Enough folders that the walk takes a second or more at 1 ms a call, with
    // as many calls in flight as the share answers at once.
    for (int d = 0; d < 400; ++d) {
        makeDir(local / ("many" + std::to_string(d)));
        for (int f = 0; f < 20; ++f)
            writeFile(local / ("many" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
    Launch launch;
    launch.onStarted = [](pid_t pid) {
        waitForInterruptHandler(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, SIGINT);
    };
    const auto start = std::chrono::steady_clock::now();
    const ToolRun r = runTool({"-q", "--no-creation-time", share.path()}, launch);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 130) << r.err;
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
    // What came before the stop is the local listing's beginning, in its order
    // (a share keeps no creation time).
    const ToolRun here = runTool({"-q", "--no-creation-time", local.path()});
    std::string cut = fromShare(r.out);
    // The sub-total of the folder cut short counts what was listed of it.
    const size_t last = cut.rfind("\r\n", cut.size() - 3);
    if (last != std::string::npos && cut.compare(last + 2, 12, "Sub Total = ") == 0)
        cut.resize(last + 2);
    EXPECT_LT(cut.size(), here.out.size());
    EXPECT_TRUE(here.out.compare(0, cut.size(), cut) == 0)
        << "the interrupted listing is not the beginning of the local one";
    // Not a timing target: a bound far above the walk, to catch a hang.
    EXPECT_LT(took, std::chrono::seconds(30));
}

// A share whose directory reads give no entry types: the walk learns each
// entry's type from the one statx it makes of it, not from a second.
class UntypedShare : public SlowShare {
protected:
    UntypedShare() { mountOptions = {"--no-types", "--count=" + count}; }
    const std::string count = local.path() + "-getattr-calls";
};

TEST_F(UntypedShare, EachEntryIsExaminedOnce) {
    const ToolRun remote = runTool({"-q", "--no-creation-time", share.path()});
    const ToolRun here = runTool({"-q", "--no-creation-time", local.path()});
    EXPECT_EQ(remote.status, 0) << remote.err;
    EXPECT_EQ(fromShare(remote.out), here.out);
    unmount();
    std::string calls;
    for (int i = 0; i < 100 && (calls = readFile(count)).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::unlink(count.c_str());
    ASSERT_FALSE(calls.empty()) << "the share did not say how many calls it answered";
    // Every name read, "." and ".." too, costs a statx of two calls (a look-up and
    // the attributes); opening the folders and the start, a few more. Examined
    // twice, the files alone would add two calls each.
    size_t names = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(local.path()))
        names += e.is_directory() ? 3 : 1;
    names += 2;
    EXPECT_LE(std::stoul(calls), 3 * names) << names << " names";
}

} // namespace
} // namespace pellex::test
