#include "cli/ListOptions.h"

#include <gtest/gtest.h>

using namespace pellex;

namespace {

ParsedArgs parse(QStringList args, FormatOptions stored = {}) {
    args.prepend("pellex-list");
    return parseListArgs(args, [&] { return stored; });
}

TEST(ListOptions, EachFlagOptionSetsItsOwnFlag) {
    for (int i = 0; i < 15; ++i) {
        const QString name = kFlagOptionNames[i];
        auto off = parse({"--no-" + name, "/d"});
        ASSERT_EQ(off.outcome, ParsedArgs::Run) << off.error;
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(off.options.flags.*kFormatFlags[k].flag, k != i) << name.toStdString();

        FormatOptions allOff;
        for (const auto& f : kFormatFlags)
            allOff.*f.flag = false;
        auto on = parse({"--saved", "--" + name, "/d"}, allOff);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(on.options.flags.*kFormatFlags[k].flag, k == i) << name.toStdString();
    }
}

TEST(ListOptions, LaterOptionsWinAndOutputsAreRead) {
    auto r = parse({"--no-sub-dirs", "--sub-dirs", "--day-name", "--no-day-name", "-o", "x.txt",
                    "--pdf", "l.pdf", "--portrait", "--header", "contents", "--footer", "page-of",
                    "--spacing", "-0.3", "-q", "/data"});
    ASSERT_EQ(r.outcome, ParsedArgs::Run) << r.error;
    EXPECT_TRUE(r.options.flags.includeSubDirs);
    EXPECT_FALSE(r.options.flags.showDayName);
    EXPECT_EQ(r.options.output, "x.txt");
    EXPECT_EQ(r.options.type, ExportType::Tab); // a .txt name without --format
    EXPECT_EQ(r.options.pdf, "l.pdf");
    EXPECT_TRUE(r.options.portrait);
    EXPECT_EQ(r.options.header, 1);
    EXPECT_EQ(r.options.footer, 3);
    EXPECT_DOUBLE_EQ(r.options.spacing.value(), -0.3);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.directory, "/data");

    auto csv = parse({"--format", "csv", "-o", "x.txt", "/d"});
    EXPECT_EQ(csv.options.type, ExportType::Comma);
    EXPECT_FALSE(parse({"--spacing", "default", "/d"}).options.spacing.has_value());
}

TEST(ListOptions, BadUsageIsRefused) {
    const QStringList cases[] = {
        {},
        {"/a", "/b"},
        {""},
        {"--format", "xml", "/d"},
        {"--header", "title", "/d"},
        {"--spacing", "1.6", "/d"},
        {"--spacing", "0.25", "/d"},
        {"--frobnicate", "/d"},
    };
    for (const auto& c : cases) {
        auto r = parse(c);
        EXPECT_EQ(r.outcome, ParsedArgs::Usage) << c.join(' ').toStdString();
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(parse({"--help"}).outcome, ParsedArgs::Help);
    EXPECT_EQ(parse({"--version"}).outcome, ParsedArgs::Version);
}

} // namespace
