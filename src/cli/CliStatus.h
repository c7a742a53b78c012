// SPDX-License-Identifier: MIT
#pragma once

// What every run of pellex-list shares: its messages and progress line on
// standard error, and what Ctrl+C and the ending signals do.
#include "cli/TerminalText.h"
#include "output/Export.h"
#include "search/Search.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pellex {

// Whether Ctrl+C was pressed since the run began.
bool interruptRequested();

// While it lives, the first Ctrl+C sets interruptRequested() and the second,
// or SIGTERM or SIGHUP, ends the program at once, its temporary output files
// removed. Signals the caller had ignored stay ignored.
class RunSignals {
public:
    RunSignals();
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

// A usage error on standard error, with the hint to --help; returns 2.
int usageError(const std::string& error);

// Standard error: messages in one form, and the progress line on a terminal,
// which is cleared before anything else is written there.
class CliStatus : public SearchStatus {
public:
    explicit CliStatus(bool quiet) {
        const char* term = std::getenv("TERM");
        show_ = !quiet && ::isatty(STDERR_FILENO) && term && *term && std::strcmp(term, "dumb");
    }
    ~CliStatus() override { clearLine(); }

    void setCaption(const std::string& caption) override { caption_ = caption; }
    void setStatusText(std::string_view text) override {
        if (!show_)
            return;
        path_.assign(text);
        drawWhenDue();
    }
    // The line shows the count as soon as there is one, and keeps showing the
    // walk alive while it waits on a slow file system and no path comes.
    void entriesRead(uint64_t count, bool waiting) override {
        if (!show_)
            return;
        count_ = count;
        if (!counted_) {
            counted_ = true;
            draw();
        } else if (waiting) {
            drawWhenDue();
        }
    }
    bool cancelRequested() const override {
        return interruptRequested() || (writer_ && writer_->failed());
    }
    // A failed write of the listing stops the walk too.
    void stopOnFailureOf(const LineWriter* writer) { writer_ = writer; }
    void listingFailed(std::string_view path, int error, bool /*inTree*/) override {
        if (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        say("cannot list '" + escapeControls(path) + "': " + std::strerror(error));
        ++failures;
    }
    void checksumFailed(std::string_view path, int error, bool changed) override {
        if (changed)
            say("'" + escapeControls(path) + "' changed while it was read; no checksum");
        else
            say("cannot read '" + escapeControls(path) + "': " + std::strerror(error));
        ++failures;
    }

    // One line on standard error, after "pellex-list: ".
    void say(const std::string& message) { say(message.c_str()); }
    void say(const char* message) {
        clearLine();
        std::fprintf(stderr, "pellex-list: %s\n", message);
    }
    void clearLine() {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

    int failures = 0;

private:
    void drawWhenDue() {
        if (std::chrono::steady_clock::now() - last_ >= std::chrono::milliseconds(100))
            draw();
    }
    void draw() {
        last_ = std::chrono::steady_clock::now();
        std::string line = caption_;
        if (counted_) {
            // Grouped as the listing groups its byte counts.
            line += ' ';
            appendSizeBytes(count_, line);
            line += " read ";
        }
        line = escapeControls(line + " " + path_);
        // One column short of the width, so the cursor never wraps to a new line.
        std::string_view shown = cutToColumns(line, terminalWidth() - 1);
        std::fprintf(stderr, "\r%.*s\033[K", int(shown.size()), shown.data());
        shown_ = true;
    }
    static size_t terminalWidth() {
        winsize ws{};
        return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 ? ws.ws_col : 80;
    }
    bool show_ = false;
    bool shown_ = false;
    const LineWriter* writer_ = nullptr;
    std::string caption_;
    std::string path_;
    uint64_t count_ = 0;
    bool counted_ = false; // the walk has given a count
    std::chrono::steady_clock::time_point last_{};
};

} // namespace pellex
