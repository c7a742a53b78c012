#include "cli/ListOptions.h"

#include <QCommandLineParser>
#include <QFile>
#include <cmath>

namespace pellex {

const char* const kFlagOptionNames[15] = {
    "sub-dirs",        "full-path",     "sys-files",     "archived-files", "hidden-files",
    "file-attributes", "creation-time", "last-access",   "written-last",   "file-size-kb",
    "file-size-byte",  "sub-totals",    "military-time", "day-name",       "month-name"};

namespace {

const QStringList kPrintChoices = {"none", "contents", "page", "page-of"};

struct Parser {
    QCommandLineParser p;
    Parser() {
        p.setApplicationDescription(
            "List DIRECTORY (and with --sub-dirs its whole tree) as delimited text or a PDF.");
        p.addHelpOption();
        p.addVersionOption();
        p.addOption({"saved", "Start from the options stored by the window (default: all on)."});
        for (const char* name : kFlagOptionNames) {
            p.addOption({name, QString("Turn %1 on.").arg(name)});
            p.addOption({QString("no-") + name, QString("Turn %1 off.").arg(name)});
        }
        p.addOption(
            {"format", "Text format: csv (\", \" separated, default) or txt (tab).", "csv|txt"});
        p.addOption(
            {{"o", "output"}, "Write the listing to FILE instead of standard output.", "FILE"});
        p.addOption({"pdf", "Print the listing to the PDF file FILE.", "FILE"});
        p.addOption({"portrait", "Print in portrait (default landscape)."});
        p.addOption({"header", "Header line: none, contents, page or page-of.", "CHOICE"});
        p.addOption({"footer", "Footer line: none, contents, page or page-of.", "CHOICE"});
        p.addOption({"spacing", "Column spacing: default, or -1.5 to 1.5 in steps of 0.1.", "V"});
        p.addOption({{"q", "quiet"}, "No progress and no totals on standard error."});
        p.addPositionalArgument("DIRECTORY", "The directory to list.");
    }
};

std::optional<double> parseSpacing(const QString& text, bool& ok) {
    ok = true;
    if (text == "default")
        return std::nullopt;
    double v = text.toDouble(&ok);
    // Steps of 0.1 within the range the print window's arrows reach.
    ok = ok && std::fabs(v) <= 1.5 + 1e-9 && std::fabs(v * 10 - std::round(v * 10)) < 1e-6;
    return std::round(v * 10) / 10;
}

} // namespace

QString listUsage() {
    return Parser().p.helpText();
}

ParsedArgs parseListArgs(const QStringList& args,
                         const std::function<FormatOptions()>& storedFlags) {
    ParsedArgs r;
    Parser parser;
    QCommandLineParser& p = parser.p;
    auto usage = [&](const QString& error) {
        r.outcome = ParsedArgs::Usage;
        r.error = error.toStdString();
        return r;
    };
    if (!p.parse(args))
        return usage(p.errorText());
    if (p.isSet("help")) {
        r.outcome = ParsedArgs::Help;
        return r;
    }
    if (p.isSet("version")) {
        r.outcome = ParsedArgs::Version;
        return r;
    }
    ListOptions& o = r.options;
    if (p.isSet("saved") && storedFlags)
        o.flags = storedFlags();
    // Flags apply in the order given, so a later --no-x overrides an earlier --x.
    for (const QString& name : p.optionNames()) {
        const bool off = name.startsWith("no-");
        const QString flag = off ? name.mid(3) : name;
        for (int i = 0; i < 15; ++i)
            if (flag == kFlagOptionNames[i])
                o.flags.*kFormatFlags[i].flag = !off;
    }
    const QStringList positional = p.positionalArguments();
    if (positional.size() != 1)
        return usage(positional.isEmpty() ? "missing DIRECTORY"
                                          : "only one DIRECTORY can be listed");
    // An empty name (an unset variable in a script) would list the whole disk from "/".
    if (positional[0].isEmpty())
        return usage("DIRECTORY is empty");
    o.directory = QFile::encodeName(positional[0]).toStdString();
    if (p.isSet("output"))
        o.output = QFile::encodeName(p.value("output")).toStdString();
    if (p.isSet("format")) {
        const QString f = p.value("format");
        if (f != "csv" && f != "txt")
            return usage("--format takes csv or txt, not " + f);
        o.type = f == "txt" ? ExportType::Tab : ExportType::Comma;
    } else if (p.isSet("output") && p.value("output").endsWith(".txt")) {
        o.type = ExportType::Tab;
    }
    if (p.isSet("pdf"))
        o.pdf = QFile::encodeName(p.value("pdf")).toStdString();
    o.portrait = p.isSet("portrait");
    for (auto [name, target] : {std::pair{"header", &o.header}, std::pair{"footer", &o.footer}}) {
        if (!p.isSet(name))
            continue;
        *target = int(kPrintChoices.indexOf(p.value(name)));
        if (*target < 0)
            return usage(QString("--%1 takes none, contents, page or page-of").arg(name));
    }
    if (p.isSet("spacing")) {
        bool ok = false;
        o.spacing = parseSpacing(p.value("spacing"), ok);
        if (!ok)
            return usage("--spacing takes default or a value from -1.5 to 1.5 in steps of 0.1");
    }
    o.quiet = p.isSet("quiet");
    return r;
}

} // namespace pellex
