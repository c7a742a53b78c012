/*
 * Connects the Qt application object to the engine: the constructor registers the file's services
 * object, the destructor withdraws it, and notify sends events through Guarded, whose handlers end
 * in the two error boxes.
 */
#include "app/PellexApp.h"

#include "app/Glyphs.h"
#include "platform/QtAppServices.h"

namespace pellex {

namespace {
QtAppServices services;
} // namespace

void ShowException(const std::exception& e) {
    QtAppServices::ShowError(QString::fromUtf8(e.what()));
}

void ShowUnknownException() {
    QtAppServices::ShowError(QStringLiteral("An unknown error occurred."));
}

PellexApp::PellexApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("pellex"));
    setApplicationDisplayName(QStringLiteral("Trelm Pellex"));
    setWindowIcon(GlyphIcon(Glyph::Program));
    SetApp(&services);
}

PellexApp::~PellexApp() {
    SetApp(nullptr);
}

bool PellexApp::notify(QObject* receiver, QEvent* event) {
    // Stays false when a handler throws, so Qt sees the event as unhandled.
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace pellex
