// SPDX-License-Identifier: MIT
// pellex-list --checksum: the digests agree with the coreutils tools, the
// listing around them stays as it was, and a file that cannot be read is said.
#include "ToolRun.h"
#include "output/JsonLines.h"

#include <cstdio>
#include <sstream>
#include <sys/stat.h>

namespace t = pellex::test;

namespace {

// The first word a tool prints for the file given as its standard input.
std::string toolDigest(const std::string& tool, const std::string& path) {
    // Quoted for the shell; the fixture's names hold no single quote.
    const std::string cmd = tool + " <'" + path + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return "popen failed";
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    std::string out(buf, n);
    return out.substr(0, out.find_first_of(" \n"));
}

// The value under key in the JSON line of the file named name ("" when missing).
std::string jsonValue(const std::string& json, const std::string& name, const std::string& key) {
    std::string quoted;
    pellex::appendJsonString(quoted, name);
    const size_t at = json.find("\"name\":" + quoted + ",");
    if (at == std::string::npos)
        return "no row for " + name;
    const size_t end = json.find('\n', at);
    const std::string line = json.substr(at, end - at);
    const size_t k = line.find("\"" + key + "\":\"");
    if (k == std::string::npos)
        return "no " + key;
    const size_t from = k + key.size() + 4;
    return line.substr(from, line.find('"', from) - from);
}

// The export's lines, which end in CR LF; a name may hold a bare LF.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
    return out;
}

class ChecksumRun : public ::testing::Test {
protected:
    void SetUp() override {
        t::writeFile(tree / "empty", "");
        t::writeFile(tree / "text", "hello\n");
        std::string noise(3 << 20, '\0');
        uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        t::writeFile(tree / "noise", noise);
        // A hole and then data: the hole reads as zeros.
        t::writeFile(tree / "holey", "");
        ASSERT_EQ(::truncate((tree / "holey").c_str(), 1 << 20), 0);
        FILE* f = std::fopen((tree / "holey").c_str(), "a");
        std::fputs("end", f);
        std::fclose(f);
        t::makeDir(tree / "sub");
        t::writeFile(tree / "sub/odd\nname \xff,\t.txt", "odd");
        ASSERT_EQ(::symlink("text", (tree / "link").c_str()), 0);
        ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0644), 0);
    }

    t::TempDir tree;
    const std::vector<std::string> files = {"empty", "text", "noise", "holey",
                                            "sub/odd\nname \xff,\t.txt"};
};

TEST_F(ChecksumRun, DigestsEqualTheCoreutilsTools) {
    const std::pair<const char*, const char*> algorithms[] = {{"sha256", "sha256sum"},
                                                              {"sha512", "sha512sum"},
                                                              {"sha1", "sha1sum"},
                                                              {"md5", "md5sum"},
                                                              {"xxh128", "xxhsum -H2"}};
    for (const auto& [name, tool] : algorithms) {
        SCOPED_TRACE(name);
        const t::ToolRun r =
            t::runTool({"-q", "--format", "json", std::string("--checksum=") + name, tree.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\"checksum\":\"") + name + "\"}"), std::string::npos);
        for (const std::string& file : files) {
            const std::string base = file.substr(file.rfind('/') + 1);
            EXPECT_EQ(jsonValue(r.out, base, name), toolDigest(tool, tree / file)) << file;
        }
        // A link and a FIFO are not read: no digest, and no complaint.
        EXPECT_EQ(jsonValue(r.out, "link", name), "");
        EXPECT_EQ(jsonValue(r.out, "fifo", name), "");
    }
}

// Past 4 GiB in one file, almost all of it a hole. xxhsum reads 5 GB in a
// second where sha256sum takes half a minute; the reading is the same for all.
TEST(ChecksumLarge, FiveGigabyteSparseFileAgreesWithXxhsum) {
    t::TempDir dir;
    const std::string big = dir / "big";
    t::writeFile(big, "");
    ASSERT_EQ(::truncate(big.c_str(), off_t(5) << 30), 0);
    FILE* f = std::fopen(big.c_str(), "a");
    std::fputs("tail", f);
    std::fclose(f);
    struct stat st;
    ASSERT_EQ(::stat(big.c_str(), &st), 0);
    if (st.st_blocks > 1024)
        GTEST_SKIP() << "this file system does not keep holes";
    const t::ToolRun r = t::runTool({"-q", "--format", "json", "--checksum=xxh128", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jsonValue(r.out, "big", "xxh128"), toolDigest("xxhsum -H2", big));
}

// The rows, their order and their texts are the listing's own, with the digest
// as one column more after the byte size; the same on every kind of walk.
TEST_F(ChecksumRun, TheListingIsTheSameWithOneColumnMore) {
    for (const char* threads : {"1", "2", "8"}) {
        for (const char* size : {"--file-size-byte", "--no-file-size-byte"}) {
            SCOPED_TRACE(std::string(threads) + " threads " + size);
            t::Launch launch;
            launch.env = {std::string("PELLEX_WALK_THREADS=") + threads};
            const auto plain = lines(t::runTool({"-q", size, tree.path()}, launch).out);
            const t::ToolRun r = t::runTool({"-q", size, "--checksum=md5", tree.path()}, launch);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto summed = lines(r.out);
            ASSERT_EQ(summed.size(), plain.size());
            EXPECT_EQ(summed[0], plain[0] + (size[2] == 'f' ? ", md5" : "md5"));
            int digests = 0;
            for (size_t i = 1; i < plain.size(); ++i) {
                const std::string& p = plain[i];
                // The line as it was, up to its end, then the digest or nothing.
                const std::string head = size[2] == 'f' ? p + ", " : p;
                ASSERT_EQ(summed[i].substr(0, head.size()), head) << summed[i];
                const std::string digest = summed[i].substr(head.size());
                EXPECT_TRUE(digest.empty() || digest.size() == 32) << summed[i];
                digests += digest.size() == 32;
            }
            EXPECT_EQ(digests, 5); // the regular files, not the link, the FIFO or a heading
        }
    }
}

TEST_F(ChecksumRun, AFileThatCannotBeReadIsSaidAndKeepsItsRow) {
    t::writeFile(tree / "secret", "s");
    ASSERT_EQ(::chmod((tree / "secret").c_str(), 0), 0);
    t::Launch launch;
    launch.withoutCapabilities = true;
    const t::ToolRun r =
        t::runTool({"-q", "--format", "json", "--checksum=sha256", tree.path()}, launch);
    if (r.status == 97)
        GTEST_SKIP() << "cannot drop capabilities";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellex-list: cannot read '" + tree / "secret" + "': Permission denied\n");
    EXPECT_EQ(jsonValue(r.out, "secret", "sha256"), "");
    EXPECT_EQ(jsonValue(r.out, "text", "sha256"), toolDigest("sha256sum", tree / "text"));
}

} // namespace

// Ctrl+C while a huge file is read stops the read: what was listed before it
// is written and the tool ends as interrupted, long before the read would.
TEST(ChecksumInterrupt, StopsTheReadOfAHugeFile) {
    t::TempDir dir;
    t::writeFile(dir / "a", "a");
    t::writeFile(dir / "huge", "");
    // A terabyte hole: read in full it would take a quarter of an hour.
    if (::truncate((dir / "huge").c_str(), off_t(1) << 40) != 0)
        GTEST_SKIP() << "no terabyte file here";
    t::Launch launch;
    launch.onStarted = [](pid_t pid) {
        t::waitForInterruptHandler(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGINT);
        // Only a tool that never stops meets this.
        std::thread([pid] {
            std::this_thread::sleep_for(std::chrono::seconds(60));
            ::kill(pid, SIGKILL);
        }).detach();
    };
    const t::ToolRun r =
        t::runTool({"-q", "--format", "json", "--checksum=sha256", dir.path()}, launch);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out.find("\"name\":\"huge\""), std::string::npos);
    EXPECT_EQ(r.out.rfind("{\"type\":\"listing\"", 0), 0u) << r.out;
}
