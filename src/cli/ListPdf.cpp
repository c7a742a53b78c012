#include "cli/ListMain.h"

#include "output/PrinterCanvas.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {

bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& title,
                     std::string& error) {
    if (engine.rows.size() == 0) {
        error = "there is nothing to print";
        return false;
    }
    // Printing needs fonts, never a display. Only the program's name goes to Qt,
    // which would take "-display" or "-style" among the arguments for its own.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pellex-list";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Opened here by its exact bytes, which a Qt file name could not carry when
    // they are not UTF-8, and so a failure has its reason. Qt then writes the
    // same open file through /proc.
    const int fd = ::open(o.pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);

    // The printer the print window measures and prints with, writing a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(::access(viaProc.c_str(), W_OK) == 0
                                  ? QString::fromStdString(viaProc)
                                  : QFile::decodeName(QByteArray::fromStdString(o.pdf)));

    PrintRequest request;
    request.orientation = o.portrait ? PageOrientation::Portrait : PageOrientation::Landscape;
    request.headerChoice = o.header;
    request.footerChoice = o.footer;
    request.searchPath = title;
    if (o.spacing) {
        // Written by hand: printf would follow the locale's decimal comma.
        const long tenths = std::lround(*o.spacing * 10);
        request.spacing = (tenths < 0 ? "-" : "") + std::to_string(std::labs(tenths) / 10) + "." +
                          std::to_string(std::labs(tenths) % 10) + "0";
    }
    PrintResult result = PrintResult::Failed;
    error = "the PDF could not be written whole";
    try {
        result = printListing(printer, engine.rows, engine.options, engine.totals.maxPathLength,
                              request);
    } catch (const std::bad_alloc&) {
        // Reported like any failed write, and the half-written file goes.
        error = std::strerror(ENOMEM);
    }
    ::close(fd);
    if (result == PrintResult::Printed)
        return true;
    // A half-written PDF is of no use.
    if (regular)
        ::unlink(o.pdf.c_str());
    if (result == PrintResult::NothingToPrint)
        error = "there is nothing to print";
    return false;
}

} // namespace pellex
