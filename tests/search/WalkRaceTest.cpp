// SPDX-License-Identifier: MIT
// The walk against a tree that another process keeps changing under it.
#include "platform/DirListing.h"
#include "search/FieldFormat.h"
#include "search/Search.h"

#include "TestSupport.h"
#include "TreeFailures.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pellex;
namespace t = pellex::test;

namespace {

// Every file the test or the churn makes is named "f" or "s" and its size in
// bytes, and appears only whole (written elsewhere, then renamed in), so a row
// can be checked against its own name.
void putFile(const std::string& tmp, const std::string& target, size_t size) {
    int fd = ::open(tmp.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string data(size, 'x');
    bool ok = ::write(fd, data.data(), data.size()) == ssize_t(size);
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0)
        ::unlink(tmp.c_str());
}

// Runs in its own process for `seconds`: makes, fills, moves, replaces and
// removes files and directories from a small set of names in tree.
[[noreturn]] void churn(const std::string& tree, const std::string& tmpDir, double seconds) {
    const char* dirs[] = {"d0", "d1", "d2", "d3", "d0/e0", "d1/e1", "d2/e0/g", "d3/e2"};
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const std::string tmp = tmpDir + "/t";
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (int burst = 0; burst < 50; ++burst) {
            const std::string d = tree + "/" + dirs[next(8)];
            const std::string f = d + "/f" + std::to_string(1 + 37 * next(24));
            std::error_code ec;
            switch (next(8)) {
            case 0:
            case 1:
                ::mkdir(d.c_str(), 0755);
                break;
            case 2:
            case 3:
                putFile(tmp, f, std::stoul(f.substr(f.rfind("/f") + 2)));
                break;
            case 4:
                ::unlink(f.c_str());
                break;
            case 5:
                std::filesystem::remove_all(d, ec);
                break;
            case 6:
                ::rename(d.c_str(), (tree + "/" + dirs[next(8)]).c_str());
                break;
            case 7:
                // A name read as a file that is a directory by the time it is examined.
                ::unlink(f.c_str());
                ::mkdir(f.c_str(), 0755);
                break;
            }
        }
    }
    ::_exit(0);
}

// The size a name promises: "f123" or "s123" is 123 bytes; -1 for other names.
long promisedSize(std::string_view name) {
    if (name.size() < 2 || (name[0] != 'f' && name[0] != 's'))
        return -1;
    long n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

TEST(WalkRace, TreeChangingUnderTheWalkNeverGivesInventedRows) {
    t::TempDir dir;
    const std::string tree = dir / "tree";
    t::makeDir(tree);
    t::makeDir(dir / "tmp");
    // A part the churn never touches: each walk must list all of it.
    t::makeDir(tree + "/stable");
    t::makeDir(tree + "/stable/sub");
    for (size_t size : {1, 10, 100, 1000, 5000})
        putFile(dir / "tmp/t", tree + "/stable/s" + std::to_string(size), size);
    putFile(dir / "tmp/t", tree + "/stable/sub/s77", 77);
    const std::string archived = formatAttributes(pellex::kAttrArchive);

    pellex::test::TreeFailures walkStatus;
    pid_t churner = ::fork();
    ASSERT_GE(churner, 0);
    if (churner == 0)
        churn(tree, dir / "tmp", 2.0);

    // A walk that never ends is a failure too, not a hung suite.
    ::alarm(120);
    int walks = 0, changingRows = 0, status = 0;
    bool churnRunning = true;
    while (churnRunning || walks == 0) {
        churnRunning = ::waitpid(churner, &status, WNOHANG) == 0;
        Search o;
        o.status = &walkStatus;
        // In turn on one thread, with the tree read ahead on a second, and on a pool.
        const WalkThreads modes[] = {WalkThreads::One, WalkThreads::Two, WalkThreads::Pool};
        o.threads = modes[walks % 3];
        o.searchTree(tree + "/");
        ++walks;
        int stableRows = 0;
        for (size_t i = 0; i < o.rows.size(); ++i) {
            const auto row = o.rows[i];
            const std::string_view path = row.path;
            if (path.starts_with("Sub Total = "))
                continue;
            ASSERT_TRUE(path.starts_with(tree + "/")) << path;
            if (path.ends_with("/")) {
                EXPECT_EQ(row.attribute, "Directory") << path;
                continue;
            }
            const std::string_view name = path.substr(path.rfind('/') + 1);
            const long size = promisedSize(name);
            ASSERT_GE(size, 0) << "a row for a name no one made: " << path;
            EXPECT_EQ(row.sizeBytes, pellex::formatSizeBytes(uint64_t(size))) << path;
            EXPECT_EQ(row.attribute, archived) << path;
            for (auto field : {row.created, row.access, row.written, row.sizeKB})
                EXPECT_FALSE(field.empty()) << path;
            if (path.starts_with(tree + "/stable/"))
                ++stableRows;
            else
                ++changingRows;
        }
        EXPECT_EQ(stableRows, 6) << "walk " << walks;
        if (HasFailure())
            break;
    }
    ::alarm(0);
    if (churnRunning) {
        ::kill(churner, SIGKILL);
        ::waitpid(churner, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Vanished entries are passed over as if never listed, not reported as failures.
    EXPECT_TRUE(walkStatus.boxes.empty()) << walkStatus.boxes.front();
    EXPECT_GT(walks, 2);
    EXPECT_GT(changingRows, 0); // the walks did meet the churn
    RecordProperty("walks", walks);
}

} // namespace
