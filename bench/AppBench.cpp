// Times the window's display of a large store, the export writer, and a whole
// search through the window against the engine walk alone.
//
//   pellex_bench_app [TREE]     (TREE: the synthetic tree of pellex_make_tree)
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "output/Export.h"
#include "platform/QtAppServices.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace pellex;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void fillTypicalRows(ListingStore& rows, size_t n) {
    std::string path;
    for (size_t i = 0; i < n; ++i) {
        path = "/home/user/projects/pellex/src/search/file_" + std::to_string(i) + ".cpp";
        rows.append({path, "4:26:12 PM Wed 16 Aug 2000", "9:05:03 AM Tue 2 Feb 1999",
                     "11:59:59 PM Fri 31 Dec 2004", "Archived/File", "123KB", "123456"});
    }
}

void searchThroughWindow(MainWindow& w, const std::string& dir) {
    QTimer::singleShot(0, &w, [dir] {
        auto* chooser = qobject_cast<DirectoryChooser*>(QApplication::activeModalWidget());
        chooser->setDirectory(dir);
        chooser->accept();
    });
    w.chooseDirectory();
}

} // namespace

int main(int argc, char** argv) {
    // Never touch the user's settings.
    char tmpl[] = "/tmp/pellex-bench-XXXXXX";
    setenv("XDG_CONFIG_HOME", mkdtemp(tmpl), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QtAppServices services;
    setAppServices(&services);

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
        engine.fileCount = engine.dirCount = 0;
        engine.subTotalBytes = engine.maxPathLength = 0;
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
