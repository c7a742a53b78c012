// SPDX-License-Identifier: MIT
// Times the tree walk with all fifteen format flags on against bfs and find
// printing comparable fields, on a warm cache, and measures the result store's
// bytes per row.
//
//   pellex_bench_walk DIR [benchmark options]   compare and report
//   pellex_bench_walk --walk-once DIR            one walk, for strace -c

#include "search/Search.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

std::string treeDir;

// What a status window costs the walk: the calls, not the painting.
class NullStatus : public pellex::SearchStatus {
public:
    void setCaption(const std::string&) override {}
    void setStatusText(std::string_view text) override { last_ = text.size(); }
    bool cancelRequested() const override { return false; }

private:
    size_t last_ = 0;
};

// Clearing rows and totals first keeps repeated walks from adding up in one Search. The address of
// status stays in o after the return, so status must outlive any further search with o.
void walkOnce(pellex::Search& o, NullStatus& status) {
    o.rows.clear();
    o.totals.reset();
    o.status = &status;
    o.searchTree(treeDir);
}

// One Search serves all iterations, so the counters, read after the loop, describe the last walk
// alone.
void BM_PellexTreeWalk(benchmark::State& state) {
    pellex::Search o;
    NullStatus status;
    for (auto _ : state)
        walkOnce(o, status);
    state.counters["rows"] = double(o.rows.size());
    state.counters["files"] = o.totals.files;
    state.counters["bytes/row"] = double(o.rows.reservedBytes()) / double(o.rows.size());
}

// Starting the shell is part of each timed iteration. A non-zero exit status marks the run as
// failed, so a find that meets one unreadable directory yields no time.
void runCommand(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
    }
}

void BM_Bfs(benchmark::State& state) {
    // The doubled backslash leaves \n for bfs itself to expand. Birth time, %B+, is asked of bfs
    // but not of find.
    runCommand(state,
               "bfs '" + treeDir + "' -printf '%p, %B+, %A+, %T+, %M, %k, %s\\n' > /dev/null");
}

void BM_Find(benchmark::State& state) {
    runCommand(state, "find '" + treeDir + "' -printf '%p, %A+, %T+, %M, %k, %s\\n' > /dev/null");
}

// A million rows of about 140 characters, as a typical listing has them.
void BM_StoreBytesPerRow(benchmark::State& state) {
    const int rows = 1000000;
    double bytesPerRow = 0, textPerRow = 0;
    for (auto _ : state) {
        pellex::ListingStore store;
        std::string path;
        size_t text = 0;
        for (int i = 0; i < rows; ++i) {
            // The last row, i = 999999, falls in module26 and has a path of 47 characters; with
            // the other six texts (24, 22, 24, 13, 5 and 6) it comes to 141.
            path = "/home/user/projects/src/module" + std::to_string(i % 97) + "/file" +
                   std::to_string(i) + ".cpp";
            pellex::ListingRow row{path,
                                   "16:26:12 Wed 16 Aug 2000",
                                   "9:05:03 Tue 2 Feb 1999",
                                   "23:59:59 Fri 31 Dec 2004",
                                   "Archived/File",
                                   "988KB",
                                   "987654"};
            for (int c = 0; c < pellex::ColumnCount; ++c)
                text += row.field(pellex::Column(c)).size();
            store.append(row);
        }
        bytesPerRow = double(store.reservedBytes()) / rows;
        textPerRow = double(text) / rows;
    }
    state.counters["bytes/row"] = bytesPerRow;
    state.counters["text/row"] = textPerRow;
}

// Keeps the mean time per iteration of each benchmark for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Failed runs are left out, so main finds no entry for them and prints no ratio. The key is
    // the bare registered name, without the suffixes the console shows for minimum time and real
    // time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations > 0 && !r.error_occurred)
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    // Times are in each benchmark's own unit, milliseconds as registered in main; the ratios hold
    // only while the three share one unit.
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    // This returns before the library is set up and before the warming walk, so that a trace
    // counts the calls of one walk.
    if (argc == 3 && std::string(argv[1]) == "--walk-once") {
        treeDir = std::string(argv[2]) + "/";
        pellex::Search o;
        NullStatus status;
        walkOnce(o, status);
        std::printf("rows %zu files %d dirs %d\n", o.rows.size(), o.totals.files, o.totals.dirs);
        return 0;
    }
    // Initialize takes its own options out of argv and lowers argc, so the check for a lone DIR
    // must follow it.
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellex_bench_walk DIR [benchmark options]\n"
                             "       pellex_bench_walk --walk-once DIR\n");
        return 2;
    }
    treeDir = std::string(argv[1]) + "/";
    // Warm the cache before anything is timed.
    {
        pellex::Search o;
        NullStatus status;
        walkOnce(o, status);
    }
    // Wall clock is used because bfs and find run in child processes, whose CPU time is not in
    // this process's figure.
    benchmark::RegisterBenchmark("PellexTreeWalk", BM_PellexTreeWalk)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(5);
    benchmark::RegisterBenchmark("Bfs", BM_Bfs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(5);
    benchmark::RegisterBenchmark("Find", BM_Find)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(5);
    benchmark::RegisterBenchmark("StoreBytesPerRow", BM_StoreBytesPerRow)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    // A filter option can leave a benchmark out, and operator[] would then insert 0 and spoil the
    // division. A walk of 300 ms against 400 ms for bfs prints 0.750.
    if (s.count("PellexTreeWalk") && s.count("Bfs") && s.count("Find"))
        std::printf("\nratio walk/bfs %.3f (target <= 1.0), walk/find %.3f\n",
                    s["PellexTreeWalk"] / s["Bfs"], s["PellexTreeWalk"] / s["Find"]);
    benchmark::Shutdown();
    return 0;
}
