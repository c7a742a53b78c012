// SPDX-License-Identifier: MIT
#include "cli/ListMain.h"

#include "output/PrinterCanvas.h"
#include "platform/OutputFile.h"

#include <QGuiApplication>
#include <QPrinter>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace pellex {

namespace {

bool descriptorsToSpare(int count) {
    int taken[16];
    int got = 0;
    while (got < count && got < 16 && (taken[got] = ::open("/", O_PATH | O_CLOEXEC)) >= 0)
        ++got;
    for (int i = 0; i < got; ++i)
        ::close(taken[i]);
    return got == count;
}

void dropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& title,
                     const std::function<bool()>& stopRequested, PdfOutcome& outcome) {
    if (engine.rows.size() == 0) {
        outcome.error = "there is nothing to print";
        return false;
    }
    // Opened here by its exact bytes, which a Qt file name could not carry when
    // they are not UTF-8, and so a failure has its reason.
    OutputFile file;
    if (o.pdf == "-")
        file.useStandardOutput();
    else if (file.open(o.pdf, OutputFile::NonRegular::Stream) != OutputFile::Opened::Ok) {
        outcome.error = std::strerror(errno);
        return false;
    }

    // Qt finds and reads fonts through files: with too few descriptors left it
    // would print in whatever font it could reach, or end the program.
    if (!descriptorsToSpare(6)) {
        outcome.error = std::string("the print font cannot be loaded: ") + std::strerror(EMFILE);
        file.discard();
        return false;
    }
    // Printing needs fonts, never a display. Only the program's name goes to Qt,
    // which would take "-display" or "-style" among the arguments for its own.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        // Qt's own warnings (a missing runtime folder, fonts) are not for the user of
        // a command-line tool.
        if (!std::getenv("PELLEX_DEBUG"))
            qInstallMessageHandler(dropQtMessage);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pellex-list";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // The printer the print window measures and prints with, writing a PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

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
    PrintControl control;
    control.pdfFile = &file;
    control.stopRequested = stopRequested;
    PrintResult result = PrintResult::Failed;
    try {
        result = printListing(printer, engine.rows, engine.options, engine.totals.maxPathLength,
                              request, {}, &outcome.error, &control);
    } catch (const std::bad_alloc&) {
        // The document is abandoned already; the file goes with the OutputFile.
        file.discard();
        outcome.outOfMemory = true;
        outcome.rowsPrinted = control.rowsPrinted;
        return false;
    }
    switch (result) {
    case PrintResult::Printed:
        if (file.commit())
            return true;
        outcome.error = std::strerror(errno);
        return false;
    case PrintResult::Stopped:
        outcome.stopped = true;
        return false;
    case PrintResult::NothingToPrint:
        outcome.error = "there is nothing to print";
        return false;
    case PrintResult::Failed:
        if (outcome.error.empty())
            outcome.error = "the PDF could not be written whole";
        return false;
    }
    return false;
}

} // namespace pellex
