// SPDX-License-Identifier: MIT
// The tree walk with a second thread reading ahead against the walk on one
// thread: the same rows, counters, status texts, pumps and reports, on a tree
// with the awkward cases, for every set of options, also when cancelled.
#include "output/Export.h"
#include "search/Search.h"

#include "TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pellex;
namespace t = pellex::test;

namespace {

// Logs what the walk tells it; asks to cancel once it has shown cancelAfter texts.
// The tree walk's failures, the ones the window shows a box for, go to boxes too.
class RecordingStatus : public SearchStatus {
public:
    void setCaption(const std::string& caption) override { log += "caption " + caption + "\n"; }
    void setStatusText(std::string_view text) override {
        ++texts;
        log += "text " + std::string(text) + "\n";
    }
    bool cancelRequested() const override { return cancelAfter >= 0 && texts >= cancelAfter; }
    void pump() override { ++pumps; }
    void listingFailed(std::string_view path, int error, bool inTree) override {
        log += "failed " + std::string(path) + " " + std::to_string(error) + "\n";
        if (inTree)
            boxes += "box " + std::string(path) + "\n";
    }
    int texts = 0;
    int pumps = 0;
    std::string boxes;
    int cancelAfter = -1;
    std::string log;
};

// Everything a walk shows: the export of its rows, its counters, the status
// and the pumps.
std::string walkReport(const std::string& root, const FormatOptions& flags, ExportType type,
                       WalkThreads threads, int cancelAfter = -1, bool oneLevel = false) {
    RecordingStatus status;
    status.cancelAfter = cancelAfter;
    Search o(flags);
    o.threads = threads;
    o.status = &status;
    if (oneLevel)
        o.searchOneLevel(root);
    else
        o.searchTree(root);
    std::string out;
    for (size_t i = 0; i < o.rows.size(); ++i)
        appendExportLine(out, o.rows[i], exportColumns(flags), type);
    return out + "files " + std::to_string(o.totals.files) + " dirs " +
           std::to_string(o.totals.dirs) + " longest " + std::to_string(o.totals.maxPathLength) +
           " bytes " + std::to_string(uint64_t(o.totals.subTotalBytes)) + " pumps " +
           std::to_string(status.pumps) + "\n" + status.log + status.boxes;
}

void writeFile(const std::string& path, size_t size, int64_t mtime) {
    t::writeFile(path, std::string(size, 'x'));
    t::setTimes(path, mtime - 86400, mtime);
}

class ReadAheadWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        const std::string r = dir.path();
        const char* odd[] = {"new\nline",         "com, ma", "quote\"s", "tab\there", "caf\xe9",
                             "\xc3\xa9t\xc3\xa9", " lead",   "trail ",   ".hidden",   "plain"};
        int64_t time = 966443172;
        for (const char* name : odd) {
            time += 7777;
            writeFile(r + "/" + name, size_t(time % 5000), time);
        }
        ASSERT_EQ(::mkfifo((r + "/pipe").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("loop", (r + "/loop").c_str()), 0);
        ASSERT_EQ(::symlink(".", (r + "/self").c_str()), 0);
        writeFile(r + "/readonly", 10, time);
        ASSERT_EQ(::chmod((r + "/readonly").c_str(), 0444), 0);
        t::makeDir(r + "/empty");
        t::makeDir(r + "/.hdir");
        writeFile(r + "/.hdir/inner", 3, time);
        t::makeDir(r + "/zeros");
        writeFile(r + "/zeros/z", 0, time);
        // Deeper than the descriptors the reader keeps open, files on the way.
        std::string deep = r + "/deep";
        for (int level = 0; level < 20; ++level) {
            t::makeDir(deep);
            writeFile(deep + "/f" + std::to_string(level), size_t(level), time + level);
            deep += "/d";
        }
        // More entries and name bytes than one batch of the read-ahead holds.
        t::makeDir(r + "/many");
        for (int i = 0; i < 700; ++i)
            writeFile(r + "/many/" + std::string(40, 'n') + std::to_string(i), size_t(i), time);
        for (int i = 0; i < 30; ++i)
            t::makeDir(r + "/many/sub" + std::to_string(i));
        writeFile(r + "/many/sub7/x", 1, time);
    }

    std::string root() const { return dir.path() + "/"; }
    t::TempDir dir;
};

FormatOptions flagsWith(std::initializer_list<bool FormatOptions::*> off) {
    FormatOptions f;
    for (auto m : off)
        f.*m = false;
    return f;
}

TEST_F(ReadAheadWalk, SameListingForEveryOptionSet) {
    using F = FormatOptions;
    const FormatOptions sets[] = {
        {},
        flagsWith({&F::showCreationTime, &F::showLastAccess, &F::showWrittenLast,
                   &F::showAttributes, &F::showSizeKB, &F::showSizeBytes}),
        flagsWith({&F::showSizeBytes, &F::showLastAccess}),
        flagsWith({&F::showHiddenFiles, &F::showSizeBytes, &F::showDayName}),
        flagsWith({&F::showFullPath, &F::showSubTotals, &F::militaryTime, &F::showMonthName}),
        flagsWith({&F::showSystemFiles, &F::showArchivedFiles, &F::showHiddenFiles}),
    };
    for (const auto& flags : sets) {
        for (ExportType type : {ExportType::Comma, ExportType::Tab}) {
            const std::string one = walkReport(root(), flags, type, WalkThreads::One);
            for (WalkThreads many : {WalkThreads::Two, WalkThreads::Pool})
                EXPECT_EQ(walkReport(root(), flags, type, many), one) << int(many);
            ASSERT_NE(one.find("files "), std::string::npos);
        }
    }
}

// One level read by a pool, as on a share, against one level on this thread: the
// same rows, sub-directory rows and reports, also when cancelled.
TEST_F(ReadAheadWalk, SameOneLevelListing) {
    using F = FormatOptions;
    for (const FormatOptions& flags :
         {FormatOptions{}, flagsWith({&F::showHiddenFiles, &F::showFullPath, &F::showSizeBytes})}) {
        for (int cancelAfter : {-1, 0, 1, 3, 8}) {
            const std::string one =
                walkReport(root(), flags, ExportType::Comma, WalkThreads::One, cancelAfter, true);
            EXPECT_EQ(
                walkReport(root(), flags, ExportType::Comma, WalkThreads::Pool, cancelAfter, true),
                one)
                << "cancel after " << cancelAfter;
            if (cancelAfter < 0) {
                ASSERT_NE(one.find("--> "), std::string::npos) << one;
            }
        }
    }
    const std::string gone = dir / "gone/";
    EXPECT_EQ(walkReport(gone, {}, ExportType::Comma, WalkThreads::Pool, -1, true),
              walkReport(gone, {}, ExportType::Comma, WalkThreads::One, -1, true));
}

size_t openDescriptors() {
    namespace fs = std::filesystem;
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A cancel anywhere, also in the middle of a first pass the reader is ahead in,
// leaves the same rows as on one thread, and every descriptor closed (the row
// side examines some entries in copies of the reader's).
TEST_F(ReadAheadWalk, SameListingWhenCancelled) {
    const size_t before = openDescriptors();
    for (int cancelAfter : {0, 1, 2, 5, 11, 12, 40, 300, 699, 740}) {
        const std::string one =
            walkReport(root(), {}, ExportType::Comma, WalkThreads::One, cancelAfter);
        for (WalkThreads many : {WalkThreads::Two, WalkThreads::Pool})
            EXPECT_EQ(walkReport(root(), {}, ExportType::Comma, many, cancelAfter), one)
                << "cancel after " << cancelAfter << " on " << int(many);
        EXPECT_EQ(openDescriptors(), before) << "cancel after " << cancelAfter;
    }
}

TEST_F(ReadAheadWalk, SameReportsForWhatCannotBeListed) {
    // The start is missing; then a sub-directory that cannot be listed.
    for (const std::string& start : {dir / "gone/", root()}) {
        ASSERT_EQ(::chmod((dir / "empty").c_str(), 0), 0);
        std::string out = t::inChild([&] {
            if (start == root() &&
                (!t::dropCapabilities() || ::access((dir / "empty").c_str(), R_OK) == 0))
                return std::string("skip");
            return walkReport(start, {}, ExportType::Comma, WalkThreads::One) + "----\n" +
                   walkReport(start, {}, ExportType::Comma, WalkThreads::Two) + "----\n" +
                   walkReport(start, {}, ExportType::Comma, WalkThreads::Pool);
        });
        ::chmod((dir / "empty").c_str(), 0755);
        if (out == "skip")
            continue;
        const size_t cut = out.find("----\n");
        const size_t cut2 = out.find("----\n", cut + 5);
        ASSERT_NE(cut2, std::string::npos) << out;
        EXPECT_EQ(out.substr(cut + 5, cut2 - cut - 5), out.substr(0, cut));
        EXPECT_EQ(out.substr(cut2 + 5), out.substr(0, cut));
        EXPECT_NE(out.find("box " + (start == root() ? dir / "empty/" : start)), std::string::npos)
            << out;
    }
}

// With few descriptors the pool sets directories aside and opens them again by
// name; the listing and the reports stay those of one thread.
TEST_F(ReadAheadWalk, SameListingWithFewDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers open pipes of their own to check memory";
#endif
    // Wide and deep: many directories wait for their sub-directories at once.
    for (int i = 0; i < 12; ++i) {
        const std::string wide = dir / ("wide" + std::to_string(i));
        t::makeDir(wide);
        for (int j = 0; j < 6; ++j) {
            t::makeDir(wide + "/" + std::to_string(j));
            t::writeFile(wide + "/" + std::to_string(j) + "/f", std::string(size_t(i + j), 'x'));
        }
    }
    const std::string out = t::inChild([&] {
        struct rlimit lim = {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            return std::string("setrlimit failed");
        // Fewer left than the pool would keep: its opens run out and are tried again.
        while (::fcntl(0, F_DUPFD_CLOEXEC, 0) < 58) {
        }
        return walkReport(root(), {}, ExportType::Comma, WalkThreads::One) + "----\n" +
               walkReport(root(), {}, ExportType::Comma, WalkThreads::Pool);
    });
    const size_t cut = out.find("----\n");
    ASSERT_NE(cut, std::string::npos) << out;
    EXPECT_EQ(out.substr(cut + 5), out.substr(0, cut));
    EXPECT_EQ(out.find("failed "), std::string::npos) << out;
}

// Threads of this process, as the walk runs.
class ThreadCounter : public SearchStatus {
public:
    void setCaption(const std::string&) override {}
    void setStatusText(std::string_view) override {
        std::string text = t::readFile("/proc/self/status");
        size_t at = text.find("Threads:");
        if (at != std::string::npos)
            most = std::max(most, std::stoi(text.substr(at + 8)));
    }
    bool cancelRequested() const override { return false; }
    int most = 0;
};

TEST_F(ReadAheadWalk, OneCoreWalksOnOneThread) {
    // More records than the read-ahead may hold: its thread is still there when
    // the first row is made.
    const std::string big = dir / "big";
    t::makeDir(big);
    for (int i = 0; i < 3000; ++i)
        t::writeFile(big + "/" + std::to_string(i), "");
    std::string out = t::inChild([&] {
        std::string result;
        for (bool oneCore : {false, true}) {
            if (oneCore) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(sched_getcpu(), &set);
                if (::sched_setaffinity(0, sizeof set, &set) != 0)
                    return std::string("sched_setaffinity failed");
            }
            for (WalkThreads threads : {WalkThreads::Automatic, WalkThreads::Two}) {
                ThreadCounter counter;
                Search o;
                o.threads = threads;
                o.status = &counter;
                o.searchTree(big + "/");
                result += std::to_string(counter.most) + " ";
            }
        }
        return result;
    });
    // Two cores: automatic takes the second (where the machine has it). One core:
    // automatic walks on one thread; a second is still there when asked for.
    const char* expected = std::thread::hardware_concurrency() > 1 ? "2 2 1 2 " : "1 2 1 2 ";
    EXPECT_EQ(out, expected);
}

} // namespace
