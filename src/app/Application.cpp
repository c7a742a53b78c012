#include "app/Application.h"

#include "app/Glyphs.h"
#include "platform/QtAppServices.h"

namespace pellex {

namespace {
QtAppServices services;
} // namespace

void showException(const std::exception& e) {
    QtAppServices::showError(QString::fromUtf8(e.what()));
}

void showUnknownException() {
    QtAppServices::showError(QStringLiteral("An unknown error occurred."));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("pellex"));
    setApplicationDisplayName(QStringLiteral("Trelm Pellex"));
    setWindowIcon(glyphIcon(Glyph::Program));
    setAppServices(&services);
}

Application::~Application() {
    setAppServices(nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace pellex
