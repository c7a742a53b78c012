// SPDX-License-Identifier: MIT
#include "cli/CliStatus.h"

#include "cli/TerminalText.h"
#include "platform/OutputFile.h"

#include <cstdio>

namespace pellex {

namespace {

volatile std::sig_atomic_t interrupted = 0;

// A temporary output file goes with the program; the old file stays as it was.
void endBySignal(int sig) {
    OutputFile::removeTemporariesNow();
    ::signal(sig, SIG_DFL);
    ::raise(sig); // delivered as the handler returns
}

// The first Ctrl+C stops the walk and what was found is still written; the
// second ends the program at once, even when a write to a stalled pipe blocks.
void onInterrupt(int sig) {
    if (interrupted) {
        endBySignal(sig);
        return;
    }
    interrupted = 1;
}

// Sets handler for sig unless the caller has it ignored, as for a job a shell
// without job control started in the background; old gets what was there.
void handleUnlessIgnored(int sig, void (*handler)(int), struct sigaction& old) {
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN)
        return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

} // namespace

bool interruptRequested() {
    return interrupted != 0;
}

RunSignals::RunSignals() {
    interrupted = 0;
    handleUnlessIgnored(SIGINT, onInterrupt, oldInt_);
    handleUnlessIgnored(SIGTERM, endBySignal, oldTerm_);
    handleUnlessIgnored(SIGHUP, endBySignal, oldHup_);
}

RunSignals::~RunSignals() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
}

int usageError(const std::string& error) {
    std::fprintf(stderr, "pellex-list: %s\nTry 'pellex-list --help' for more information.\n",
                 escapeControls(error).c_str());
    return 2;
}

} // namespace pellex
