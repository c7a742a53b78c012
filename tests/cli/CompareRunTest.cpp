// SPDX-License-Identifier: MIT
// pellex-list --compare, --verify and --format sha256sum run as scripts run
// them, on trees changed on disk between a snapshot and the run.
#include "TestSupport.h"
#include "cli/ToolRun.h"
#include "inventory/JsonLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <map>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellex;

namespace {

// A change as its JSON Lines record tells it: "modified size,written", "moved
// from old-name.txt", "added".
std::map<std::string, std::string> changesOf(const std::string& jsonLines,
                                             std::vector<std::string>* order = nullptr) {
    // Turns JSON Lines into path to summary text, which tests match whole against an expected map.
    // Splitting at a bare LF works because JSON writes a newline inside a name as an escape. A
    // path met twice keeps its last record here, while order gets an entry for both.
    std::map<std::string, std::string> changes;
    std::istringstream in(jsonLines);
    JsonLine json;
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(json.parse(line)) << json.error() << ": " << line;
        const JsonValue& o = json.root();
        EXPECT_EQ(json.find(o, "type")->text, "change") << line;
        std::string what(json.find(o, "change")->text);
        if (const JsonValue* differ = json.find(o, "differ")) {
            // The first name brings a space and later ones a comma: size, then written, make "
            // size,written", which joined to "modified" gives "modified size,written". The names
            // stay in the record's order, so the expected texts depend on that order too.
            std::string names;
            json.forEach(*differ, [&](const JsonValue& v) {
                names += (names.empty() ? " " : ",") + std::string(v.text);
            });
            what += names;
        }
        if (const JsonValue* from = json.find(o, "from"))
            what += " from " + std::string(from->text);
        // Each record has the rows it speaks of.
        EXPECT_EQ(json.find(o, "old") != nullptr, what.rfind("added", 0) != 0) << line;
        // rfind with position 0 matches at the start of the text only. So a removed record must
        // have no "new" row, and any other, a move or an attribute change included, must have one.
        EXPECT_EQ(json.find(o, "new") != nullptr, what.rfind("removed", 0) != 0) << line;
        const std::string path(json.find(o, "path")->text);
        changes[path] = what;
        if (order)
            order->push_back(what.substr(0, what.find(' ')));
    }
    return changes;
}

// Status and path of each csv line after the title.
std::map<std::string, std::string> csvChanges(const std::string& csv) {
    // Reads the status and the path and ignores the columns after them. The title is checked
    // first, since the cutting below relies on these two columns leading the line.
    std::map<std::string, std::string> changes;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("Status, Path/Names, ", 0), 0u) << line;
    while (std::getline(in, line)) {
        std::string status;
        size_t at = 0;
        // A status that holds a comma is quoted. In "Modified (size, written)", t/grow.txt, the
        // closing quote is at 25, so the status is the 24 characters from 1, and 3 more for the
        // quote, comma and space put the path at 28.
        if (line[0] == '"') {
            at = line.find('"', 1);
            status = line.substr(1, at - 1);
            at += 3;
        } else {
            // Without quotes the first separator ends the status: in Removed, t/gone.txt, it is at
            // 7 and the path starts at 9.
            at = line.find(", ");
            status = line.substr(0, at);
            at += 2;
        }
        // The path runs to the next separator, so this suits paths without a comma and space. The
        // fixture's odd name with a line break and a comma is left unchanged by the tests that
        // read csv.
        changes[line.substr(at, line.find(", ", at) - at)] = status;
    }
    return changes;
}

// Gives each test its own directory holding the tree t, with ten files and one subdirectory. The
// usual order in a test is snapshot, change the tree, then run the tool against the snapshot. A
// file added to SetUp also changes the count of 13 in the sha256sum test.
class CompareRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The tool runs from here, so t and the snapshot names are relative. Snapshots are written
        // beside t and not in it, or they would show up as added files.
        here.cwd = dir.path();
        test::makeDir(dir / "t");
        test::makeDir(dir / "t/sub");
        test::writeFile(dir / "t/keep.txt", "keep");
        test::writeFile(dir / "t/grow.txt", "grow");
        test::writeFile(dir / "t/same.txt", "1234");
        test::writeFile(dir / "t/ro.txt", "ro");
        test::writeFile(dir / "t/old-name.txt", "moving");
        test::writeFile(dir / "t/gone.txt", "gone");
        test::writeFile(dir / "t/becomes-dir", "file");
        test::writeFile(dir / "t/sub/stay", "stay");
        // Names that must come back byte for byte.
        test::writeFile(dir / "t/caf\xe9", "latin-1");
        test::writeFile(dir / "t/line\nbreak, \"quoted\"", "odd");
    }

    test::ToolRun snapshot(const std::string& file, const std::string& root = "t") {
        // The checksums let a later comparison see a change that leaves size and write time alone.
        // The "--" ends the options, so root is taken as a path whatever it starts with.
        return test::runTool(
            {"-q", "--format", "json", "--checksum=sha256", "-o", file, "--", root}, here);
    }

    test::TempDir dir;
    test::Launch here;
};

TEST_F(CompareRun, UnchangedTreeItsCopyAndItselfShowNoDifference) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    // With -a the copy keeps write times and modes; a plain cp would give new times and the copy
    // would show as modified. The copy's inodes differ from the snapshot's all the same, and its
    // root has another name.
    ASSERT_EQ(std::system(("cp -a '" + dir.path() + "/t' '" + dir.path() + "/copy'").c_str()), 0);
    ASSERT_EQ(snapshot("copy.jsonl", "copy").status, 0);
    // The snapshot is held against the tree it was taken from, with no path given, then against a
    // copied directory, a second snapshot and itself.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--compare", "snap.jsonl"},
             {"--compare", "snap.jsonl", "copy"},
             {"--compare", "snap.jsonl", "copy.jsonl"},
             {"--compare", "snap.jsonl", "snap.jsonl", "--format", "json"}}) {
        test::ToolRun r = test::runTool(args, here);
        EXPECT_EQ(r.status, 0) << args[2] << r.out << r.err;
        EXPECT_EQ(r.err, "0 added, 0 removed, 0 modified, 0 moved, 0 attributes only\n");
    }
}

TEST_F(CompareRun, EachKindOfChangeInJsonAndCsv) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    struct stat before {};
    // The times are taken before the file is rewritten, to be put back afterwards.
    ASSERT_EQ(::stat((dir / "t/same.txt").c_str(), &before), 0);
    // One byte longer than "grow", so size, write time and checksum differ together.
    test::writeFile(dir / "t/grow.txt", "grown");
    // The same size and write time: only the checksum tells.
    test::writeFile(dir / "t/same.txt", "4321");
    // This has to follow the write, which sets a new write time. With the old times back and four
    // bytes as before, "4321" differs from "1234" in its checksum alone.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "t/same.txt").c_str(), times, 0), 0);
    ASSERT_EQ(::chmod((dir / "t/ro.txt").c_str(), 0444), 0);
    // A rename keeps the inode, the content and the write time, so the file can be known again
    // under its new path.
    ASSERT_EQ(::rename((dir / "t/old-name.txt").c_str(), (dir / "t/sub/new-name.txt").c_str()), 0);
    ASSERT_EQ(::unlink((dir / "t/gone.txt").c_str()), 0);
    // The same name goes from file to directory. That is expected as one modified record, its path
    // now ending in a slash, and not as a removal plus an addition.
    ASSERT_EQ(::unlink((dir / "t/becomes-dir").c_str()), 0);
    test::makeDir(dir / "t/becomes-dir");
    test::writeFile(dir / "t/becomes-dir/inner", "inner");
    test::writeFile(dir / "t/added.txt", "new");

    // Paths are relative to the compared root here, while the csv below has them with the leading
    // t/. In "attributes attributes" the first word is the kind of change and the second the one
    // field that differs.
    const std::map<std::string, std::string> expected = {
        {"grow.txt", "modified size,written,checksum"},
        {"same.txt", "modified checksum"},
        {"ro.txt", "attributes attributes"},
        {"sub/new-name.txt", "moved from old-name.txt"},
        {"gone.txt", "removed"},
        {"becomes-dir/", "modified type"},
        {"becomes-dir/inner", "added"},
        {"added.txt", "added"},
    };
    test::ToolRun json = test::runTool({"--compare", "snap.jsonl", "--format", "json"}, here);
    EXPECT_EQ(json.status, 1) << json.err;
    // The three modified are grow.txt, same.txt and becomes-dir/; the two added are added.txt and
    // the file inside the new directory.
    EXPECT_EQ(json.err, "2 added, 1 removed, 3 modified, 1 moved, 1 attributes only\n");
    std::vector<std::string> order;
    EXPECT_EQ(changesOf(json.out, &order), expected);
    // What the walk meets first, then moves and new files, then the missing ones.
    const std::map<std::string, int> group = {
        {"modified", 0}, {"attributes", 0}, {"moved", 1}, {"added", 1}, {"removed", 2}};
    // Neighbours may be equal but never step back to a lower group. The order inside a group is
    // left open, and a status not in the map makes at() throw.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(group.at(order[i - 1]), group.at(order[i])) << order[i - 1] << ", " << order[i];

    // With -q the summary line is gone from the error output, but the exit status still tells that
    // there were differences.
    test::ToolRun csv = test::runTool({"--compare", "snap.jsonl", "-q"}, here);
    EXPECT_EQ(csv.status, 1) << csv.err;
    EXPECT_EQ(csv.err, "");
    const std::map<std::string, std::string> csvExpected = {
        {"t/grow.txt", "Modified (size, written, checksum)"},
        {"t/same.txt", "Modified (checksum)"},
        {"t/ro.txt", "Attributes"},
        {"t/sub/new-name.txt", "Moved from t/old-name.txt"},
        {"t/gone.txt", "Removed"},
        {"t/becomes-dir/", "Modified (type)"},
        {"t/becomes-dir/inner", "Added"},
        {"t/added.txt", "Added"},
    };
    EXPECT_EQ(csvChanges(csv.out), csvExpected);
    // The row's texts are the listing's: the new size of the grown file.
    EXPECT_NE(csv.out.find("t/grow.txt, "), std::string::npos);
    // The 5 is the byte size of "grown"; the old row would have 4 here.
    EXPECT_NE(csv.out.find("Archived/File, 1KB, 5, "), std::string::npos) << csv.out;
}

// A file made after another was deleted may get its inode; it was not moved
// there. The snapshot is given the new file's inode, as the file system would.
TEST_F(CompareRun, NewFileInADeletedOnesInodeIsAddedNotMoved) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    ASSERT_EQ(::unlink((dir / "t/gone.txt").c_str()), 0);
    test::writeFile(dir / "t/added.txt", "new");
    struct stat added {};
    ASSERT_EQ(::stat((dir / "t/added.txt").c_str(), &added), 0);
    std::string snap = test::readFile(dir / "snap.jsonl");
    const size_t row = snap.find("\"path\":\"t/gone.txt\"");
    ASSERT_NE(row, std::string::npos);
    // The 8 is the length of "inode": with its quotes and colon, so this is the index of the first
    // digit. It relies on the inode coming after the path within the row.
    const size_t inode = snap.find("\"inode\":", row) + 8;
    // Replaces the run of digits up to the first other character, so the new number may be longer
    // or shorter than the old.
    snap.replace(inode, snap.find_first_not_of("0123456789", inode) - inode,
                 std::to_string(added.st_ino));
    test::writeFile(dir / "snap.jsonl", snap);

    test::ToolRun json = test::runTool({"--compare", "snap.jsonl", "--format", "json"}, here);
    EXPECT_EQ(json.status, 1) << json.err;
    // The inode now matches, but "gone" and "new" differ in size and content, so two separate
    // records are expected.
    const std::map<std::string, std::string> expected = {{"gone.txt", "removed"},
                                                         {"added.txt", "added"}};
    EXPECT_EQ(changesOf(json.out), expected);
}

TEST_F(CompareRun, DamagedSnapshotIsTroubleNamingItsLine) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    const std::string good = test::readFile(dir / "snap.jsonl");
    const size_t second = good.find('\n') + 1;
    const size_t third = good.find('\n', second) + 1;
    const std::string head = good.substr(0, third); // header and the heading
    // The text is written out as the whole snapshot, and where is a piece the error message must
    // contain. The shortened file loses its last 20 bytes, and its message is expected without a
    // line number.
    struct Case {
        std::string text;
        std::string where;
    } cases[] = {
        {head + "{\"type\":\"file\",\"path\":\"t/x\",}\n" + good.substr(third), ":3: not JSON"},
        {good.substr(0, good.size() - 20), ": cut short"},
        {head + "{\"type\":\"file\",\"path\":\"t/x\",\"sha256\":\"abc\"}\n", ":3: a checksum"},
        {head + "{\"type\":\"file\",\"name\":\"x\"}\n", ":3: no \"path\""},
        {head + "{\"path\":\"t/x\"}\n", ":3: no \"type\""},
        {head + "{\"type\":\"file\",\"path\":\"t/x\",\"written\":\"2026-02-30T00:00:00Z\"}\n",
         ":3: bad time in \"written\""},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "bad.jsonl", c.text);
        for (const char* mode : {"--compare", "--verify"}) {
            test::ToolRun r = test::runTool({mode, "bad.jsonl"}, here);
            // Status 2 is for trouble, apart from the 1 that means differences were found. No
            // summary may follow, as counts from half a snapshot would mislead a script.
            EXPECT_EQ(r.status, 2) << c.where;
            EXPECT_EQ(r.err.rfind("pellex-list: bad.jsonl:", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(" added, "), std::string::npos) << r.err;
        }
    }
}

TEST_F(CompareRun, UnlistableDirectoryIsTrouble) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    ASSERT_EQ(::chmod((dir / "t/sub").c_str(), 0), 0);
    // Done in a child because the dropped rights cannot be taken back, and the tests after this
    // one need them. The outcome returns as one string, the status followed by the error text.
    const std::string result = test::inChild([&] {
        // Root as well is bound by the mode bits, in the tool it starts too.
        ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED, 0, 0, 0);
        // Comes after the prctl call, which itself needs a capability to set these bits.
        test::dropCapabilities();
        // If the closed directory can still be listed, the real run would prove nothing, so the
        // test is skipped.
        test::ToolRun probe = test::runTool({"-q", "t/sub"}, here);
        if (probe.status == 0)
            return std::string("skip");
        test::ToolRun r = test::runTool({"--compare", "snap.jsonl", "-q"}, here);
        return std::to_string(r.status) + " " + r.err;
    });
    ::chmod((dir / "t/sub").c_str(), 0755);
    if (result == "skip")
        GTEST_SKIP() << "the mode bits do not bind here";
    EXPECT_EQ(result, "2 pellex-list: cannot list 't/sub': Permission denied\n");
}

TEST_F(CompareRun, Sha256sumListIsAcceptedAndVerified) {
    if (std::system("command -v sha256sum >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no sha256sum";
    test::writeFile(dir / "t/with space", "s");
    test::writeFile(dir / "t/back\\slash", "b");
    test::writeFile(dir / "t/carriage\rreturn", "r");
    test::ToolRun list = test::runTool({"-q", "--format", "sha256sum", "-o", "sums", "t"}, here);
    ASSERT_EQ(list.status, 0) << list.err;
    const std::string sums = test::readFile(dir / "sums");
    // An escaped name's line starts with a backslash.
    for (const char* name :
         {"  t/line\\nbreak, \"quoted\"\n", "  t/back\\\\slash\n", "  t/carriage\\rreturn\n"}) {
        const size_t at = sums.find(name);
        ASSERT_NE(at, std::string::npos) << name << sums;
        // Finds the start of the line that holds the name. The list's first line has no newline
        // before it, which gives npos and so index 0.
        const size_t start = sums.rfind('\n', at);
        EXPECT_EQ(sums[start == std::string::npos ? 0 : start + 1], '\\') << name;
    }
    EXPECT_EQ(sums.find("sub/\n"), std::string::npos) << "directories have no line";
    test::TempDir io;
    // The paths in the list are relative to the fixture's directory, so sha256sum has to start
    // there. Its messages go to a directory of their own and are shown if the check fails.
    const std::string check =
        "cd '" + dir.path() + "' && sha256sum -c sums > '" + (io / "out") + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << test::readFile(io / "out");
    // One line per file, each checked.
    size_t files = 0, oks = 0;
    for (size_t at = 0; (at = sums.find('\n', at)) != std::string::npos; ++at)
        ++files;
    const std::string out = test::readFile(io / "out");
    for (size_t at = 0; (at = out.find(": OK\n", at)) != std::string::npos; ++at)
        ++oks;
    // Ten files from SetUp and the three written above. A newline in a name is escaped in the
    // list, so counting newlines counts files.
    EXPECT_EQ(files, 13u);
    EXPECT_EQ(oks, files);

    test::ToolRun same = test::runTool({"--verify", "sums"}, here);
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    // Lines of the binary mode and in upper case, as other tools write them.
    const std::string keep = sums.substr(sums.find("  t/keep.txt\n") - 64, 64);
    std::string upper = keep;
    for (char& c : upper)
        c = char(std::toupper(uint8_t(c)));
    // The same file is listed twice, and the other files of the tree not at all. Status 0 is
    // expected, so with a list of sums an unlisted file does not count as added.
    test::writeFile(dir / "other", keep + " *t/keep.txt\n" + upper + "  t/keep.txt\n");
    EXPECT_EQ(test::runTool({"--verify", "other", "-q"}, here).status, 0);
    // Same length as before, so the content is what tells.
    test::writeFile(dir / "t/caf\xe9", "LATIN-1");
    ASSERT_EQ(::unlink((dir / "t/with space").c_str()), 0);
    test::ToolRun changed = test::runTool({"--verify", "sums", "-q"}, here);
    EXPECT_EQ(changed.status, 1) << changed.err;
    const std::map<std::string, std::string> expected = {
        {"t/caf\xe9", "Modified (checksum)"},
        {"t/with space", "Removed"},
    };
    EXPECT_EQ(csvChanges(changed.out), expected);
}

TEST_F(CompareRun, VerifySnapshotReadsContentOnly) {
    ASSERT_EQ(snapshot("snap.jsonl").status, 0);
    // Taken without --checksum, for the refusal at the end.
    test::ToolRun plain = test::runTool({"-q", "--format", "json", "-o", "plain.jsonl", "t"}, here);
    ASSERT_EQ(plain.status, 0);
    // Times and attributes are not what --verify looks at.
    ASSERT_EQ(::chmod((dir / "t/ro.txt").c_str(), 0444), 0);
    test::setTimes(dir / "t/keep.txt", 1000000000, 1000000000);
    test::ToolRun same = test::runTool({"--verify", "snap.jsonl", "-q"}, here);
    EXPECT_EQ(same.status, 0) << same.out;
    // Four bytes as before but with a new write time. --verify is expected to name the checksum
    // alone, where --compare would list the write time as well.
    test::writeFile(dir / "t/grow.txt", "GROW");
    ASSERT_EQ(::unlink((dir / "t/gone.txt").c_str()), 0);
    // Unlike a list of sums, a snapshot records the whole tree, so a file it does not have is
    // reported as added.
    test::writeFile(dir / "t/sub/added", "new");
    test::ToolRun changed = test::runTool({"--verify", "snap.jsonl", "--format", "json"}, here);
    EXPECT_EQ(changed.status, 1) << changed.err;
    const std::map<std::string, std::string> expected = {
        {"grow.txt", "modified checksum"},
        {"gone.txt", "removed"},
        {"sub/added", "added"},
    };
    EXPECT_EQ(changesOf(changed.out), expected);

    test::ToolRun refused = test::runTool({"--verify", "plain.jsonl"}, here);
    // With no checksums there is nothing to verify against. That has to end as trouble, since a
    // status of 0 would read as a verified tree.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("no checksums"), std::string::npos) << refused.err;
}

} // namespace
