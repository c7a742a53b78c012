// SPDX-License-Identifier: MIT
// pellex-list --format json read back by Python's json module and checked
// against the files themselves and against the csv output of the same tree.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellex;

namespace {

using test::hex;

// One line per row of each file given: "json" or "csv", the type, the path in
// hex; json file rows add the fields present, the size and the three times as
// nanoseconds since 1970 and their offset.
constexpr const char* kReader = R"PY(
import base64, calendar, csv, io, json, re, sys

def nanos(t):
    if t is None:
        return 'null'
    m = re.fullmatch(r'(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{9})([+-])(\d\d):(\d\d)', t)
    y, mo, d, h, mi, s, frac, sign, oh, om = m.groups()
    local = calendar.timegm((int(y), int(mo), int(d), int(h), int(mi), int(s)))
    offset = (int(oh) * 3600 + int(om) * 60) * (1 if sign == '+' else -1)
    return '%d%s%s:%s' % ((local - offset) * 10**9 + int(frac), sign, oh, om)

data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\n')
lines = data.split(b'\n')[:-1]
# The first line says what the listing is: the roots as walked and all fifteen options.
h = json.loads(lines[0])
assert h['type'] == 'listing' and h['version'] == 1, h
assert h['checksum'] is None and len(h['options']) == 15, h
assert len(h['roots']) == 1 and h['roots'][0].endswith('/') and h['cwd'].startswith('/'), h
for line in lines[1:]:
    o = json.loads(line)
    key = 'directory' if o['type'] == 'subtotal' else 'path'
    raw = base64.b64decode(o[key + '_bytes']) if key + '_bytes' in o else o[key].encode()
    if key + '_bytes' in o:
        assert '\ufffd' in o[key]
    fields = ['json', o['type'], raw.hex()]
    if o['type'] == 'file':
        assert raw.endswith(o['name'].encode()) or '\ufffd' in o['name']
        fields += [','.join(sorted(o)), str(o.get('size', '-')),
                   ' '.join(nanos(o[k]) if k in o else '-' for k in ('created', 'accessed', 'written')),
                   ','.join(o.get('attributes', ['-']))]
    if o['type'] == 'subtotal':
        fields += [str(o['bytes'])]
    print('\t'.join(fields))

text = open(sys.argv[2], 'rb').read().decode('utf-8', 'surrogateescape')
rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=',', skipinitialspace=True))
for row in rows[1:]:
    first = row[0]
    if first.startswith('Sub Total = '):
        print('\t'.join(['csv', 'subtotal', first.split(' ')[3]]))
    elif first.startswith('--> '):
        print('\t'.join(['csv', 'subdir', first[4:].encode('utf-8', 'surrogateescape').hex()]))
    else:
        kind = 'directory' if first.endswith('/') else 'file'
        print('\t'.join(['csv', kind, first.encode('utf-8', 'surrogateescape').hex()]))
)PY";

// Turns the reader's hex paths back into raw bytes, two digits at a time: "636166e9" becomes
// "caf\xe9". The bound i + 1 drops a lone last digit, and a pair that does not start with a hex
// digit makes stoi throw.
std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// One vector of fields for each line the reader printed. Splitting on tabs and newlines works for
// names that contain them because paths arrive as hex. getline reports no field after a final tab,
// so "a\tb\t" gives two fields, not three, and an empty last column shortens the row.
std::vector<std::vector<std::string>> splitLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');)
            fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

// Must give the same text as nanos() in the reader. The offset is fixed because read() runs the
// tool at +05:30. Before 1970 tv_sec is negative while tv_nsec still counts forward, so the plain
// sum is right: -34560000 s and 987654321 ns give -34559999012345679.
std::string nanos(const struct statx_timestamp& t) {
    return std::to_string(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec) + "+05:30";
}

// SetUp fills tree with names and times that are hard to write down. read() lists it in both
// formats and returns the rows as the Python reader understood them, so the tests compare parsed
// values and not the tool's own text.
class JsonRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The import runs too, so a missing interpreter and a broken one both skip. A skip in
        // SetUp also keeps the test body from running.
        if (std::system("python3 -c 'import json, csv' 2>/dev/null") != 0)
            GTEST_SKIP() << "no python3";
        test::makeDir(tree / "sub");
        test::makeDir(tree / "sub/empty");
        // The comma forces quoting in the csv, and the 1500 and 3000 byte files give the two
        // walked folders different sub-totals.
        test::writeFile(tree / "a, b.txt", std::string(1500, 'a'));
        test::writeFile(tree / " lead and trail ", "12");
        // 0xE9 opens a three-byte UTF-8 sequence that never follows, so this name cannot be a JSON
        // string as it stands and needs path_bytes.
        test::writeFile(tree / "caf\xe9", "123");
        test::writeFile(tree / ".hidden", "h");
        // The reader splits the JSON at newline bytes before it parses, so this name only survives
        // if the tool escapes the newline there and quotes the field in the csv.
        test::writeFile(tree / "sub/line\nbreak", "");
        test::writeFile(tree / "sub/c.txt", std::string(3000, 'c'));
        ASSERT_EQ(::symlink("a, b.txt", (tree / "link").c_str()), 0);
        // Its target is read for the JSON: an access time ahead of its others keeps
        // relatime from moving it before the test looks.
        const struct timespec linkTimes[2] = {{::time(nullptr) + 3600, 0},
                                              {::time(nullptr) - 7200, 0}};
        // The first entry is the access time, the second the modification time.
        // AT_SYMLINK_NOFOLLOW sets them on the link itself; without it they would go to the file
        // it points to.
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "link").c_str(), linkTimes, AT_SYMLINK_NOFOLLOW),
                  0);
        // A pipe with no writer: a tool that opened it for plain reading would block. It is
        // expected as a file row like the others.
        ASSERT_EQ(::mkfifo((tree / "sub/fifo").c_str(), 0644), 0);
        // Nanoseconds and a time before 1970.
        struct timespec times[2] = {{966443172, 123456789}, {-86400 * 400, 987654321}};
        // Set after the file is written, since writing would move the modification time again.
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "a, b.txt").c_str(), times, 0), 0);
    }

    // Runs the tool as json and as csv and hands both to the Python reader.
    std::vector<std::vector<std::string>> read(const std::vector<std::string>& options) {
        // Runs the tool twice on the same tree, then the reader once on both outputs. The rows
        // come back in one list, the json ones first. The checks here are EXPECT and not ASSERT
        // because ASSERT needs a function that returns void.
        test::Launch zone;
        // POSIX zone strings count westward, so the minus sign means east of UTC.
        zone.env = {"TZ=XYZ-5:30"}; // +05:30, no zone files needed
        auto args = options;
        args.insert(args.begin(), "-q");
        args.push_back(tree.path());
        // Copied before --format is added, so the two runs differ in nothing else.
        auto json = args;
        json.insert(json.begin(), {"--format", "json"});
        test::ToolRun j = test::runTool(json, zone);
        test::ToolRun c = test::runTool(args, zone);
        EXPECT_EQ(j.status, 0) << j.err;
        EXPECT_EQ(c.status, 0) << c.err;
        test::writeFile(io / "reader.py", kReader);
        test::writeFile(io / "out.json", j.out);
        test::writeFile(io / "out.csv", c.out);
        const std::string cmd = "python3 '" + (io / "reader.py") + "' '" + (io / "out.json") +
                                "' '" + (io / "out.csv") + "' >'" + (io / "read") + "' 2>&1";
        // A failed assert in the reader makes python3 exit with a non-zero status. Its traceback
        // went to the same file as the rows, which is why that file is the failure message.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << test::readFile(io / "read");
        return splitLines(test::readFile(io / "read"));
    }

    // The outputs live in io, apart from tree, so that they cannot turn up in a listing or change
    // the times of its folders.
    test::TempDir tree, io;
};

TEST_F(JsonRun, RowsMatchTheFilesAndTheCsvListing) {
    const auto lines = read({});
    std::vector<std::string> jsonOrder, csvOrder;
    int files = 0;
    // A json sub-total row has the folder in f[2] and the bytes last, a csv one only the bytes, so
    // f.back() is the value both share. Other rows are identified by type and path.
    for (const auto& f : lines) {
        ASSERT_GE(f.size(), 3u);
        // Sub-totals follow their directory; their bytes must agree.
        const std::string id = f[1] + " " + (f[1] == "subtotal" ? f.back() : f[2]);
        (f[0] == "json" ? jsonOrder : csvOrder).push_back(id);
        if (f[0] != "json" || f[1] != "file")
            continue;
        ++files;
        // The seventh field is the attributes. An empty list would print as nothing and be lost in
        // splitLines, so this also says that each file has at least one.
        ASSERT_EQ(f.size(), 7u);
        const std::string path = unhex(f[2]);
        SCOPED_TRACE(path);
        struct statx sx;
        // Asks about the link and not its target, as the listing does: the size expected for
        // "link" is the 8 bytes of "a, b.txt".
        ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                          STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx),
                  0);
        // The raw bytes come along only where the path is not UTF-8, the target
        // only for a link.
        EXPECT_EQ(f[3], std::string("accessed,attributes,created,device,gid,group,inode,mode,name,"
                                    "nlink,owner,path,") +
                            (path.back() == '\xe9' ? "path_bytes," : "") + "size," +
                            (path == tree / "link" ? "target," : "") + "type,uid,written");
        EXPECT_EQ(f[4], std::to_string(sx.stx_size));
        // Not all file systems record a creation time. Where the mask lacks it, the key must still
        // be there with a null value.
        const std::string created = (sx.stx_mask & STATX_BTIME) ? nanos(sx.stx_btime) : "null";
        EXPECT_EQ(f[5], created + " " + nanos(sx.stx_atime) + " " + nanos(sx.stx_mtime));
    }
    // Five files and the link's own row make six with sub/c.txt; sub/line\nbreak and sub/fifo
    // bring it to eight.
    EXPECT_EQ(files, 8);
    // Compares the sequence as well as the content, so a row missing, doubled or moved in one
    // format shows up.
    EXPECT_EQ(jsonOrder, csvOrder);
    // The name that is not UTF-8 came back as its bytes.
    EXPECT_NE(std::find(jsonOrder.begin(), jsonOrder.end(), "file " + hex(tree / "caf\xe9")),
              jsonOrder.end());
    // Times before 1970 and nanoseconds survive.
    for (const auto& f : lines) {
        if (f[0] == "json" && f[1] == "file" && unhex(f[2]) == tree / "a, b.txt") {
            // The leading space ties the match to the second and third times, skipping the
            // creation time, which the test cannot set.
            EXPECT_NE(f[5].find(" 966443172123456789+05:30 -34559999012345679+05:30"),
                      std::string::npos)
                << f[5];
        }
    }
}

TEST_F(JsonRun, OptionsLeaveFieldsOutAndFiltersApply) {
    const auto lines = read({"--no-hidden-files", "--no-sys-files", "--no-creation-time",
                             "--no-file-attributes", "--no-file-size-kb", "--no-file-size-byte",
                             "--no-sub-totals", "--no-full-path", "--no-sub-dirs"});
    // Only the types are compared, because --no-full-path may leave the two formats with different
    // path text. The json rows still carry the full path, which the checks below use.
    std::vector<std::string> jsonOrder, csvOrder;
    for (const auto& f : lines) {
        (f[0] == "json" ? jsonOrder : csvOrder).push_back(f[1]);
        if (f[0] == "json" && f[1] == "file") {
            // Compared with the default run, attributes, created and size are gone. The size was
            // turned off in both its units.
            EXPECT_EQ(f[3],
                      std::string("accessed,device,gid,group,inode,mode,name,nlink,owner,path,") +
                          (unhex(f[2]).back() == '\xe9' ? "path_bytes," : "") +
                          (unhex(f[2]) == tree / "link" ? "target," : "") + "type,uid,written");
            EXPECT_NE(unhex(f[2]), tree / ".hidden");
        }
    }
    EXPECT_EQ(jsonOrder, csvOrder);
    // The four files are "a, b.txt", " lead and trail ", the caf\xe9 one and the link. sub is
    // named but not walked, so its files and the pipe are absent and it appears as a subdir row.
    EXPECT_EQ(jsonOrder,
              (std::vector<std::string>{"directory", "file", "file", "file", "file", "subdir"}));
}

TEST_F(JsonRun, IsoTimesInTheTextFormats) {
    test::Launch zone;
    zone.env = {"TZ=XYZ-5:30"};
    for (const char* format : {"csv", "txt"}) {
        test::ToolRun r = test::runTool({"-q", "--time-style=iso", "--format", format,
                                         "--no-creation-time", "--no-sub-dirs", tree.path()},
                                        zone);
        EXPECT_EQ(r.status, 0) << r.err;
        // Comparing with a std::string compares the characters; two const char pointers would
        // compare addresses.
        const bool csv = format == std::string("csv");
        const std::string sep = csv ? ", " : "\t";
        // The csv quotes the name for its comma, so a quote stands before the separator; the tab
        // format needs none. 966443172 is 16:26:12 UTC, hence 21:56:12 at +05:30.
        EXPECT_NE(r.out.find(std::string(csv ? "a, b.txt\"" : "a, b.txt") + sep +
                             "2000-08-16T21:56:12.123456789+05:30" + sep +
                             "1968-11-27T05:30:00.987654321+05:30" + sep + "Archived/File"),
                  std::string::npos)
            << r.out;
    }
}

// Local mean time in Sao Paulo was -03:06:28: the offset is written -03:06 and
// the clock 28 s on, the same instant.
TEST(IsoTimes, OffsetsWithSecondsAreWrittenInWholeMinutes) {
    test::TempDir tree;
    test::writeFile(tree / "old", "");
    // The local clock stood at 23:59:40 on 13 December. Adding the 28 s that the written offset
    // drops gives 00:00:08 on the 14th, so the date has to roll over as well.
    struct timespec times[2] = {{-2147460832, 250}, {-2147460832, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "old").c_str(), times, 0), 0);
    test::Launch zone;
    // Unlike the POSIX string used above, this name has to be found in the system's zone files.
    zone.env = {"TZ=America/Sao_Paulo"};
    const std::string text = "1901-12-14T00:00:08.000000250-03:06";
    for (const char* format : {"json", "csv"}) {
        test::ToolRun r = test::runTool(
            {"-q", "--time-style=iso", "--format", format, "--no-creation-time", tree.path()},
            zone);
        EXPECT_EQ(r.status, 0) << r.err;
        // Both times are equal, so the expected text is the pair, joined as each format joins
        // neighbouring fields.
        const std::string both = format == std::string("json")
                                     ? "\"accessed\":\"" + text + "\",\"written\":\"" + text + '"'
                                     : text + ", " + text;
        EXPECT_NE(r.out.find(both), std::string::npos) << r.out;
    }
}

} // namespace
