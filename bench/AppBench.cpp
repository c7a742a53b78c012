// SPDX-License-Identifier: MIT
// Times the window's display of a large store, the export writer, and a whole
// search through the window against the engine walk alone.
//
//   pellex_bench_app [TREE]     (TREE: the synthetic tree of pellex_make_tree)
//   pellex_bench_app --display ROWS   the window with ROWS generated rows
//   pellex_bench_app --share DIR      a search through the window alone, and how
//                                     often the status window shows the count
#include "Timing.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "output/Export.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pellex;
using namespace pellex::bench;

namespace {

void fillTypicalRows(ListingStore& rows, size_t n) {
    std::string path;
    for (size_t i = 0; i < n; ++i) {
        path = "/home/user/projects/pellex/src/search/file_" + std::to_string(i) + ".cpp";
        rows.append({path, "4:26:12 PM Wed 16 Aug 2000", "9:05:03 AM Tue 2 Feb 1999",
                     "11:59:59 PM Fri 31 Dec 2004", "Archived/File", "123KB", "123456"});
    }
}

// Resident memory of the process in bytes.
size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// The window showing n generated rows: the time from the end of the walk to the
// rows in the view, the memory of the store and the view together per row, and
// the longest repaint while scrolling through them.
int displayBench(size_t n) {
    MainWindow w;
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();
    auto* view = w.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    const size_t before = residentBytes();
    auto t0 = Clock::now();
    fillTypicalRows(w.search().rows, n);
    const double fill = msSince(t0);
    const size_t stored = residentBytes();
    t0 = Clock::now();
    w.showSearchResults();
    QCoreApplication::processEvents(); // the view lays out what it was given
    view->viewport()->repaint();
    const double display = msSince(t0);
    const size_t shown = residentBytes();
    std::printf("%zu rows: made in %.0f ms; display %.0f ms (%d rows in the view)\n", n, fill,
                display, w.listingModel()->rowCount());
    std::printf("  memory per row: store %.1f bytes (reserved %.1f), view and model %.1f, "
                "together %.1f bytes\n",
                double(stored - before) / double(n),
                double(w.search().rows.reservedBytes()) / double(n),
                double(shown - stored) / double(n), double(shown - before) / double(n));
    // Scrolling: a page at a time from the top, then jumps across the whole list,
    // each step painted; a step of more than about 100 ms would be a visible stall.
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> steps;
    auto step = [&](int value) {
        auto s0 = Clock::now();
        bar->setValue(value);
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        steps.push_back(msSince(s0));
    };
    for (int i = 0; i < 50; ++i)
        step(bar->value() + bar->pageStep());
    for (int i = 0; i <= 50; ++i)
        step(int(int64_t(bar->maximum()) * ((i * 37) % 51) / 50));
    step(bar->maximum());
    std::sort(steps.begin(), steps.end());
    std::printf("  scrolling: %zu steps, median %.1f ms, slowest %.1f ms\n", steps.size(),
                steps[steps.size() / 2], steps.back());
    // Sorted by size, as a heading click sorts: the time to the sorted rows in the
    // view, and the memory while the model keeps its order of row numbers.
    // (Every generated row has the same size: the time is that of reading the
    // keys and ordering them, not of many exchanges.)
    t0 = Clock::now();
    w.listingModel()->sort(int(Column::SizeByte), Qt::DescendingOrder);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    const double sort = msSince(t0);
    const size_t sorted = residentBytes();
    w.listingModel()->sort(-1);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    const size_t walkOrder = residentBytes();
    std::printf("  sorted by size in %.0f ms; memory per row while sorted %.1f bytes, back in "
                "walk order %.1f\n",
                sort, double(sorted - before) / double(n), double(walkOrder - before) / double(n));
    return 0;
}

void searchThroughWindow(MainWindow& w, const std::string& dir) {
    QTimer::singleShot(0, &w, [dir] {
        auto* chooser = qobject_cast<DirectoryChooser*>(QApplication::activeModalWidget());
        chooser->setDirectory(dir);
        chooser->accept();
    });
    w.chooseDirectory();
}

// Paints of the status window's count of entries read: how many, and the
// longest time between two while the walk runs.
class CountPaints : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            watched->objectName() == QStringLiteral("entriesReadLabel")) {
            const auto now = Clock::now();
            if (paints++ > 0)
                longest = std::max(longest,
                                   std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        return false;
    }
    int paints = 0;
    double longest = 0;
    Clock::time_point last;
};

int shareBench(const std::string& dir) {
    for (int round = 0; round < 2; ++round) { // the first warms what can be warmed
        MainWindow w;
        w.show();
        w.search().options = {};
        CountPaints counter;
        qApp->installEventFilter(&counter);
        auto t0 = Clock::now();
        searchThroughWindow(w, dir);
        QCoreApplication::processEvents();
        const double window = msSince(t0);
        qApp->removeEventFilter(&counter);
        std::printf("%s search through the window: %.0f ms, %zu rows; the count painted %d "
                    "times, at most %.0f ms apart\n",
                    round ? "measured" : "warm-up", window, w.search().rows.size(), counter.paints,
                    counter.longest);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Never touch the user's settings.
    char tmpl[] = "/tmp/pellex-bench-XXXXXX";
    setenv("XDG_CONFIG_HOME", mkdtemp(tmpl), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--display")
        return displayBench(std::stoul(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--share")
        return shareBench(argv[2]);

    {
        Search o;
        fillTypicalRows(o.rows, 1000000);
        const char* out =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/pellex-bench.csv" : "/tmp/pellex-bench.csv";
        auto t0 = Clock::now();
        ExportResult r = writeListingFile(out, o.rows, o.options, ExportType::Comma);
        std::printf("export of 1000000 rows to %s: %.0f ms (%s)\n", out, msSince(t0),
                    r == ExportResult::Written ? "written" : "FAILED");
        unlink(out);
    }
    {
        MainWindow w;
        w.show();
        fillTypicalRows(w.search().rows, 1000000);
        auto t0 = Clock::now();
        w.showSearchResults();
        QCoreApplication::processEvents(); // the view lays out what it was given
        std::printf("display of 1000000 rows: %.0f ms (%d rows in the view)\n", msSince(t0),
                    w.listingModel()->rowCount());
    }
    if (argc > 1) {
        const std::string tree = argv[1];
        Search engine;
        engine.searchTree(tree + "/"); // warm the cache
        engine.rows.clear();
        engine.totals.reset();
        auto t0 = Clock::now();
        engine.searchTree(tree + "/");
        const double walk = msSince(t0);

        MainWindow w;
        w.show();
        w.search().options = {};
        t0 = Clock::now();
        searchThroughWindow(w, tree);
        QCoreApplication::processEvents();
        const double window = msSince(t0);
        std::printf("engine walk: %.0f ms, search through the window: %.0f ms, ratio %.2f "
                    "(%zu rows)\n",
                    walk, window, window / walk, w.search().rows.size());
    }
    return 0;
}
