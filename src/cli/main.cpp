#include "cli/ListMain.h"

#include <QGuiApplication>
#include <memory>

int main(int argc, char** argv) {
    QStringList args;
    bool pdf = false;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        pdf = pdf || args.back().startsWith("--pdf");
    }
    // Printing needs fonts, never a display; plain text needs neither.
    std::unique_ptr<QCoreApplication> app;
    if (pdf) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("pellex-list");
    QCoreApplication::setApplicationVersion(PELLEX_VERSION);
    return pellex::runList(args);
}
