// SPDX-License-Identifier: MIT
// Opens the print preview of a large synthetic listing from the print window and
// reports the longest stall of the event loop until the first page shows, that
// time, and the memory before, while and after the preview is open.
//   pellex_preview_bench [rows] [--grab page.png]
#include "dialogs/PreviewPages.h"
#include "dialogs/PrintPreview.h"
#include "dialogs/PrintWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace pellex;

namespace {

// VmRSS and VmHWM of this process in MB.
std::pair<double, double> memoryMb() {
    std::ifstream status("/proc/self/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atof(line.c_str() + 6) / 1024;
    }
    return {rss, peak};
}

void printMemory(const char* when) {
    const auto [rss, peak] = memoryMb();
    std::printf("%-28s RSS %7.1f MB, peak %7.1f MB\n", when, rss, peak);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    long rows = 200000;
    QString grab;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc)
            grab = QString::fromLocal8Bit(argv[++i]);
        else
            rows = std::atol(argv[i]);
    }

    // The listing of bench/print/PrintBench.cpp: folders of 48 files and a sub-total.
    Search search;
    std::string path;
    for (long i = 0; i < rows; ++i) {
        if (i % 50 == 0) {
            path = "/srv/data/project" + std::to_string(i / 50) + "/";
            search.rows.append({path, "", "", "", "Directory", "", ""}, RowKind::Directory);
            continue;
        }
        if (i % 50 == 49) {
            search.rows.append({"Sub Total = 1234567 Bytes", "", "", "", "", "", ""});
            continue;
        }
        const std::string name = path + "file_" + std::to_string(i) + ".txt";
        search.rows.append({name, "13:45:10 Unknown", "8:01:59 3/5/1999", "13:45:10 Unknown",
                            "Archived/File", std::to_string(i * 37 % 1000) + "KB",
                            std::to_string(i * 37 % 1000000)});
        search.totals.maxPathLength =
            std::max<uint32_t>(search.totals.maxPathLength, uint32_t(name.size()));
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QStringLiteral("/tmp/pellex_preview_bench.pdf"));
    PrintWindow window(nullptr, search, "/srv/data/", std::move(printer));
    window.show();
    app.processEvents();
    printMemory("print window open:");

    // The event loop's longest gap between ticks of a 10 ms timer.
    QElapsedTimer clock;
    qint64 lastTick = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });

    qint64 firstPageMs = -1, stallMs = 0;
    int pageCount = 0;
    QTimer::singleShot(0, &window, [&] {
        clock.start();
        lastTick = 0;
        ticker.start();
        // The preview is up once the button's handler runs its event loop.
        QTimer::singleShot(0, &window, [&] {
            auto* preview = window.findChild<PrintPreview*>();
            auto* pages = preview ? preview->findChild<PreviewPages*>() : nullptr;
            if (!pages) {
                std::fprintf(stderr, "no preview\n");
                std::exit(1);
            }
            QObject::connect(pages, &PreviewPages::pagePainted, preview, [&, preview, pages] {
                if (firstPageMs >= 0)
                    return;
                firstPageMs = clock.elapsed();
                stallMs = std::max(longest, firstPageMs - lastTick);
                pageCount = pages->pageCount();
                QTimer::singleShot(100, preview, [&, preview, pages] {
                    printMemory("preview showing page 1:");
                    if (!grab.isEmpty())
                        pages->grab().save(grab);
                    preview->reject();
                });
            });
        });
        // Returns once the preview is closed.
        window.findChild<QPushButton*>(QStringLiteral("previewButton"))->click();
        ticker.stop();
        app.quit();
    });
    app.exec();
    app.processEvents();
    printMemory("preview closed:");
    std::printf("%ld rows, %d pages: first page shown %lld ms after Preview, longest stall "
                "%lld ms\n",
                rows, pageCount, static_cast<long long>(firstPageMs),
                static_cast<long long>(stallMs));
    return 0;
}
