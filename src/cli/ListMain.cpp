#include "cli/ListMain.h"

#include "cli/ListOptions.h"
#include "platform/AppServices.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pellex {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

// Progress on a terminal, and Ctrl+C as the Cancel button.
class CliStatus : public SearchStatus {
public:
    explicit CliStatus(bool show) : show_(show) {}
    ~CliStatus() override { clearLine(); }

    void setCaption(const std::string& caption) override { caption_ = caption; }
    void setStatusText(std::string_view text) override {
        if (!show_)
            return;
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        std::string line = caption_ + " " + std::string(text);
        size_t width = terminalWidth();
        if (line.size() >= width)
            line = line.substr(0, width - 1);
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        shown_ = true;
    }
    bool cancelRequested() const override {
        return interrupted != 0 || (writer_ && writer_->failed());
    }
    // A failed write of the listing stops the walk too.
    void stopOnFailureOf(const ExportWriter* writer) { writer_ = writer; }
    void listingFailed(std::string_view path, int error) override {
        clearLine();
        if (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        std::fprintf(stderr, "pellex-list: cannot list '%.*s': %s\n", int(path.size()), path.data(),
                     std::strerror(error));
        ++failures;
    }
    int failures = 0;

private:
    static size_t terminalWidth() {
        winsize ws{};
        return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 ? ws.ws_col : 80;
    }
    void clearLine() {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    bool show_;
    bool shown_ = false;
    const ExportWriter* writer_ = nullptr;
    std::string caption_;
    std::chrono::steady_clock::time_point last_{};
};

// The walk's message box has no one to click it here: the status reported the
// directory already.
class QuietServices : public AppServices {
public:
    void messageBox(const std::string&, const std::string&) override {}
};

int usageError(const std::string& error) {
    std::fprintf(stderr, "pellex-list: %s\n%s", error.c_str(),
                 listUsage().toLocal8Bit().constData());
    return 2;
}

} // namespace

int runList(const QStringList& args, PdfPrinter printPdf) {
    interrupted = 0;
    ParsedArgs parsed = parseListArgs(args, [] { return loadFormatOptions(); });
    switch (parsed.outcome) {
    case ParsedArgs::Usage:
        return usageError(parsed.error);
    case ParsedArgs::Help:
        std::fputs(listUsage().toLocal8Bit().constData(), stdout);
        return 0;
    case ParsedArgs::Version:
        std::printf("pellex-list %s\n", PELLEX_VERSION);
        return 0;
    case ParsedArgs::Run:
        break;
    }
    const ListOptions& o = parsed.options;

    Search engine(o.flags);
    CliStatus status(!o.quiet && ::isatty(STDERR_FILENO));
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    struct sigaction oldSa {};
    ::sigaction(SIGINT, &sa, &oldSa);

    std::string path = o.directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    int exitCode = 0;
    auto writeFailed = [&](const std::string& file, int err) {
        std::fprintf(stderr, "Could not write file: %s: %s\n", file.c_str(), std::strerror(err));
        exitCode = 1;
    };
    auto walk = [&] {
        QuietServices services;
        AppServices* previous = setAppServices(&services);
        engine.status = &status;
        if (engine.options.includeSubDirs)
            engine.searchTree(path);
        else
            engine.searchOneLevel(path);
        engine.status = nullptr;
        status.setCaption({});
        setAppServices(previous);
    };
    auto reportMemory = [&](size_t rows) {
        if (!engine.stoppedForMemory)
            return;
        std::fprintf(stderr, "pellex-list: out of memory after %zu rows\n", rows);
        exitCode = 1;
    };
    if (o.pdf.empty()) {
        // Each line goes out as the walk makes it: memory stays the same however
        // many rows there are, and Ctrl+C or a failed write leaves whole lines.
        const std::string target = o.output.empty() ? "standard output" : o.output;
        int fd = STDOUT_FILENO;
        if (!o.output.empty())
            fd = ::open(o.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            writeFailed(target, errno);
        } else {
            ExportWriter writer(fd, engine.options, o.type);
            engine.sink = &writer;
            status.stopOnFailureOf(&writer);
            walk();
            status.stopOnFailureOf(nullptr);
            engine.sink = nullptr;
            reportMemory(writer.lines());
            bool written = writer.flush();
            int err = errno;
            if (fd != STDOUT_FILENO && ::close(fd) != 0 && written) {
                written = false;
                err = errno;
            }
            if (!written)
                writeFailed(target, err ? err : EIO);
        }
    } else {
        // "Page N of M" needs every row before the first page: they stay in the store.
        walk();
        reportMemory(engine.rows.size());
        if (!o.output.empty() && writeListingFile(o.output, engine.rows, engine.options, o.type) !=
                                     ExportResult::Written)
            writeFailed(o.output, errno ? errno : EIO);
        std::string error = "printing is not built into this program";
        if (!printPdf || !printPdf(o, engine, path, error)) {
            std::fprintf(stderr, "Could not write file: %s: %s\n", o.pdf.c_str(), error.c_str());
            exitCode = 1;
        }
    }
    if (status.failures > 0)
        exitCode = 1;
    if (!o.quiet)
        std::fprintf(stderr, "Total dirs: %d\\Total files: %d\n", engine.dirCount,
                     engine.fileCount);
    ::sigaction(SIGINT, &oldSa, nullptr);
    return interrupted ? 130 : exitCode;
}

} // namespace pellex
