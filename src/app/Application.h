// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QIcon>
#include <exception>

class QLocale;
class QTranslator;
#include <utility>

namespace pellex {

// Shows what an escaping exception says in the standard error box.
void showException(const std::exception& e);
void showUnknownException();

// Runs f; an exception that leaves it is shown in the standard error box
// instead of unwinding into Qt, and the program goes on.
template <class F> void guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
}

// Loads Qt's own translations (the file and print dialogs, the standard buttons)
// for the locale and installs them in app, which owns them; null when there are
// none for that locale.
QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& locale);

// Loads the program's own translation for the first of the locale's languages it
// has one for (from share/pellex/translations beside the program) and installs it
// in app, which owns it; null when there is none, and the window speaks English.
// The system's error texts follow: English without a translation, else the C
// library's in its locale.
QTranslator* installProgramTranslation(QCoreApplication& app, const QLocale& locale);

// The program's icon at every size the hicolor theme holds: from the icon theme,
// or from the hicolor files installed beside the program's data (share/icons
// beside share/pellex, in the build tree as in an installed tree).
QIcon programIcon();

// The application object: titles the program, names its desktop entry and
// installs the Qt services for the engine. An exception from any event handler is
// shown and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pellex
