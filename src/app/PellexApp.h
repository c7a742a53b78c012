#pragma once

#include <QApplication>
#include <exception>
#include <utility>

namespace pellex {

// Shows what an escaping exception says in the standard error box.
void ShowException(const std::exception& e);
void ShowUnknownException();

// Runs f; an exception that leaves it is shown in the standard error box
// instead of unwinding into Qt, and the program goes on.
template <class F> void Guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnknownException();
    }
}

// The application object: titles the program and installs the Qt services for
// the engine. An exception from any event handler is shown and the program goes on.
class PellexApp : public QApplication {
    Q_OBJECT
public:
    PellexApp(int& argc, char** argv);
    ~PellexApp() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pellex
