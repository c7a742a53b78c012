// SPDX-License-Identifier: MIT
#include "cli/ListOptions.h"

#include "search/ColumnTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pellex {

namespace {

// Turns pellex-list's arguments into a ListOptions and writes its help text, both from one option
// table. parseListArgs works in two passes. The first matches each argument to a table entry and
// collects the options in the order given, and the second reads that collection by name, checks
// values and combinations, and fills the result. The helpers above it report failure through an
// error string or an ok flag, and the first failure ends the parse as a Usage outcome. The table
// is built once and never changes, so pointers to its entries serve as the identity of an option.
const std::vector<std::string> kPrintChoices = {"none", "contents", "page", "page-of"};

// Builds the entries in the order --help shows them. An empty valueName makes an option a switch,
// so the parser refuses "=value" for it. A non-empty one makes a value required. The choices
// listed here are what parseListArgs checks values against.
std::vector<OptionSpec> makeTable() {
    std::vector<OptionSpec> t;
    t.push_back({"saved", 0, "", "start from the options the window stored", {}});
    // Each format flag gives two switches, NAME and no-NAME. Their help stays empty, which makes
    // listUsage skip them in the option list, since it prints the names as a block of their own.
    for (const FormatFlagInfo& f : kFormatFlags) {
        t.push_back({f.optionName, 0, "", "", {}});
        t.push_back({std::string("no-") + f.optionName, 0, "", "", {}});
    }
    t.push_back({"format",
                 0,
                 "FORMAT",
                 "csv (default), txt (tabs), json (lines), sha256sum, markdown or html",
                 {"csv", "txt", "json", "sha256sum", "markdown", "html"}});
    t.push_back({"columns", 0, "LIST", "+owner,+group,+mode,+target add columns; -NAME drops", {}});
    t.push_back({"checksum",
                 0,
                 "ALGORITHM",
                 "file checksums: sha256, sha512, sha1, md5 or xxh128",
                 {kDigestNames.begin(), kDigestNames.end()}});
    t.push_back({"folder-totals", 0, "", "a total row after each directory's subtree", {}});
    t.push_back({"compare",
                 0,
                 "SNAPSHOT",
                 "list changes since SNAPSHOT (--format json) in each DIRECTORY, a second "
                 "snapshot or its own directories",
                 {}});
    t.push_back({"verify",
                 0,
                 "FILE",
                 "read every file again; list those no longer matching FILE (a snapshot "
                 "with checksums, or sha256sum lines)",
                 {}});
    t.push_back({"filter", 0, "EXPR", "list the files EXPR selects: *.pdf size>1M written<7d", {}});
    t.push_back({"max-depth", 0, "N", "enter directories down to N levels (DIRECTORY is 0)", {}});
    t.push_back(
        {"one-file-system", 'x', "", "list but do not enter mount points (other devices)", {}});
    t.push_back(
        {"exclude", 0, "GLOB", "leave out names matching GLOB, or paths if it has a /", {}});
    t.push_back(
        {"exclude-from", 0, "FILE", "--exclude each GLOB in FILE, one a line, # comments", {}});
    t.push_back({"sort", 0, "KEY",
                 "sort each directory's files by name, size, written, created or accessed; "
                 "KEY,reverse the other way",
                 fileOrderNames()});
    t.push_back({"time-style",
                 0,
                 "STYLE",
                 "csv and txt times: default, or iso (ISO 8601)",
                 {"default", "iso"}});
    t.push_back({"output", 'o', "FILE", "write to FILE instead of standard output", {}});
    t.push_back({"pdf", 0, "FILE", "print the listing to the PDF file FILE", {}});
    t.push_back({"portrait", 0, "", "print in portrait (default landscape)", {}});
    t.push_back({"header", 0, "CHOICE", "line above each page: none, contents, page, page-of",
                 kPrintChoices});
    t.push_back({"footer", 0, "CHOICE", "line below each page: none, contents, page, page-of",
                 kPrintChoices});
    t.push_back({"spacing", 0, "V", "column spacing: default, or -1.5 to 1.5 by 0.1", {"default"}});
    t.push_back({"quiet", 'q', "", "no progress and no totals on standard error", {}});
    t.push_back({"help", 'h', "", "show this help and exit", {}});
    t.push_back({"version", 'V', "", "show the version and exit", {}});
    return t;
}

// The pointer leads into the static table, so it stays valid for the whole run. Null means there
// is no such name.
const OptionSpec* findLong(std::string_view name) {
    for (const OptionSpec& o : listOptionTable())
        if (o.longName == name)
            return &o;
    return nullptr;
}

// A long option by its name or, as the GNU tools take them, by a prefix only
// one option has; error says why there is none.
const OptionSpec* findLongOrPrefix(std::string_view name, std::string& error) {
    // An exact name has to win before prefixes are tried: "exclude" also begins "exclude-from",
    // and would otherwise be called ambiguous.
    if (const OptionSpec* exact = findLong(name))
        return exact;
    std::vector<const OptionSpec*> matches;
    for (const OptionSpec& o : listOptionTable())
        if (o.longName.starts_with(name))
            matches.push_back(&o);
    // The empty name, from an argument like "--=x", is a prefix of every option, so it is reported
    // as unrecognized rather than as ambiguous with the whole table. "--ver" fits both "verify"
    // and "version" and gets the list of possibilities.
    if (matches.size() == 1 && !name.empty())
        return matches.front();
    if (matches.empty() || name.empty()) {
        error = "unrecognized option '--" + std::string(name) + "'";
    } else {
        error = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
        for (const OptionSpec* o : matches)
            error += " '--" + o->longName + "'";
    }
    return nullptr;
}

// c must not be 0, the mark of an entry without a short name, or the first such entry would match.
const OptionSpec* findShort(char c) {
    for (const OptionSpec& o : listOptionTable())
        if (o.shortName == c)
            return &o;
    return nullptr;
}

// Steps of 0.1 within the range the print window's arrows reach, written as
// plain decimals: an optional sign, digits, and optionally "." and digits of
// which only the first may be other than 0 ("1.50" is 1.5; ".5", "1e-1" are not).
std::optional<double> parseSpacing(const std::string& text, bool& ok) {
    // ok carries the verdict, not the optional: "default" gives an empty result with ok true, a
    // malformed number an empty one with ok false. "1.6" even returns a number with ok false, so
    // callers have to test ok before using the value.
    ok = text == "default";
    if (ok)
        return std::nullopt;
    size_t i = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    const bool negative = text.starts_with('-');
    auto isDigit = [&](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    if (!isDigit(i))
        return std::nullopt;
    int whole = 0;
    // Stopping as soon as the whole part passes 1 also keeps a long run of digits from overflowing
    // the int. Leading zeros are accepted.
    for (; isDigit(i); ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > 1)
            return std::nullopt;
    }
    // Counting in whole tenths keeps the range test exact. For "-1.50", whole is 1 and tenths 10,
    // the 5 makes it 15, the last 0 is allowed, and the result is -1.5. A point with no digit
    // after it is refused.
    int tenths = whole * 10;
    if (i < text.size()) {
        if (text[i++] != '.' || !isDigit(i))
            return std::nullopt;
        tenths += text[i++] - '0';
        for (; i < text.size(); ++i)
            if (text[i] != '0')
                return std::nullopt;
    }
    ok = tenths <= 15;
    return (negative ? -tenths : tenths) / 10.0;
}

// The comparison is case-sensitive: "LIST.TXT" does not end with ".txt".
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A depth: decimal digits only, within what a walk can count.
bool parseDepth(const std::string& text, uint32_t& depth) {
    // At most nine digits means at most 999999999, which fits a uint32_t and cannot make stoul
    // throw. depth is left alone when the text is refused.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    depth = uint32_t(std::stoul(text));
    return true;
}

// The globs of an --exclude-from file: one a line, blank lines and those
// starting with '#' left out. error says why the file could not be read.
bool readGlobs(const std::string& file, std::vector<std::string>& globs, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends work too. The '\r' goes first, so that a blank CRLF line
        // counts as blank. Other white space is kept, so a '#' after a space starts a glob, not a
        // comment.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() != '#')
            globs.push_back(line);
    }
    // The loop ends both at the end of the file and on a read error, and only bad() tells the
    // second. globs then holds the lines read so far, which the caller must not use.
    if (in.bad()) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

// Applies a --columns list to flags: "+NAME" (or "NAME") shows the column,
// "-NAME" leaves it out. error says what is wrong with it.
bool applyColumns(const std::string& list, FormatOptions& flags, std::string& error) {
    // With "+owner,-group" the first comma is at 6, so the item is "+owner" and from becomes 7. No
    // further comma is found, the item runs to the end at 13, and from becomes 14, which ends the
    // loop. Items before a faulty one have already changed flags when this returns false.
    size_t from = 0;
    do {
        const size_t comma = std::min(list.find(',', from), list.size());
        std::string_view item = std::string_view(list).substr(from, comma - from);
        from = comma + 1;
        const bool off = item.starts_with('-');
        if (off || item.starts_with('+'))
            item.remove_prefix(1);
        const std::optional<Column> column = columnNamed(item);
        if (!column) {
            std::string names;
            for (const ColumnName& n : kColumnNames)
                names.append(names.empty() ? "" : ", ").append(n.name);
            error = "invalid column '" + std::string(item) +
                    "' for '--columns'; valid columns: " + names;
            return false;
        }
        // The descriptor's option is a pointer to a FormatOptions member, so a column is switched
        // through the same flags as the format options. A later item overrides an earlier one for
        // the same column.
        flags.*columnDescriptor(*column).option = !off;
    } while (from <= list.size());
    return true;
}

// Writes "a, b or c": the last choice is joined by "or", the ones between by commas, and a single
// choice stands alone.
std::string joinChoices(const std::vector<std::string>& choices) {
    std::string out;
    for (size_t i = 0; i < choices.size(); ++i)
        out += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return out;
}

} // namespace

// Built on the first call and kept until exit. findLong, findShort and the parser hold pointers
// into it, so it must not be rebuilt or changed.
const std::vector<OptionSpec>& listOptionTable() {
    static const std::vector<OptionSpec> table = makeTable();
    return table;
}

std::string listUsage() {
    std::string text =
        "Usage: pellex-list [OPTION]... [DIRECTORY]...\n"
        "  or:  pellex-list --compare SNAPSHOT [DIRECTORY... | SNAPSHOT2]\n"
        "  or:  pellex-list --verify FILE\n"
        "List each DIRECTORY (the current one when none is given), with its\n"
        "whole tree unless --no-sub-dirs, as text, JSON Lines, Markdown, HTML or a PDF;\n"
        "or list what changed since a snapshot written with --format json.\n"
        "\n"
        "Format options, all on unless --saved; --NAME turns one on, --no-NAME off:\n";
    // Each name adds its own space to this one, which gives the two-space indent at the start of a
    // line and single spaces between names.
    std::string line = " ";
    for (const FormatFlagInfo& f : kFormatFlags) {
        const std::string_view name = f.optionName;
        if (line.size() + 1 + name.size() > 78) {
            text += line + "\n";
            line = " ";
        }
        line += " ";
        line += name;
    }
    text += line + "\n\n";
    for (const OptionSpec& o : listOptionTable()) {
        if (o.help.empty())
            continue;
        // Options without a short name get six spaces, the width of "  -x, ", so that the long
        // names line up.
        std::string left = o.shortName ? std::string("  -") + o.shortName + ", " : "      ";
        left += "--" + o.longName;
        if (!o.valueName.empty())
            left += "=" + o.valueName;
        // Help text starts at column 26, or two spaces after a longer option.
        // "--checksum=ALGORITHM" with its indent takes 26 columns, so its text starts at 28.
        left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
        // Words wrap within 79 columns, under the first one.
        std::string line = left;
        size_t from = 0;
        while (from < o.help.size()) {
            size_t to = o.help.find(' ', from);
            if (to == std::string::npos)
                to = o.help.size();
            const std::string_view word = std::string_view(o.help).substr(from, to - from);
            // A line that holds only the indent is not broken again, so a word too long for the
            // width still gets printed instead of leaving an empty line. The branch below adds a
            // space only between words, not before the first one.
            if (line.size() > 26 && line.size() + 1 + word.size() > 79) {
                text += line + "\n";
                line = std::string(26, ' ');
            } else if (line.size() > left.size()) {
                line += ' ';
            }
            line += word;
            from = to + 1;
        }
        text += line + "\n";
    }
    text += "\n"
            "Exit status: 0 when all was listed and written, 1 when a directory could not\n"
            "be listed or a file not written, 2 for bad usage, 130 after Ctrl+C.\n"
            "With --compare and --verify, as diff: 0 when nothing changed, 1 when\n"
            "something did, 2 for trouble (a damaged snapshot, a directory not listed).\n"
            "See pellex-list(1) for the output formats, the terms of --filter and examples.\n";
    return text;
}

// Unknown options and missing values are found while collecting, so they are reported even beside
// --help. Bad values and combinations are checked after it, so --help and --version win over
// those. options is complete only when outcome is Run.
ParsedArgs parseListArgs(const std::vector<std::string>& args,
                         const std::function<FormatOptions()>& storedFlags) {
    ParsedArgs r;
    auto usage = [&](std::string error) {
        r.outcome = ParsedArgs::Usage;
        r.error = std::move(error);
        return r;
    };
    // Keeps the order of the command line, which the format flags and the exclude globs depend on.
    // spec points into the option table and is never null.
    struct Given {
        const OptionSpec* spec;
        std::string value;
    };
    std::vector<Given> given;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // As in the GNU tools: options may follow the directories, unless
    // POSIXLY_CORRECT asks for the first one to end them.
    const bool posixOrder = std::getenv("POSIXLY_CORRECT") != nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and counts as a directory name. So does an empty
        // argument, which is refused further down.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            optionsEnded = optionsEnded || posixOrder;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a[1] == '-') {
            const size_t eq = a.find('=');
            // Only the first '=' splits, so a value may contain more of them. In "--format=txt" it
            // is at 8, and the six characters from 2 on are the name.
            const std::string typed = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            std::string error;
            const OptionSpec* spec = findLongOrPrefix(typed, error);
            if (!spec)
                return usage(error);
            // The full name from the table, so messages name the option meant even when a prefix
            // was typed.
            const std::string& name = spec->longName;
            if (spec->valueName.empty() && eq != std::string::npos)
                return usage("option '--" + name + "' doesn't allow an argument");
            // A value in the next argument is taken whatever it looks like, so "--spacing -1.5"
            // works. "--output=" gives an empty value, which is not the same as a missing one.
            if (spec->valueName.empty())
                given.push_back({spec, {}});
            else if (eq != std::string::npos)
                given.push_back({spec, a.substr(eq + 1)});
            else if (i + 1 < args.size())
                given.push_back({spec, args[++i]});
            else
                return usage("option '--" + name + "' requires an argument");
        } else {
            // Short switches can share one dash, and the first option that takes a value ends the
            // group. "-qxofile" is -q, -x and -o with "file", while "-qo file" takes the next
            // argument. An '=' is not removed here: "-o=f" names the file "=f".
            for (size_t k = 1; k < a.size(); ++k) {
                const OptionSpec* spec = findShort(a[k]);
                if (!spec)
                    return usage(std::string("invalid option -- '") + a[k] + "'");
                if (spec->valueName.empty()) {
                    given.push_back({spec, {}});
                    continue;
                }
                if (k + 1 < a.size())
                    given.push_back({spec, a.substr(k + 1)});
                else if (i + 1 < args.size())
                    given.push_back({spec, args[++i]});
                else
                    return usage(std::string("option requires an argument -- '") + a[k] + "'");
                // The rest of this argument, or the next one, was the value, so no more letters
                // are to be read as options.
                break;
            }
        }
    }

    // Tells an option given with an empty value from one not given, which value() cannot do as it
    // returns an empty string for both.
    auto isSet = [&](std::string_view name) {
        for (const Given& g : given)
            if (g.spec->longName == name)
                return true;
        return false;
    };
    // The last one given wins.
    auto value = [&](std::string_view name) {
        std::string v;
        for (const Given& g : given)
            if (g.spec->longName == name)
                v = g.value;
        return v;
    };
    // Puts the value in v and returns the error text, or nothing when the value is among the
    // option's choices. findLong is not tested for null here, so name must be spelled as in the
    // table.
    auto choice = [&](const char* name, std::string& v) -> std::optional<std::string> {
        v = value(name);
        const auto& choices = findLong(name)->choices;
        if (std::find(choices.begin(), choices.end(), v) != choices.end())
            return std::nullopt;
        return "invalid argument '" + v + "' for '--" + name + "': " + joinChoices(choices);
    };

    if (isSet("help")) {
        r.outcome = ParsedArgs::Help;
        return r;
    }
    if (isSet("version")) {
        r.outcome = ParsedArgs::Version;
        return r;
    }
    ListOptions& o = r.options;
    // The stored flags are loaded before any others, wherever --saved stands, so the switches on
    // the command line always change them and are not overwritten.
    if (isSet("saved") && storedFlags)
        o.flags = storedFlags();
    // Records that the user chose the format in some way, which --compare and --verify refuse.
    // --saved counts even when there is no storedFlags to ask.
    bool flagsGiven = isSet("saved");
    // Flags apply in the order given, so a later --no-x overrides an earlier --x.
    for (const Given& g : given) {
        const std::string& name = g.spec->longName;
        // Handled in this loop, not on its own, so that --columns and the switches for the same
        // flags override each other by position.
        if (name == "columns") {
            std::string error;
            if (!applyColumns(g.value, o.flags, error))
                return usage(error);
            flagsGiven = true;
            continue;
        }
        // "no-sub-dirs" becomes "sub-dirs" with off set. Names that are no format flag match
        // nothing below and leave the flags as they are.
        const bool off = name.rfind("no-", 0) == 0;
        const std::string flag = off ? name.substr(3) : name;
        for (int i = 0; i < 15; ++i)
            if (flag == kFormatFlags[i].optionName) {
                o.flags.*kFormatFlags[i].flag = !off;
                flagsGiven = true;
            }
    }

    // An empty name (an unset variable in a script) would list "/" or write to
    // standard output instead of the file meant.
    for (const std::string& d : positional)
        if (d.empty())
            return usage("empty DIRECTORY name");
    o.directories = positional.empty() ? std::vector<std::string>{"."} : positional;
    // isSet is needed beside the empty test, because an empty value is also what an option that
    // was not given yields.
    for (const char* name : {"output", "pdf", "compare", "verify"})
        if (isSet(name) && value(name).empty())
            return usage(std::string("empty FILE name for '--") + name + "'");
    o.output = value("output");
    o.pdf = value("pdf");

    std::string v;
    // --format decides when given. Otherwise the ending of the --output name does, and with
    // neither match the format stays csv. The --pdf name plays no part.
    if (isSet("format")) {
        if (auto error = choice("format", v))
            return usage(*error);
        o.format = v == "txt"         ? ListFormat::Txt
                   : v == "json"      ? ListFormat::Json
                   : v == "sha256sum" ? ListFormat::Sha256sum
                   : v == "markdown"  ? ListFormat::Markdown
                   : v == "html"      ? ListFormat::Html
                                      : ListFormat::Csv;
    } else if (endsWith(o.output, ".txt")) {
        o.format = ListFormat::Txt;
    } else if (endsWith(o.output, ".json") || endsWith(o.output, ".jsonl")) {
        o.format = ListFormat::Json;
    } else if (endsWith(o.output, ".md")) {
        o.format = ListFormat::Markdown;
    } else if (endsWith(o.output, ".html") || endsWith(o.output, ".htm")) {
        o.format = ListFormat::Html;
    }
    // Comes after the format is settled, because sha256sum may not be combined with it.
    if (isSet("checksum")) {
        if (auto error = choice("checksum", v))
            return usage(*error);
        if (o.format == ListFormat::Sha256sum)
            return usage("'--checksum' does not go with '--format sha256sum', which is sha256");
        // The optional is read without a test: choice has let through only names from
        // kDigestNames, the list the option's choices are made from.
        o.flags.checksum = *digestNamed(v);
    }
    if (o.format == ListFormat::Sha256sum)
        o.flags.checksum = DigestKind::Sha256;
    // Set from the command line alone, so it replaces whatever --saved brought in. A stored
    // checksum, by contrast, stays unless --checksum or the sha256sum format sets another.
    o.flags.folderTotals = isSet("folder-totals");
    o.compare = value("compare");
    o.verify = value("verify");
    // The checks need both the final format and flagsGiven, so this has to follow the flag loop
    // and the format choice.
    if (isSet("compare") || isSet("verify")) {
        const char* mode = isSet("compare") ? "--compare" : "--verify";
        if (isSet("compare") && isSet("verify"))
            return usage("'--compare' and '--verify' do not go together");
        if (isSet("pdf"))
            return usage(std::string("'--pdf' does not go with '") + mode + "'");
        if (o.format == ListFormat::Sha256sum)
            return usage(std::string("'--format sha256sum' does not go with '") + mode + "'");
        if (isSet("checksum") || isSet("folder-totals") || flagsGiven)
            return usage(std::string("with '") + mode +
                         "' the format options and the checksum are the snapshot's");
        if (isSet("verify") && !positional.empty())
            return usage("'--verify' takes no DIRECTORY");
        if (isSet("filter"))
            return usage(std::string("'--filter' does not go with '") + mode + "'");
        // Holds only what was typed, unlike directories, which has become "." when nothing was.
        // Empty therefore still means that no DIRECTORY was given.
        o.compareWith = positional;
    }
    // Other options let the last one win. A second filter is refused instead, since value() would
    // drop the first without a word and list more than was asked for.
    if (std::count_if(given.begin(), given.end(),
                      [](const Given& g) { return g.spec->longName == "filter"; }) > 1)
        return usage("'--filter' is given once: its terms all hold together");
    if (isSet("filter")) {
        SelectionError error;
        if (!o.selection.parse(value("filter"), error))
            return usage("--filter: " + describe(error));
    }
    // Without the option maxDepth keeps the default of WalkLimits, as parseDepth is then not
    // called.
    if (isSet("max-depth") && !parseDepth(value("max-depth"), o.limits.maxDepth))
        return usage("invalid argument '" + value("max-depth") +
                     "' for '--max-depth': a number of levels, 0 or more");
    o.limits.oneFileSystem = isSet("one-file-system");
    // In the order given, the globs of a file where it was named.
    for (const Given& g : given) {
        if (g.spec->longName == "exclude") {
            if (g.value.empty())
                return usage("empty GLOB for '--exclude'");
            o.limits.exclude(g.value);
        } else if (g.spec->longName == "exclude-from") {
            std::vector<std::string> globs;
            std::string error;
            if (g.value.empty())
                return usage("empty FILE name for '--exclude-from'");
            // The file is read during parsing, so an unreadable one is a usage error before any
            // listing starts.
            if (!readGlobs(g.value, globs, error))
                return usage("cannot read '" + g.value + "' for '--exclude-from': " + error);
            for (std::string& glob : globs)
                o.limits.exclude(std::move(glob));
        }
    }
    if (isSet("sort")) {
        if (auto error = choice("sort", v))
            return usage(*error);
        o.sort = fileOrderNamed(v);
    }
    if (isSet("time-style")) {
        if (auto error = choice("time-style", v))
            return usage(*error);
        o.isoTimes = v == "iso";
    }
    o.portrait = isSet("portrait");
    // Each option name is paired with the field it sets. The field gets the position in
    // kPrintChoices, so "page" is stored as 2. Reordering that list would change the meaning of
    // the numbers, and 0, the fields' default, has to remain "none".
    for (auto [name, target] : {std::pair{"header", &o.header}, std::pair{"footer", &o.footer}}) {
        if (!isSet(name))
            continue;
        if (auto error = choice(name, v))
            return usage(*error);
        *target =
            int(std::find(kPrintChoices.begin(), kPrintChoices.end(), v) - kPrintChoices.begin());
    }
    if (isSet("spacing")) {
        bool ok = false;
        // "default" stores an empty optional, the same as when --spacing is not given, so ok alone
        // shows whether the text was valid.
        o.spacing = parseSpacing(value("spacing"), ok);
        if (!ok)
            return usage("invalid argument '" + value("spacing") +
                         "' for '--spacing': default, or -1.5 to 1.5 in steps of 0.1");
    }
    o.quiet = isSet("quiet");
    return r;
}

} // namespace pellex
