// SPDX-License-Identifier: MIT
// Prints a synthetic listing of directory headings, files and sub-totals to a PDF
// file with a header and a footer, and reports pages per second.
#include "output/PrinterCanvas.h"

#include <QApplication>
#include <QPrinter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pellex;

// Builds all rows in memory, times a single printListing call over them, then counts the pages and
// times a ColumnTexts scan of the same rows as a separate figure. A result other than Printed ends
// the run with status 1 before any figure is reported.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first; a
    // value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const std::string out = argc > 2 ? argv[2] : "/tmp/pellex_print_bench.pdf";

    Search options;
    std::string path;
    for (long i = 0; i < rows; ++i) {
        // Rows come in blocks of 50: remainder 0 is the heading, 1 to 48 are files, 49 is the
        // sub-total. Row 50 therefore starts project1, and 100000 rows make 2000 folders.
        if (i % 50 == 0) {
            path = "/srv/data/project" + std::to_string(i / 50) + "/";
            options.rows.append({path, "", "", "", "Directory", "", ""});
            continue;
        }
        if (i % 50 == 49) {
            options.rows.append({"Sub Total = 1234567 Bytes", "", "", "", "", "", ""});
            continue;
        }
        const std::string name = path + "file_" + std::to_string(i) + ".txt";
        // Varies the digits from row to row but repeatably: row 30001 gives 1110037, so 110037
        // here and 37KB in the column before it.
        const std::string size = std::to_string(i * 37 % 1000000);
        options.rows.append({name, "13:45:10 Unknown", "8:01:59 3/5/1999", "13:45:10 Unknown",
                             "Archived/File", std::to_string(i * 37 % 1000) + "KB", size});
        // Tracks the longest file name, folder included; row 1, /srv/data/project0/file_1.txt,
        // gives 29.
        options.totals.maxPathLength =
            std::max<uint32_t>(options.totals.maxPathLength, uint32_t(name.size()));
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    PrintRequest request;
    request.headerChoice = 1;
    request.footerChoice = 3;
    request.searchPath = "/srv/data/";

    const auto start = std::chrono::steady_clock::now();
    const PrintResult result =
        printListing(printer, options.rows, options.options, options.totals.maxPathLength, request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != PrintResult::Printed) {
        std::fprintf(stderr, "printing failed\n");
        return 1;
    }
    // Counted after the clock is read, so this pass does not add to the printing time.
    const int pages = countPages(options.rows, readPageMetrics(printer), true, true);

    // Reading every row for the widest texts, as the print window does when it opens.
    const auto scanStart = std::chrono::steady_clock::now();
    const ColumnTexts texts(options.rows, options.totals.maxPathLength, printer);
    const double scanSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - scanStart).count();
    std::printf("widest texts of %ld rows found in %.3f s\n", rows, scanSeconds);
    std::printf("%ld rows, %d pages at %d dpi in %.2f s: %.0f pages/s, %.0f rows/s -> %s\n", rows,
                pages, printer.resolution(), seconds, pages / seconds, rows / seconds, out.c_str());
    return 0;
}
