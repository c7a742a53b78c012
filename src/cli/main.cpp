#include "cli/ListMain.h"
#include "platform/InstallDir.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#ifdef PELLEX_LIST_PRINT
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strncmp(argv[i], "--pdf", 5) == 0;
    std::unique_ptr<QCoreApplication> app;
#ifdef PELLEX_LIST_PRINT
    // Printing needs fonts, never a display.
    if (pdf) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
#else
    // Text needs Qt Core only, which keeps a listing of any size within a few
    // megabytes; printing and the libraries it loads live in a program of their own.
    if (pdf) {
        const std::string printer = pellex::libexecFile("pellex-list-print");
        ::execv(printer.c_str(), argv);
        std::fprintf(stderr, "pellex-list: cannot run '%s': %s\n", printer.c_str(),
                     std::strerror(errno));
        return 1;
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName("pellex-list");
    QCoreApplication::setApplicationVersion(PELLEX_VERSION);
#ifdef PELLEX_LIST_PRINT
    return pellex::runList(args, &pellex::printListingPdf);
#else
    return pellex::runList(args);
#endif
}
