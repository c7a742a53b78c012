// SPDX-License-Identifier: MIT
// pellex-list through a share that answers every metadata call after 1 ms, as a
// network file system does: the listing is the local one, byte for byte.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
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
        writeFile(local / "odd, name\twith\nbreaks", "z");
        // It goes to the background once the share is mounted.
        if (run({slowfs, local.path(), share.path(), "--latency=1", "-o", "max_threads=16"}) != 0)
            GTEST_SKIP() << "mounting a FUSE share is not allowed here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_ && run({"fusermount3", "-u", share.path()}) != 0)
            run({"umount", "-l", share.path()});
    }

    // The share's listing with its paths spelled as the local tree's.
    std::string fromShare(std::string listing) const {
        const std::string from = share.path(), to = local.path();
        for (size_t at = listing.find(from); at != std::string::npos;
             at = listing.find(from, at + to.size()))
            listing.replace(at, from.size(), to);
        return listing;
    }

    TempDir local, share;

private:
    bool mounted_ = false;
};

TEST_F(SlowShare, ListsTheTreeAsTheLocalWalkDoes) {
    // A share keeps no creation time; everything else must be the same.
    for (const char* format : {"--format=csv", "--format=json"}) {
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
        EXPECT_EQ(fromShare(remote.out), here.out) << format;
        EXPECT_NE(here.out.find("d5/sub/"), std::string::npos) << here.out;
    }
}

TEST_F(SlowShare, InterruptEndsTheWalkOnAWholeLine) {
    // Enough folders that the walk takes seconds at 1 ms a call.
    for (int d = 0; d < 200; ++d) {
        makeDir(local / ("many" + std::to_string(d)));
        for (int f = 0; f < 10; ++f)
            writeFile(local / ("many" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
    Launch launch;
    launch.onStarted = [](pid_t pid) {
        waitForInterruptHandler(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, SIGINT);
    };
    const auto start = std::chrono::steady_clock::now();
    const ToolRun r = runTool({"-q", share.path()}, launch);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 130) << r.err;
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
    // Not a timing target: a bound far above the walk, to catch a hang.
    EXPECT_LT(took, std::chrono::seconds(30));
}

} // namespace
} // namespace pellex::test
