#include "app/Application.h"

#include "app/Glyphs.h"
#include "platform/QtAppServices.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pellex {

namespace {
QtAppServices services;
} // namespace

void showException(const std::exception& e) {
    QtAppServices::showError(QString::fromUtf8(e.what()));
}

void showUnknownException() {
    QtAppServices::showError(
        QCoreApplication::translate("Application", "An unknown error occurred."));
}

QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator.release();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("pellex"));
    // Not the display name: Qt would append it to every window title.
    QtAppServices::setErrorCaption(QStringLiteral("Trelm Pellex"));
    setWindowIcon(glyphIcon(Glyph::Program));
    setAppServices(&services);
    installQtTranslations(*this, QLocale());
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
