// SPDX-License-Identifier: MIT
#pragma once

// Runs the built pellex-list as scripts run it, for the tests of the tool.
#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pellex::test {

struct ToolRun {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

inline std::string toolPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self(buf, size_t(n > 0 ? n : 0));
    return self.substr(0, self.rfind('/')) + "/pellex-list";
}

// How to start the tool besides its arguments.
struct Launch {
    std::string program;          // empty: the built pellex-list
    std::string cwd;              // empty: the test's own
    std::vector<std::string> env; // NAME=VALUE set on top of the test's environment
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY; // bytes
    rlim_t openFilesLimit = RLIM_INFINITY;
    int stdoutFd = -1;                    // -1: a file read back into ToolRun::out
    bool ignoreInterrupt = false;         // started with SIGINT ignored
    bool withoutCapabilities = false;     // root bound by mode bits, as any user is
    std::function<void(pid_t)> onStarted; // may signal it
};

// Waits until pid has SIGINT handled, so a signal never meets the default action.
inline void waitForInterruptHandler(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        std::ifstream st("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(st, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & 2))
                return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline ToolRun runTool(const std::vector<std::string>& args, const Launch& launch = {}) {
    TempDir io;
    const std::string outFile = io / "out", errFile = io / "err";
    std::vector<std::string> all{launch.program.empty() ? toolPath() : launch.program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ToolRun r;
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = launch.stdoutFd >= 0
                      ? launch.stdoutFd
                      : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& e : launch.env)
            ::putenv(const_cast<char*>(e.c_str()));
        if (launch.ignoreInterrupt)
            ::signal(SIGINT, SIG_IGN);
        // Without SECBIT_NOROOT a root program gets every capability back on exec.
        if (launch.withoutCapabilities &&
            ((::geteuid() == 0 && ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT) != 0) ||
             !dropCapabilities()))
            ::_exit(97);
        const auto limit = [](int resource, rlim_t value) {
            struct rlimit lim {};
            ::getrlimit(resource, &lim);
            lim.rlim_cur = std::min(value, lim.rlim_max);
            return value == RLIM_INFINITY || ::setrlimit(resource, &lim) == 0;
        };
        if (!limit(RLIMIT_FSIZE, launch.fileSizeLimit) ||
            !limit(RLIMIT_AS, launch.addressSpaceLimit) ||
            !limit(RLIMIT_NOFILE, launch.openFilesLimit) ||
            (!launch.cwd.empty() && ::chdir(launch.cwd.c_str()) != 0))
            ::_exit(99);
        ::execv(argv[0], argv.data());
        ::_exit(98);
    }
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return r;
    }
    if (launch.onStarted)
        launch.onStarted(pid);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

} // namespace pellex::test
