// SPDX-License-Identifier: MIT
#include "cli/ListMain.h"

#include "cli/CliStatus.h"
#include "cli/ListCompare.h"
#include "cli/ListOptions.h"
#include "cli/TerminalText.h"
#include "inventory/ChecksumList.h"
#include "output/JsonLines.h"
#include "output/TableDocuments.h"
#include "platform/InstallDir.h"
#include "platform/OutputFile.h"
#include "search/FieldFormat.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {

namespace {

// Standard output written whole, or a line on standard error that says why not.
int flushedOrSaid() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "pellex-list: write error: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
}

std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether two names on the command line are one file: the same device and
// inode where the file exists, else the same place once links are followed and
// the folder is made plain. "-" as the PDF is standard output.
bool sameFile(const std::string& output, const std::string& pdf) {
    struct stat a, b;
    const bool aExists = ::stat(output.c_str(), &a) == 0;
    const bool bExists =
        pdf == "-" ? ::fstat(STDOUT_FILENO, &b) == 0 : ::stat(pdf.c_str(), &b) == 0;
    if (aExists || bExists)
        return aExists && bExists && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    const auto place = [](const std::string& name) {
        std::string p = replaceTarget(name).path;
        const std::string base = p.substr(p.rfind('/') + 1);
        if (char* dir = ::realpath(dirOf(p).c_str(), nullptr)) {
            p = std::string(dir) + (dir[1] ? "/" : "") + base;
            std::free(dir);
        }
        return p;
    };
    return place(output) == place(pdf);
}

// Rows to the store, for the PDF, and to the text writer when there is one.
class TeeSink : public RowSink {
public:
    TeeSink(RowSink& store, RowSink* writer) : store_(store), writer_(writer) {}
    void row(const ListingRow& texts, const RowFacts& facts) override {
        store_.row(texts, facts);
        if (writer_)
            writer_->row(texts, facts);
    }

private:
    RowSink& store_;
    RowSink* writer_;
};

// Counts the file rows on their way, for the totals of a filtered listing.
class CountingSink : public RowSink {
public:
    explicit CountingSink(RowSink& next) : next_(next) {}
    void row(const ListingRow& texts, const RowFacts& facts) override {
        next_.row(texts, facts);
        files += facts.kind == RowKind::File;
    }
    size_t files = 0;

private:
    RowSink& next_;
};

// Runs the walks and writes what they found; the parsed options are sound.
int listAndWrite(const ListOptions& o, PdfPrinter printPdf) {
    Search engine(o.flags);
    engine.limits = o.limits;
    const bool filtered = !o.selection.isEmpty();
    if (filtered)
        engine.selection = &o.selection;
    CliStatus status(o.quiet);
    RunSignals signals;

    int exitCode = 0;
    auto writeFailed = [&](const std::string& file, const std::string& reason) {
        status.say((file.empty() ? std::string("cannot write standard output")
                                 : "cannot write '" + escapeControls(file) + "'") +
                   ": " + reason);
        exitCode = 1;
    };
    // The directories one after the other, into one listing.
    std::vector<std::string> roots;
    for (const std::string& directory : o.directories)
        roots.push_back(directory.back() == '/' ? directory : directory + '/');
    std::string title;
    auto walk = [&] {
        engine.status = &status;
        for (const std::string& path : roots) {
            title += (title.empty() ? "" : ", ") + path;
            if (engine.options.includeSubDirs)
                engine.searchTree(path);
            else
                engine.searchOneLevel(path);
            if (engine.stoppedForMemory || status.cancelRequested())
                break;
        }
        engine.status = nullptr;
        status.setCaption({});
    };
    auto reportMemory = [&](size_t rows) {
        if (!engine.stoppedForMemory)
            return;
        status.say("out of memory after " + std::to_string(rows) + " rows");
        exitCode = 1;
    };
    // Text goes out line by line as the walk makes it: memory stays the same
    // however many rows there are, and Ctrl+C or a failed write leaves whole
    // lines. Only the PDF keeps the rows: "Page N of M" needs all of them first.
    const bool wantText = o.pdf.empty() || !o.output.empty();
    // A file is replaced only once its listing is written whole, or cut short by
    // a Ctrl+C or memory running out, which still writes what was found.
    OutputFile textFile;
    int fd = STDOUT_FILENO;
    if (!o.output.empty()) {
        fd = textFile.open(o.output, OutputFile::NonRegular::Stream) == OutputFile::Opened::Ok
                 ? textFile.fd()
                 : -1;
    }
    if (fd < 0) {
        writeFailed(o.output, std::strerror(errno));
        if (o.pdf.empty())
            return 1;
    }
    std::unique_ptr<LineWriter> writer;
    if (wantText && fd >= 0) {
        if (o.format == ListFormat::Sha256sum) {
            writer = std::make_unique<ChecksumListWriter>(fd);
        } else if (o.format == ListFormat::Json) {
            auto json = std::make_unique<JsonLinesWriter>(fd, engine.options);
            json->writeHeader(SnapshotHeader::now(roots, engine.options));
            writer = std::move(json);
        } else if (o.format == ListFormat::Markdown || o.format == ListFormat::Html) {
            std::string contents = "Contents of ";
            for (size_t i = 0; i < roots.size(); ++i)
                contents += (i == 0 ? "" : ", ") + roots[i];
            writer = makeDocumentWriter(
                o.format == ListFormat::Html ? DocumentType::Html : DocumentType::Markdown, fd,
                engine.options, exportColumns(engine.options), contents);
        } else
            writer = std::make_unique<ExportWriter>(fd, engine.options, o.exportType());
    }
    TeeSink both(engine.rows, writer.get());
    RowSink* out = o.pdf.empty() ? static_cast<RowSink*>(writer.get()) : &both;
    std::optional<SortingSink> sorted;
    if (o.sort && out) {
        // Names in the user's collation.
        std::setlocale(LC_COLLATE, "");
        out = &sorted.emplace(*out, *o.sort);
    }
    CountingSink counted(out ? *out : engine.rows);
    engine.sink = filtered ? &counted : out;
    engine.isoTimes = o.isoTimes;
    status.stopOnFailureOf(writer.get());
    walk();
    if (sorted) {
        try {
            sorted->finish();
        } catch (const std::bad_alloc&) {
            engine.stoppedForMemory = true;
        }
    }
    status.stopOnFailureOf(nullptr);
    engine.sink = nullptr;
    reportMemory(writer ? writer->lines() : engine.rows.size());
    if (writer) {
        bool written = writer->finish();
        int err = errno;
        if (!written)
            textFile.discard();
        else if (fd != STDOUT_FILENO && !textFile.commit()) {
            written = false;
            err = errno;
        }
        if (!written)
            writeFailed(o.output, std::strerror(err ? err : EIO));
    }
    if (!o.pdf.empty()) {
        PdfOutcome outcome;
        bool printed = false;
        try {
            // Any Ctrl+C, in the walk or since, stops the print at the next page.
            printed = printPdf(
                o, engine, title, [] { return interruptRequested(); }, outcome);
        } catch (const std::bad_alloc&) {
            // Before the PDF was opened: starting Qt's printing took more than there was.
            outcome.outOfMemory = true;
        }
        if (outcome.outOfMemory) {
            // Said without building strings: there may be no memory for them.
            char line[64];
            std::snprintf(line, sizeof line, "out of memory after %zu rows", outcome.rowsPrinted);
            status.say(line);
            exitCode = 1;
        } else if (!printed && !outcome.stopped) {
            writeFailed(o.pdf == "-" ? std::string() : o.pdf, outcome.error);
        }
    }
    if (status.failures > 0)
        exitCode = 1;
    if (!o.quiet) {
        status.clearLine();
        std::fprintf(stderr, "Total dirs: %d\\Total files: %d", engine.totals.dirs,
                     engine.totals.files);
        if (filtered)
            std::fprintf(stderr, "\\Listed files: %zu", counted.files);
        std::fputc('\n', stderr);
    }
    return interruptRequested() ? 130 : exitCode;
}

} // namespace

int runList(int argc, char** argv, PdfPrinter printPdf) {
    // Past a file size limit a write fails with EFBIG and is reported like any
    // other failed write, instead of the signal ending the program mid-line.
    ::signal(SIGXFSZ, SIG_IGN);
    // For the widths of characters on the progress line.
    std::setlocale(LC_CTYPE, "");

    // Raw bytes: a name that is not UTF-8 must reach the file system as given.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedArgs parsed = parseListArgs(args, [] { return loadFormatOptions(); });
    switch (parsed.outcome) {
    case ParsedArgs::Usage:
        return usageError(parsed.error);
    case ParsedArgs::Help:
        std::fputs(listUsage().c_str(), stdout);
        return flushedOrSaid();
    case ParsedArgs::Version:
        // The form help2man and the GNU tools use.
        std::printf("pellex-list (Trelm Pellex) %s\n"
                    "Copyright (C) 2026 Trelm.\n"
                    "License MIT: <https://opensource.org/licenses/MIT>.\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n",
                    PELLEX_VERSION);
        return flushedOrSaid();
    case ParsedArgs::Run:
        break;
    }
    const ListOptions& o = parsed.options;
    if (!o.compare.empty())
        return runCompare(o);
    if (!o.verify.empty())
        return runVerify(o);
    if (!o.output.empty() && !o.pdf.empty() && sameFile(o.output, o.pdf))
        return usageError("'" + o.output + "' would take both the listing and the PDF");
    // Text needs no more than the engine, which keeps a listing of any size within
    // a few megabytes; printing and the libraries it loads live in a program of
    // their own, run with the same arguments.
    if (!parsed.options.pdf.empty() && !printPdf) {
        const std::string printer = libexecFile("pellex-list-print");
        ::execv(printer.c_str(), argv);
        if (errno == ENOENT) {
            // pellex-list is packaged without the window and its print code.
            std::fputs("pellex-list: --pdf needs the print helper of the package 'pellex', "
                       "which is not installed\n",
                       stderr);
            return 1;
        }
        std::fprintf(stderr, "pellex-list: cannot run '%s': %s\n", escapeControls(printer).c_str(),
                     std::strerror(errno));
        return 1;
    }
    return listAndWrite(parsed.options, printPdf);
}

} // namespace pellex
