// SPDX-License-Identifier: MIT
// The owner, group, mode and link target: in JSON Lines always, as columns when
// asked for; and the listing as Markdown and as an HTML page. Each is read back
// by a program that knows the format, and checked against the files themselves.
#include "TestSupport.h"
#include "cli/ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace pellex;

namespace {

using test::hex;
using test::linesOf;

// Checks each file row of a JSON listing against stat(1) and readlink, and,
// given a csv listing with the added columns, its four fields against the JSON.
// Prints one line per problem, then "checked N files".
constexpr const char* kOwnerCheck = R"PY(
import base64, csv, io, json, os, subprocess, sys

problems, rows, files = [], {}, 0
lines = open(sys.argv[1], 'rb').read().split(b'\n')
assert lines[-1] == b''
for line in lines[1:-1]:
    o = json.loads(line)
    if o['type'] != 'file':
        continue
    path = base64.b64decode(o['path_bytes']) if 'path_bytes' in o else o['path'].encode()
    out = subprocess.run(['stat', '-c', '%U\t%G\t%A\t%u\t%g\t%h\t%i\t%d', '--', path],
                         capture_output=True, check=True).stdout.decode().rstrip('\n')
    user, group, mode, uid, gid, links, inode, device = out.split('\t')
    # Where stat has no name for an id it says UNKNOWN; a listing writes the number, as ls.
    want = {'owner': uid if user == 'UNKNOWN' else user,
            'group': gid if group == 'UNKNOWN' else group,
            'mode': mode, 'uid': int(uid), 'gid': int(gid), 'nlink': int(links),
            'inode': int(inode), 'device': int(device)}
    for key, value in want.items():
        if o.get(key) != value:
            problems.append('%s: %s is %r, stat says %r' % (path, key, o.get(key), value))
    if mode.startswith('l'):
        target = base64.b64decode(o['target_bytes']) if 'target_bytes' in o else o['target'].encode()
        if target != os.readlink(path):
            problems.append('%s: target %r, readlink says %r' % (path, target, os.readlink(path)))
        if ('target_bytes' in o) == (target.decode('utf-8', 'replace').encode() == target):
            problems.append('%s: target_bytes only where the target is not UTF-8' % path)
    elif 'target' in o:
        problems.append('%s: a target on a %s' % (path, mode))
    rows[path] = o
    files += 1

if len(sys.argv) > 2:
    text = open(sys.argv[2], 'rb').read().decode('utf-8', 'surrogateescape')
    table = list(csv.reader(io.StringIO(text, newline=''), skipinitialspace=True))
    if table[0][-4:] != ['Owner', 'Group', 'Mode', 'Link Target']:
        problems.append('csv titles %r' % table[0])
    for row in table[1:]:
        path = row[0].encode('utf-8', 'surrogateescape')
        if path not in rows:
            continue
        o = rows.pop(path)
        target = o['target'] if 'target' in o else ''
        if 'target_bytes' in o:
            target = base64.b64decode(o['target_bytes']).decode('utf-8', 'surrogateescape')
        if row[-4:] != [o['owner'], o['group'], o['mode'], target]:
            problems.append('%s: csv %r, json %r' % (path, row[-4:], [o['owner'], o['group'], o['mode'], target]))
    if rows:
        problems.append('no csv row for %r' % list(rows))
print('\n'.join(problems + ['checked %d files' % files]))
)PY";

// An HTML page parsed as a browser's tokenizer sees it: every element closed
// in order, no "<" that opens nothing, no other file named, every body row as
// many cells as its table's title row. Prints a line per problem, then the text
// of each cell in hex.
constexpr const char* kHtmlCheck = R"PY(
import html, re, sys
from html.parser import HTMLParser

VOID = {'meta', 'br', 'hr', 'img', 'input', 'link', 'wbr', 'col', 'source'}
class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack, self.problems, self.cells, self.doctype, self.charset = [], [], [], False, False
        self.raw, self.titles, self.row = None, None, None
    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == 'doctype html'
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta' and a.get('charset', '').lower() == 'utf-8':
            self.charset = True
        for name in ('src', 'href'):
            if name in a:
                self.problems.append('another file: %s=%s' % (name, a[name]))
        if tag == 'table':
            self.titles = 0
        if tag == 'tr':
            self.row = 0
        if tag in ('td', 'th'):
            self.row += int(a.get('colspan', '1'))
            self.raw = []
        if tag not in VOID:
            self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problems.append('</%s> closes %s' % (tag, self.stack[-1:]))
            return
        self.stack.pop()
        if tag == 'td':
            self.cells.append(html.unescape(''.join(self.raw)))
        if tag in ('td', 'th'):
            self.raw = None
        if tag == 'tr':
            if self.titles == 0:
                self.titles = self.row
            elif self.row != self.titles:
                self.problems.append('a row of %d cells under %d titles' % (self.row, self.titles))
    def handle_data(self, data):
        if self.stack[-1:] != ['script'] and self.stack[-1:] != ['style'] and '<' in data:
            self.problems.append('a stray "<" in %r' % data)
        if self.raw is not None:
            self.raw.append(data)
    def handle_entityref(self, name):
        if self.raw is not None:
            self.raw.append('&%s;' % name)
    def handle_charref(self, name):
        if self.raw is not None:
            self.raw.append('&#%s;' % name)

page = Page()
page.feed(open(sys.argv[1], encoding='utf-8').read())
page.close()
if not page.doctype:
    page.problems.append('no <!DOCTYPE html>')
if not page.charset:
    page.problems.append('no UTF-8 meta')
if page.stack:
    page.problems.append('left open: %s' % page.stack)
print('\n'.join(page.problems + ['cell ' + c.encode().hex() for c in page.cells]))
)PY";

// A Markdown file's tables as a GitHub-flavoured reader splits them: a row's
// cells end at each "|" no backslash escapes. Prints a line per problem, then
// the text of each body cell, its escapes undone, in hex.
constexpr const char* kMarkdownCheck = R"PY(
import sys

def cells(line):
    out, cell, i = [], '', 0
    while i < len(line):
        c = line[i]
        if c == '\\' and i + 1 < len(line):
            cell += line[i + 1]
            i += 2
            continue
        if c == '|':
            out.append(cell.strip().replace('&#32;', ' '))
            cell = ''
        else:
            cell += c
        i += 1
    return out[1:]  # before the first "|" there is nothing

problems, texts, titles = [], [], None
for number, line in enumerate(open(sys.argv[1], encoding='utf-8').read().split('\n'), 1):
    if not line.startswith('|'):
        if line and not line.startswith('#') and not line.startswith('**Folder Total = '):
            problems.append('line %d is neither heading, table nor total: %r' % (number, line))
        if line and titles is not None:
            problems.append('line %d ends a table without a blank line: %r' % (number, line))
        titles = None
        continue
    row = cells(line)
    if not line.rstrip().endswith('|') or line.rstrip().endswith('\\|'):
        problems.append('line %d does not end its row: %r' % (number, line))
    if titles is None:
        titles = len(row)
        continue
    if len(row) != titles:
        problems.append('line %d has %d cells under %d titles: %r' % (number, len(row), titles, line))
    if set(''.join(row)) - set('-: '):
        texts += row
print('\n'.join(problems + ['cell ' + t.encode().hex() for t in texts]))
)PY";

// An id the system has no name for.
uint32_t unnamedId() {
    for (uint32_t id = 3999999999u;; --id)
        if (!::getpwuid(uid_t(id)) && !::getgrgid(gid_t(id)))
            return id;
}

class AddedColumns : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import json, csv, html.parser' 2>/dev/null") != 0 ||
            std::system("stat --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no python3 or no stat";
        // Every kind of mode bit and file type a user can make.
        const struct {
            const char* name;
            mode_t mode;
        } files[] = {
            {"setuid", 04755}, {"setuid-no-x", 04644}, {"setgid", 02750}, {"setgid-no-x", 02644},
            {"sticky", 01644}, {"every-bit", 07777},   {"plain", 0640},
        };
        for (const auto& f : files) {
            test::writeFile(tree / f.name, f.name);
            ASSERT_EQ(::chmod((tree / f.name).c_str(), f.mode), 0) << f.name;
        }
        test::makeDir(tree / "sticky-dir");
        ASSERT_EQ(::chmod((tree / "sticky-dir").c_str(), 01777), 0);
        test::writeFile(tree / "sticky-dir/inside", "i");
        ASSERT_EQ(::link((tree / "plain").c_str(), (tree / "sticky-dir/hard").c_str()), 0);
        ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0620), 0);
        // A socket is a file while it is bound; it stays one after.
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(s, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = tree / "socket";
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
        for (const auto& [name, target] : {std::pair<std::string, std::string>{"link", "setuid"},
                                           {"odd-link", "../t\xff\xfe|<x>,\ty"},
                                           {"dangling", "nowhere/at/all"}}) {
            ASSERT_EQ(::symlink(target.c_str(), (tree / name).c_str()), 0);
            // Each listing reads the target: an access time ahead of the others
            // keeps relatime from moving it between two listings.
            const struct timespec times[2] = {{::time(nullptr) + 3600, 0},
                                              {::time(nullptr) - 7200, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (tree / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
    }

    // Runs a python checker on files; its lines.
    std::vector<std::string> check(const char* script, const std::vector<std::string>& files) {
        test::writeFile(io / "check.py", script);
        std::string cmd = "python3 '" + (io / "check.py") + "'";
        for (const std::string& f : files)
            cmd += " '" + f + "'";
        cmd += " >'" + (io / "checked") + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << test::readFile(io / "checked");
        return linesOf(test::readFile(io / "checked"));
    }

    // pellex-list's output for the tree with these arguments, in io/name.
    std::string list(std::vector<std::string> args, const std::string& name) {
        args.insert(args.begin(), "-q");
        args.push_back(tree.path());
        const test::ToolRun r = test::runTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        test::writeFile(io / name, r.out);
        return io / name;
    }

    test::TempDir tree, io;
};

TEST_F(AddedColumns, JsonCarriesWhatStatSaysOfEveryFile) {
    const std::string json = list({"--format=json"}, "out.json");
    const std::string csv = list({"--columns=+owner,+group,+mode,+target"}, "out.csv");
    const auto lines = check(kOwnerCheck, {json, csv});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"checked 14 files"});
}

// A device and a file of an owner the system has no name for take root to make.
TEST_F(AddedColumns, DevicesAndOwnersWithoutNamesAsLsShowsThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mknod and chown need root";
    ASSERT_EQ(::mknod((tree / "null").c_str(), S_IFCHR | 0640, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((tree / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    test::writeFile(tree / "stranger", "s");
    const uint32_t nobody = unnamedId();
    ASSERT_EQ(::chown((tree / "stranger").c_str(), nobody, nobody), 0);
    const std::string json = list({"--format=json"}, "out.json");
    const std::string csv = list({"--columns=+owner,+group,+mode,+target"}, "out.csv");
    EXPECT_EQ(check(kOwnerCheck, {json, csv}), std::vector<std::string>{"checked 17 files"});
    const std::string text = test::readFile(json);
    EXPECT_NE(text.find("\"owner\":\"" + std::to_string(nobody) + "\",\"group\":\"" +
                        std::to_string(nobody) + "\",\"mode\":\"-rw-r--r--\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"mode\":\"crw-r-----\""), std::string::npos);
    EXPECT_NE(text.find("\"mode\":\"brw-------\""), std::string::npos);
}

TEST_F(AddedColumns, ColumnsAreAddedAndLeftOutByName) {
    struct Case {
        std::string columns;
        std::string titles;
    };
    const Case cases[] = {
        {"+mode", "Path/Names, File Creation Time, Last File Access, File Last Written, File "
                  "Attributes, File Size KB, File Size Bytes, Mode"},
        {"+target,-created,-accessed,+owner",
         "Path/Names, File Last Written, File Attributes, File Size KB, File Size Bytes, Owner, "
         "Link Target"},
        // Without a sign a name is added; the last word on a column wins.
        {"group,-size-kb,-size-bytes,-group,+group,-attributes,-written,-created,-accessed",
         "Path/Names, Group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const test::ToolRun r = test::runTool({"-q", "--columns", c.columns, tree.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), c.titles);
    }
    // A --no- option after the list has the last word too.
    const test::ToolRun after =
        test::runTool({"-q", "--columns=+owner,-created", "--creation-time", tree.path()});
    EXPECT_EQ(after.out.substr(0, after.out.find(',', 12)), "Path/Names, File Creation Time");

    const char* bad[] = {"colour", "+owner,,+mode", "+Owner", "owner;group", "", "+", "-path"};
    for (const char* list : bad) {
        SCOPED_TRACE(list);
        const test::ToolRun r = test::runTool({"-q", "--columns", list, tree.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("for '--columns'; valid columns: created, accessed, written, "
                             "attributes, size-kb, size-bytes, owner, group, mode, target\n"),
                  std::string::npos)
            << r.err;
    }
}

class Documents : public AddedColumns {
protected:
    void SetUp() override {
        AddedColumns::SetUp();
        if (IsSkipped())
            return;
        test::makeDir(tree / "sub");
        test::writeFile(tree / ("sub/" + long_), "l");
        test::writeFile(tree / "sub/pipe|in|name", "p");
        test::writeFile(tree / "sub/line\nbreak", "b");
        test::writeFile(tree / "sub/*not* _bold_ `code` [x](y) #1 \\ $m$ ~s~", "m");
        test::writeFile(tree / "sub/ spaces at both ends ", "s");
    }
    // The name as a page shows it: a byte that is not UTF-8 as U+FFFD.
    const std::string long_ = [] {
        std::string name = "<&>\"'\xff\xfe ";
        while (name.size() < 250)
            name += "long name ";
        name.resize(250);
        return name;
    }();
    const std::string longShown = "<&>\"'\xef\xbf\xbd\xef\xbf\xbd" + long_.substr(7);
};

TEST_F(Documents, AnHtmlPageIsWellFormedAndShowsEveryName) {
    const std::string page = list({"--format=html", "--columns=+mode,+target"}, "page.html");
    const auto lines = check(kHtmlCheck, {page});
    std::vector<std::string> problems;
    for (const std::string& line : lines)
        if (line.rfind("cell ", 0) != 0)
            problems.push_back(line);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const auto shows = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), "cell " + hex(text)) != lines.end();
    };
    EXPECT_TRUE(shows(tree / ("sub/" + longShown)));
    EXPECT_TRUE(shows(tree / "sub/pipe|in|name"));
    // A line break shows as its picture, so the row stays one line.
    EXPECT_TRUE(shows(tree / "sub/line\xe2\x90\x8a"
                             "break"));
    EXPECT_TRUE(shows("../t\xef\xbf\xbd\xef\xbf\xbd|<x>,\xe2\x90\x89y"));
    EXPECT_TRUE(shows("-rwsrwsrwt"));
    const std::string text = test::readFile(page);
    EXPECT_NE(text.find("&lt;&amp;&gt;&quot;&#39;"), std::string::npos);
    // The sizes sort by their value and stand to the right.
    EXPECT_NE(text.find("<td class=\"n\" data-v=\"1\">1</td>"), std::string::npos) << text;
    EXPECT_NE(text.find("<tfoot>\n<tr><td colspan=\"9\">Sub Total = "), std::string::npos);
}

TEST_F(Documents, MarkdownTablesKeepEveryCellAndName) {
    const std::string doc = list({"--format=markdown", "--columns=+mode"}, "list.md");
    const auto lines = check(kMarkdownCheck, {doc});
    std::vector<std::string> problems;
    for (const std::string& line : lines)
        if (line.rfind("cell ", 0) != 0)
            problems.push_back(line);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const auto shows = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), "cell " + hex(text)) != lines.end();
    };
    for (const std::string& name : {longShown, std::string("pipe|in|name"),
                                    std::string("line\xe2\x90\x8a"
                                                "break"),
                                    std::string("*not* _bold_ `code` [x](y) #1 \\ $m$ ~s~"),
                                    std::string(" spaces at both ends ")})
        EXPECT_TRUE(shows(tree / ("sub/" + name))) << name;
    EXPECT_TRUE(shows("**Sub Total = 5 Bytes**"));
    const std::string text = test::readFile(doc);
    EXPECT_NE(text.find("pipe\\|in\\|name"), std::string::npos);
    EXPECT_EQ(text.rfind("# Contents of " + tree.path() + "/\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n## " + tree.path() + "/sub/\n"), std::string::npos);
}

// A folder total follows a whole subtree: after the tables of its folders, not in one.
TEST_F(Documents, FolderTotalsStandAfterTheTablesOfTheirSubtree) {
    const std::string doc =
        list({"--format=markdown", "--folder-totals", "--no-creation-time"}, "list.md");
    std::vector<std::string> problems;
    for (const std::string& line : check(kMarkdownCheck, {doc}))
        if (line.rfind("cell ", 0) != 0)
            problems.push_back(line);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const std::string text = test::readFile(doc);
    // The root, sub and sticky-dir, innermost first, each with its newest write time.
    size_t totals = 0;
    for (size_t at = 0; (at = text.find("\n\n**Folder Total = ", at)) != std::string::npos; ++at)
        ++totals;
    EXPECT_EQ(totals, 3u) << text;
    EXPECT_NE(text.find(" folders** (File Last Written: "), std::string::npos) << text;
    // The last is the root's: 54 bytes of files, 33 of link targets, 11 below; every
    // file, link, FIFO and socket, and both folders.
    EXPECT_EQ(text.substr(text.rfind("\n\n**") + 2, 50),
              "**Folder Total = 98 Bytes in 19 files, 2 folders**");

    const std::string page = list({"--format=html", "--folder-totals"}, "page.html");
    problems.clear();
    for (const std::string& line : check(kHtmlCheck, {page}))
        if (line.rfind("cell ", 0) != 0)
            problems.push_back(line);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const std::string html = test::readFile(page);
    EXPECT_NE(html.find("</table>\n<p class=\"total\"><b>Folder Total = "), std::string::npos)
        << html;
}

} // namespace
