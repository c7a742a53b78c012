// SPDX-License-Identifier: MIT
#include "cli/ListOptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace pellex;

namespace {

// The stored options reach the parser through a callback, as the window's saved ones would. It
// captures by reference, so it may only be called before parse returns.
ParsedArgs parse(std::vector<std::string> args, FormatOptions stored = {}) {
    return parseListArgs(args, [&] { return stored; });
}

// Names a case in a failure message. An empty argument shows only as one more blank.
std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args)
        out += a + " ";
    return out;
}

// Tests each flag in both directions and looks at all fifteen every time, so an option wired to
// the wrong member fails twice: its own flag did not move and another did.
TEST(ListOptions, EachFlagOptionSetsItsOwnFlag) {
    // The count is written out here and in the inner loops. A flag added to the table is not
    // covered until these numbers grow with it.
    for (int i = 0; i < 15; ++i) {
        const std::string name = kFormatFlags[i].optionName;
        // Starts from the defaults, so the check also requires that these fifteen flags are on by
        // default.
        auto off = parse({"--no-" + name, "/d"});
        ASSERT_EQ(off.outcome, ParsedArgs::Run) << off.error;
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(off.options.flags.*kFormatFlags[k].flag, k != i) << name;

        // Turning a flag on proves nothing while it is on by default. Everything is stored as off
        // instead, and --saved makes the parser start from that.
        FormatOptions allOff;
        for (const auto& f : kFormatFlags)
            allOff.*f.flag = false;
        auto on = parse({"--saved", "--" + name, "/d"}, allOff);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(on.options.flags.*kFormatFlags[k].flag, k == i) << name;
    }
}

TEST(ListOptions, LaterOptionsWinAndOutputsAreRead) {
    // One long command line covers several rules: the later of two opposite options wins, values
    // may follow "=" or stand alone, "-0.3" is taken as a value despite its dash, and after "--"
    // the word "-odd" is a directory. The byte 0xFF must come through unchanged.
    auto r = parse({"--no-sub-dirs", "--sub-dirs", "--day-name", "--no-day-name", "-o", "x.txt",
                    "--pdf=l.pdf", "--portrait", "--header", "contents", "--footer=page-of",
                    "--spacing", "-0.3", "-q", "/data", "--", "-odd", "\xff"});
    ASSERT_EQ(r.outcome, ParsedArgs::Run) << r.error;
    EXPECT_TRUE(r.options.flags.includeSubDirs);
    EXPECT_FALSE(r.options.flags.showDayName);
    EXPECT_EQ(r.options.output, "x.txt");
    EXPECT_EQ(r.options.format, ListFormat::Txt); // a .txt name without --format
    EXPECT_EQ(r.options.pdf, "l.pdf");
    EXPECT_TRUE(r.options.portrait);
    // The header and footer words are turned into numbers: contents is 1 and page-of is 3.
    EXPECT_EQ(r.options.header, 1);
    EXPECT_EQ(r.options.footer, 3);
    EXPECT_DOUBLE_EQ(r.options.spacing.value(), -0.3);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.directories, (std::vector<std::string>{"/data", "-odd", "\xff"}));

    // An explicit --format beats the ending of the output name. The name may also be joined to -o
    // without a blank.
    auto csv = parse({"--format", "csv", "-ox.txt", "/d"});
    EXPECT_EQ(csv.options.format, ListFormat::Csv);
    EXPECT_EQ(csv.options.output, "x.txt");
    // Short options can be bundled: -q takes no value, so the o after it is read as an option and
    // the next argument is its value.
    EXPECT_EQ(parse({"-qo", "l.json"}).options.format, ListFormat::Json);
    EXPECT_TRUE(parse({"-qo", "l.json"}).options.quiet);
    // "default" is accepted but leaves the optional empty, which keeps it apart from a spacing of
    // 0.
    EXPECT_FALSE(parse({"--spacing", "default", "/d"}).options.spacing.has_value());
    EXPECT_TRUE(parse({"--time-style=iso"}).options.isoTimes);
    // Folder totals only when asked for, whatever the window stored.
    EXPECT_FALSE(r.options.flags.folderTotals);
    EXPECT_TRUE(parse({"--folder-totals", "/d"}).options.flags.folderTotals);
    // Here --saved is given and the stored flag is on, yet the result must be off. This flag is
    // the exception to what --saved restores.
    FormatOptions stored;
    stored.folderTotals = true;
    EXPECT_FALSE(parse({"--saved", "/d"}, stored).options.flags.folderTotals);
    // No DIRECTORY: the current one.
    EXPECT_EQ(parse({}).options.directories, std::vector<std::string>{"."});
}

TEST(ListOptions, BadUsageIsOneLine) {
    // The cases run from empty operands and bad values, through unknown or incomplete options, to
    // combinations that contradict each other. --compare and --verify exclude one another and
    // refuse options that shape a listing. 99999999999 does not fit in 32 bits, so a depth that
    // size must be refused and not cut down.
    const std::vector<std::string> cases[] = {
        {""},
        {"/d", ""},
        {"-o", "", "/d"},
        {"--output=", "/d"},
        {"--pdf", "", "/d"},
        {"--format", "xml", "/d"},
        {"--time-style", "long"},
        {"--header", "title", "/d"},
        {"--spacing", "1.6", "/d"},
        {"--spacing", "0.25", "/d"},
        {"--spacing", "1x", "/d"},
        {"--frobnicate", "/d"},
        {"--quiet=yes", "/d"},
        {"-z", "/d"},
        {"/d", "-o"},
        {"--help-all"},
        {"--format", "sha256sum", "--checksum", "md5", "/d"},
        {"--compare", "a.jsonl", "--verify", "b.jsonl"},
        {"--compare", "a.jsonl", "--pdf", "x.pdf"},
        {"--compare", "a.jsonl", "--no-hidden-files"},
        {"--compare", "a.jsonl", "--saved"},
        {"--compare", "a.jsonl", "--format", "sha256sum"},
        {"--verify", "a.jsonl", "--checksum=md5"},
        {"--compare", "a.jsonl", "--folder-totals"},
        {"--verify", "a.jsonl", "/d"},
        {"--compare="},
        {"--verify", ""},
        {"--max-depth", "-1", "/d"},
        {"--max-depth", "two", "/d"},
        {"--max-depth=", "/d"},
        {"--max-depth", "99999999999", "/d"},
        {"--exclude", "", "/d"},
        {"--exclude-from", "/nonexistent/globs", "/d"},
    };
    // The outcome alone is not enough: the message must exist and contain no newline, because the
    // tool prints it as one line.
    for (const auto& c : cases) {
        auto r = parse(c);
        EXPECT_EQ(r.outcome, ParsedArgs::Usage) << joined(c);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    EXPECT_EQ(parse({"--bogus"}).error, "unrecognized option '--bogus'");
    // These requests are outcomes of their own, not errors.
    EXPECT_EQ(parse({"--help"}).outcome, ParsedArgs::Help);
    EXPECT_EQ(parse({"-h"}).outcome, ParsedArgs::Help);
    EXPECT_EQ(parse({"--version"}).outcome, ParsedArgs::Version);
}

// Long options as the GNU tools take them: a prefix only one option has will do,
// and POSIXLY_CORRECT ends the options at the first directory.
TEST(ListOptions, UniquePrefixesAndPosixOrder) {
    // --version wins although the options before it are valid for a run. The same line without it
    // is then parsed again to see that the shortened names took effect.
    auto json = parse({"--form=json", "--qui", "--vers"});
    EXPECT_EQ(json.outcome, ParsedArgs::Version);
    json = parse({"--form=json", "--qui", "/d"});
    ASSERT_EQ(json.outcome, ParsedArgs::Run) << json.error;
    EXPECT_EQ(json.options.format, ListFormat::Json);
    EXPECT_TRUE(json.options.quiet);
    // "--no-sub" fits two options, so the parser must name both instead of picking one.
    EXPECT_EQ(parse({"--no-sub"}).error,
              "option '--no-sub' is ambiguous; possibilities: '--no-sub-dirs' '--no-sub-totals'");
    // The message gives the full name even though only a prefix was typed.
    EXPECT_EQ(parse({"--form"}).error, "option '--format' requires an argument");
    // "--he" begins both --help and --header, so this must not end up showing the help.
    EXPECT_EQ(parse({"--he=1"}).outcome, ParsedArgs::Usage);

    // Has to come before the variable is set: by default an option after a directory still counts
    // as an option.
    EXPECT_TRUE(parse({"/d", "-q"}).options.quiet);
    test::ScopedEnv posix("POSIXLY_CORRECT", "1");
    // The same "-q" after "/d" is now a directory, while --no-sub-dirs, which stands before it,
    // still applies.
    const auto ordered = parse({"--no-sub-dirs", "/d", "-q"});
    ASSERT_EQ(ordered.outcome, ParsedArgs::Run) << ordered.error;
    EXPECT_FALSE(ordered.options.quiet);
    EXPECT_EQ(ordered.options.directories, (std::vector<std::string>{"/d", "-q"}));
    EXPECT_FALSE(ordered.options.flags.includeSubDirs);
}

TEST(ListOptions, ChecksumListsAndComparisonsTakeTheirOwnChecksum) {
    auto sums = parse({"--format", "sha256sum", "/d"});
    ASSERT_EQ(sums.outcome, ParsedArgs::Run) << sums.error;
    EXPECT_EQ(sums.options.format, ListFormat::Sha256sum);
    // The list format picks its digest by itself; no --checksum was given.
    EXPECT_EQ(sums.options.flags.checksum, DigestKind::Sha256);

    auto compare = parse({"--compare", "old.jsonl", "-q", "--format=json", "new", "--", "-d"});
    ASSERT_EQ(compare.outcome, ParsedArgs::Run) << compare.error;
    EXPECT_EQ(compare.options.compare, "old.jsonl");
    // With --compare the operands go to compareWith and not to directories, including "-d" after
    // the "--".
    EXPECT_EQ(compare.options.compareWith, (std::vector<std::string>{"new", "-d"}));
    EXPECT_EQ(compare.options.flags.checksum, DigestKind::None);
    auto own = parse({"--compare=old.jsonl", "--time-style=iso", "-o", "changes.txt"});
    ASSERT_EQ(own.outcome, ParsedArgs::Run) << own.error;
    // No operand leaves the list empty here, whereas a plain listing falls back to ".".
    EXPECT_TRUE(own.options.compareWith.empty());
    EXPECT_EQ(own.options.format, ListFormat::Txt);
    EXPECT_EQ(parse({"--verify", "SHA256SUMS"}).options.verify, "SHA256SUMS");
}

TEST(ListOptions, SpacingIsDefaultOrAPlainDecimalInTenthsUpToOneAndAHalf) {
    // Pairs the text as typed with the number it must become.
    struct Accepted {
        const char* text;
        double value;
    };
    // Signs, leading zeros and trailing zeros are allowed as long as the value is a whole number
    // of tenths: "1.50" passes, "0.25" does not.
    const Accepted accepted[] = {
        {"0", 0},      {"-0", 0},     {"1", 1},      {"1.5", 1.5},   {"-1.5", -1.5},
        {"+0.3", 0.3}, {"1.50", 1.5}, {"0.10", 0.1}, {"-1.000", -1}, {"01.2", 1.2},
    };
    for (const Accepted& c : accepted) {
        auto r = parse({"--spacing", c.text, "/d"});
        ASSERT_EQ(r.outcome, ParsedArgs::Run) << c.text << ": " << r.error;
        EXPECT_DOUBLE_EQ(r.options.spacing.value(), c.value) << c.text;
    }
    // Several of these, such as "0x1", " 1", "1e-1", "nan" and ".5", would be read by strtod, so
    // the parser has to check the form of the text and not just convert it. "1.5000000001" must
    // not be rounded into range.
    const char* refused[] = {
        "",     "0x1",  " 1",  "1 ",  "1e-1",    "1.5000000001", "1.6",
        "-1.6", "0.25", "2",   "10",  ".5",      "1.",           "-",
        "+-1",  "1,5",  "nan", "inf", "Default", "0.1.",         "99999999999999999999",
    };
    for (const char* text : refused) {
        auto r = parse({"--spacing", text, "/d"});
        EXPECT_EQ(r.outcome, ParsedArgs::Usage) << "'" << text << "'";
        // One wording serves all refusals and repeats the argument exactly, blanks included.
        EXPECT_EQ(r.error, std::string("invalid argument '") + text +
                               "' for '--spacing': default, or -1.5 to 1.5 in steps of 0.1");
    }
}

TEST(ListOptions, HelpFitsAScreenAndNamesEveryOption) {
    const std::string help = listUsage();
    // One or two lines an option: a screen of a tall terminal, not a manual.
    EXPECT_LT(std::count(help.begin(), help.end(), '\n'), 50);
    // Goes through the parser's own table, so a new option without a line in the help fails here.
    // A leading "no-" is cut off first: "no-sub-dirs" is looked up as "sub-dirs", which matches
    // however the help writes the pair.
    for (const OptionSpec& o : listOptionTable()) {
        const std::string name =
            o.longName.rfind("no-", 0) == 0 ? o.longName.substr(3) : o.longName;
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    // This option is not offered, and the parser refuses it among the bad usages above.
    EXPECT_EQ(help.find("help-all"), std::string::npos);
}

} // namespace
