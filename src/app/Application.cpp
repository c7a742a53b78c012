// SPDX-License-Identifier: MIT
#include "app/Application.h"

#include "app/Glyphs.h"
#include "app/TerminationSignals.h"
#include "dialogs/MessageBoxes.h"
#include "platform/ErrorText.h"
#include "platform/InstallDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pellex {

void showException(const std::exception& e) {
    MessageBoxes::showError(QString::fromUtf8(e.what()));
}

void showUnknownException() {
    MessageBoxes::showError(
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

QTranslator* installProgramTranslation(QCoreApplication& app, const QLocale& locale) {
    const QString folder =
        QFile::decodeName(QByteArray::fromStdString(dataDir())) + QStringLiteral("/translations");
    auto translator = std::make_unique<QTranslator>(&app);
    bool loaded = false;
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // English is what the program speaks untranslated: a language the user
        // ranks below it is not taken.
        if (language == QLatin1String("en") || language.startsWith(QLatin1String("en_")))
            break;
        if ((loaded = translator->load(QStringLiteral("pellex_") + language, folder)))
            break;
    }
    loaded = loaded && QCoreApplication::installTranslator(translator.get());
    // Without a translation the sentences are English, and so must be the
    // system's error texts in them.
    setEnglishErrorTexts(!loaded);
    return loaded ? translator.release() : nullptr;
}

QIcon programIcon() {
    const QString id = QStringLiteral(PELLEX_APP_ID);
    const QString icons = QFile::decodeName(QByteArray::fromStdString(dataDir())) + "/../icons";
    QIcon files;
    const QDir hicolor(icons + "/hicolor");
    for (const QString& size : hicolor.entryList({"*x*"}, QDir::Dirs)) {
        const QString file = hicolor.filePath(size + "/apps/" + id + ".png");
        if (QFileInfo::exists(file))
            files.addFile(file,
                          QSize(size.section('x', 0, 0).toInt(), size.section('x', 1).toInt()));
    }
    // Found by the theme even under a prefix the desktop does not search.
    if (hicolor.exists())
        QIcon::setThemeSearchPaths(QStringList{QDir::cleanPath(icons)} + QIcon::themeSearchPaths());
    return QIcon::fromTheme(id, files.isNull() ? glyphIcon(Glyph::Program) : files);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("pellex"));
    // Not the display name: Qt would append it to every window title.
    MessageBoxes::setErrorCaption(QStringLiteral("Trelm Pellex"));
    // The Wayland app id, which finds the desktop entry and so the icon and name.
    setDesktopFileName(QStringLiteral(PELLEX_APP_ID));
    setWindowIcon(programIcon());
    installQtTranslations(*this, QLocale());
    installProgramTranslation(*this, QLocale());
    new TerminationSignals(this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace pellex
