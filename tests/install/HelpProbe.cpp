// SPDX-License-Identifier: MIT
// A Qt generic plugin that the staged-install check loads into the installed
// pellex (QT_QPA_GENERIC_PLUGINS=pellexhelpprobe). Once the main window shows, it
// opens Help from the menu, writes the text the help window shows to the file
// named by PELLEX_PROBE_OUT, and closes both windows, so the program ends as a
// user would end it. Nothing of it is installed.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class Probe : public QObject {
public:
    Probe() {
        clock_.start();
        QTimer::singleShot(0, this, [this] { waitForWindow(); });
    }

private:
    void waitForWindow() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(w);
            if (window && window->isVisible()) {
                openHelp(window);
                return;
            }
        }
        retry(&Probe::waitForWindow);
    }

    void openHelp(QMainWindow* window) {
        QAction* help = nullptr;
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == QLatin1String("&Help"))
                help = a;
        if (!help)
            return finish("no Help command in the menus", window);
        window_ = window;
        // Help runs modally: the help window is read from inside its own loop.
        QTimer::singleShot(0, this, [this] { readHelp(); });
        help->trigger();
        window->close();
    }

    void readHelp() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* text = dialog ? dialog->findChild<QPlainTextEdit*>() : nullptr;
        if (!text)
            return retry(&Probe::readHelp);
        finish(text->toPlainText(), nullptr);
        dialog->accept();
    }

    void retry(void (Probe::*step)()) {
        if (clock_.elapsed() > 30000)
            return finish("timed out", window_);
        QTimer::singleShot(100, this, [this, step] { (this->*step)(); });
    }

    void finish(const QString& text, QWidget* toClose) {
        QFile out(qEnvironmentVariable("PELLEX_PROBE_OUT"));
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
        if (toClose)
            toClose->close();
    }

    QElapsedTimer clock_;
    QWidget* window_ = nullptr;
};

} // namespace

class HelpProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "HelpProbe.json")
public:
    QObject* create(const QString&, const QString&) override { return new Probe; }
};

#include "HelpProbe.moc"
