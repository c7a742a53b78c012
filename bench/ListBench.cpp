// SPDX-License-Identifier: MIT
// Times sorting and filtering the list model over a million stored rows, as a
// click on a column heading and a keystroke in the filter field do: wall clock
// as min, median and max of five runs, and the median CPU time.
//
//   pellex_bench_list [ROWS]    (default 1000000)
//
// Two shapes of listing: a tree of directories of 5 to 200 files each (as real
// trees are), and one directory holding every file (the worst case). Names sort
// by the collation of en_US and, for comparison, of the C locale (code points).
// The filters are names and wildcards, then terms that read each row's facts.
#include "Timing.h"
#include "app/ListingModel.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "search/FieldFormat.h"
#include "search/ListingStore.h"

#include <QApplication>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace pellex;
using namespace pellex::bench;

namespace {

// Wall times of several runs of f, each after reset, as min/median/max, and
// the median CPU time.
struct Times {
    double min, median, max, cpu;
};
template <class Reset, class F> Times timed(Reset reset, F f, int runs = 5) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        reset();
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        f();
        cpu.push_back(cpuMs() - c0);
        wall.push_back(msSince(t0));
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall.front(), wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2]};
}

void print(const char* what, const Times& t, const char* tail = "") {
    std::printf("  %-34s %6.0f /%6.0f /%6.0f ms wall, %6.0f ms CPU%s\n", what, t.min, t.median,
                t.max, t.cpu, tail);
}

// Typical rows with every option on, in directories of `minFiles` to `maxFiles`,
// stored with their facts as a walk stores them.
void fillRows(ListingStore& store, size_t n, size_t minFiles, size_t maxFiles) {
    static const char* words[] = {"report", "Budget", "photo", "notes",   "IMG",   "summary",
                                  "data",   "Backup", "été",   "invoice", "draft", "Zeta"};
    static const char* extensions[] = {".pdf", ".txt", ".jpg", ".cpp", ".csv", ".odt"};
    std::mt19937_64 random(42);
    FormatOptions options;
    std::string name, path, created, access, written, sizeKB, sizeBytes;
    size_t dir = 0;
    while (store.size() < n) {
        const std::string heading = "/home/user/projects/tree/dir" + std::to_string(dir++) + "/";
        store.row({heading, "", "", "", "Directory", "", ""}, {RowKind::Directory, heading});
        const size_t files = minFiles + random() % (maxFiles - minFiles + 1);
        uint64_t total = 0;
        for (size_t f = 0; f < files && store.size() < n; ++f) {
            name = std::string(words[random() % std::size(words)]) + "_" +
                   std::to_string(random() % 100000) + extensions[random() % std::size(extensions)];
            // Times between 1995 and 2025, sizes up to 100 MB.
            const uint64_t base = 125911584000000000ULL;
            auto time = [&] { return base + random() % (30ULL * 365 * 86400 * 10000000ULL); };
            DirEntry e;
            e.Name = name;
            e.Size = random() % 100000000;
            e.Mode = S_IFREG | 0644;
            e.Attributes = kAttrArchive;
            const uint64_t times[] = {time(), time(), time()};
            uint64_t* fileTimes[] = {&e.CreationTime, &e.LastAccessTime, &e.LastWriteTime};
            struct timespec* exact[] = {&e.CreationExact, &e.LastAccessExact, &e.LastWriteExact};
            for (int t = 0; t < 3; ++t) {
                *fileTimes[t] = times[t];
                exact[t]->tv_sec = time_t(times[t] / 10000000 - kFileTimeUnixEpochSeconds);
                exact[t]->tv_nsec = long(times[t] % 10000000 * 100);
            }
            total += e.Size;
            created.clear(), access.clear(), written.clear(), sizeKB.clear(), sizeBytes.clear();
            appendFileTime(times[0], options, created);
            appendFileTime(times[1], options, access);
            appendFileTime(times[2], options, written);
            appendSizeKB(e.Size, sizeKB);
            appendSizeBytes(e.Size, sizeBytes);
            path = heading + name;
            store.row({path, created, access, written, "Archived/File", sizeKB, sizeBytes},
                      {RowKind::File, path, name, &e});
        }
        if (store.size() < n)
            store.append(
                {"Sub Total = " + std::to_string(total) + " Bytes", "", "", "", "", "", ""},
                RowKind::SubTotal);
    }
}

void run(const char* shape, const ListingStore& store) {
    ListingModel model(store);
    model.setRoot("/home/user/projects/tree/");
    model.showRows(store.size());
    std::printf("%s, %zu rows (min / median / max of 5 runs):\n", shape, store.size());
    struct Sort {
        const char* what;
        Column column;
        const char* locale;
    };
    const Sort sorts[] = {{"sort by name (en_US collation)", Column::Path, "en_US"},
                          {"sort by name (C locale)", Column::Path, "C"},
                          {"sort by written (time)", Column::Written, "C"},
                          {"sort by size in bytes", Column::SizeByte, "C"},
                          {"sort by attributes", Column::Attribute, "C"}};
    for (const Sort& s : sorts) {
        QLocale::setDefault(QLocale(QString::fromLatin1(s.locale)));
        print(s.what, timed([&] { model.sort(-1); },
                            [&] { model.sort(int(s.column), Qt::AscendingOrder); }));
    }
    QLocale::setDefault(QLocale::c());
    model.sort(-1);
    for (const char* filter :
         {"*.pdf", "report", "été", "[ab]*.txt", "no such name", "*é*é*é*0*0*0",
          "[^x]*a*a*a*a*0*0*0*0*0*0", "*.pdf -report*", "size>90M", "written<2000-01-01",
          "*.pdf size>50M written>2020-01-01", "path:dir1*/*", "type:d"}) {
        const Times t = timed([&] { model.setFilter({}); },
                              [&] { model.setFilter(QString::fromUtf8(filter)); });
        const std::string what = std::string("filter ") + filter;
        const std::string shown = ", " + std::to_string(model.rowCount()) + " rows shown";
        print(what.c_str(), t, shown.c_str());
    }
    model.setFilter(QStringLiteral("*.pdf"));
    print("sort by size, filter *.pdf",
          timed([&] { model.sort(-1); },
                [&] { model.sort(int(Column::SizeByte), Qt::DescendingOrder); }));
}

} // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const size_t n = argc > 1 ? size_t(std::atoll(argv[1])) : 1000000;
    {
        ListingStore store;
        fillRows(store, n, 5, 200);
        run("Tree of directories of 5 to 200 files", store);
    }
    {
        ListingStore store;
        fillRows(store, n, n, n);
        run("One directory of every file", store);
    }
    return 0;
}
