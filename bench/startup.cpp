// SPDX-License-Identifier: MIT
// Start-up to a shown main window, timed. The child mode builds the application
// and the main window exactly as main() does and stops once the window's first
// frame is on screen; the parent mode runs that child over and over.
//
//   pellex_startup [--runs N]    whole-process and in-process times over N runs
//   pellex_startup --grab FILE   one start, the shown window saved as a PNG
//   pellex_startup --grab FILE --search DIR CHOOSER_FILE
//                                the same after listing DIR through the directory
//                                chooser, which is saved as CHOOSER_FILE on the way
//   pellex_startup --grab FILE --search DIR CHOOSER_FILE LIST_FILE
//                                and then the list sorted by size with the filter
//                                field open, saved as LIST_FILE
//
// Run it on a real display (Xvfb will do) to time what a user sees; on a busy
// machine the CPU time is the steadier figure. Settings go to a fresh temporary
// folder, never to the user's own.
#include "Timing.h"
#include "app/Application.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "platform/Mounts.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace pellex::bench;

// Calls done() once, after the window's first expose has been painted and flushed.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* window, std::function<void()> done)
        : window_(window), done_(std::move(done)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!fired_ && event->type() == QEvent::Expose && watched == window_->windowHandle()) {
            fired_ = true;
            // Queued: runs once the expose, and so the painting, is finished.
            QTimer::singleShot(0, this, [this] { done_(); });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> done_;
    bool fired_ = false;
};

struct Run {
    double process = 0;   // spawn to first frame, as the parent sees it
    double app = 0;       // the child's main() to the application object built
    double window = 0;    // ... to the main window built
    double frame = 0;     // ... to the first frame
    double cpu = 0;       // the child's CPU time up to the first frame
    double cpuApp = 0;    // ... up to the application object built
    double cpuWindow = 0; // ... up to the main window built
};

// What a screenshot lists: the chooser opens on dir and is saved before its OK.
struct SearchShot {
    const char* dir = nullptr;
    const char* chooserFile = nullptr;
    const char* listFile = nullptr; // the list sorted and filtered afterwards
};

// Clicks a column heading as a user does.
void clickHeading(pellex::MainWindow& window, pellex::Column column) {
    auto* list = window.findChild<QTableView*>(QStringLiteral("listView"));
    if (!list)
        return;
    QHeaderView* header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(int(column)) +
                        header->sectionSize(int(column)) / 2,
                    header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

bool save(QWidget& widget, const char* file) {
    if (widget.grab().save(QString::fromLocal8Bit(file), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
}

// The settings a user would have after choosing dir once, and a window wide
// enough for all seven columns.
void storeShotSettings(const char* dir) {
    pellex::SettingsStore reg;
    if (reg.openKey("Software\\Trelm\\Pellex\\ChooseDir", true)) {
        reg.writeInteger("LastDrive", pellex::driveOf(pellex::mountedFileSystems(), dir));
        reg.writeString("LastDirectory", dir);
        reg.writeInteger("Top", 40);
        reg.writeInteger("Left", 40);
        reg.writeInteger("Height", 365);
        reg.writeInteger("Width", 260);
        reg.closeKey();
    }
    if (reg.openKey("Software\\Trelm\\Pellex\\MainForm", true)) {
        reg.writeInteger("Top", 0);
        reg.writeInteger("Left", 0);
        reg.writeInteger("Height", 440);
        reg.writeInteger("Width", 1270);
        // Every column wide enough for its texts, the path in full.
        for (int i = 0; i < pellex::ColumnCount; ++i) {
            static constexpr int kWidths[] = {330, 180, 180, 180, 190, 80, 90};
            reg.writeInteger(pellex::columnInfo(pellex::Column(i)).widthValueName, kWidths[i]);
        }
        reg.closeKey();
    }
}

// Saves the chooser once it has painted, then presses its OK.
void grabChooserThenOK(QObject* context, const char* file, int tries = 0) {
    auto* chooser = qobject_cast<pellex::DirectoryChooser*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible()) {
        if (tries < 100)
            QTimer::singleShot(50, context, [=] { grabChooserThenOK(context, file, tries + 1); });
        return;
    }
    QTimer::singleShot(500, chooser, [chooser, file] {
        if (!chooser->grab().save(QString::fromLocal8Bit(file), "PNG"))
            std::fprintf(stderr, "cannot write %s\n", file);
        chooser->accept();
    });
}

// The child: main() up to the first frame. Writes its times to fd.
int runOnce(int argc, char** argv, int fd, const char* grabFile, SearchShot shot = {}) {
    const auto t0 = Clock::now();
    Run run;
    pellex::Application app(argc, argv);
    if (shot.dir)
        storeShotSettings(shot.dir);
    run.app = msSince(t0);
    run.cpuApp = cpuMs();
    pellex::MainWindow window;
    run.window = msSince(t0);
    run.cpuWindow = cpuMs();
    FirstFrame probe(&window, [&] {
        run.frame = msSince(t0);
        run.cpu = cpuMs();
        if (fd >= 0)
            dprintf(fd, "%.3f %.3f %.3f %.3f %.3f %.3f\n", run.app, run.window, run.frame, run.cpu,
                    run.cpuApp, run.cpuWindow);
        if (!grabFile) {
            QCoreApplication::quit();
            return;
        }
        if (shot.dir) {
            // The status bar keeps the totals of the listing.
            grabChooserThenOK(&window, shot.chooserFile);
            window.chooseDirectory();
        } else {
            // Rest the pointer on a tool button so that the status bar shows its hint.
            if (auto* saveAs = window.findChild<QToolButton*>(QStringLiteral("saveAsButton")))
                QCursor::setPos(saveAs->mapToGlobal(saveAs->rect().center()));
        }
        QTimer::singleShot(500, &window, [&] {
            if (!save(window, grabFile)) {
                QCoreApplication::exit(1);
                return;
            }
            if (!shot.listFile) {
                QCoreApplication::quit();
                return;
            }
            // Sorted by size, the filter keeping the names with an "e".
            clickHeading(window, pellex::Column::SizeByte);
            window.showFilter();
            if (auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterEdit")))
                filter->setText(QStringLiteral("e"));
            QTimer::singleShot(
                500, &window, [&] { QCoreApplication::exit(save(window, shot.listFile) ? 0 : 1); });
        });
    });
    app.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}

bool spawnOnce(Run& run) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::string fdArg = std::to_string(fds[1]);
    char self[] = "/proc/self/exe";
    char child[] = "--child";
    char* args[] = {self, child, fdArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto t0 = Clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    char line[256] = {};
    ssize_t n = ::read(fds[0], line, sizeof line - 1);
    run.process = msSince(t0);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(line, "%lf %lf %lf %lf %lf %lf", &run.app, &run.window, &run.frame, &run.cpu,
                       &run.cpuApp, &run.cpuWindow) == 6;
}

void report(const char* what, const std::vector<Run>& runs, double Run::*field) {
    std::vector<double> ms;
    for (const Run& r : runs)
        ms.push_back(r.*field);
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s median %7.1f ms   min %7.1f   max %7.1f\n", what, ms[ms.size() / 2],
                ms.front(), ms.back());
}

void useTemporarySettings() {
    char dir[] = "/tmp/pellex-startup-XXXXXX";
    if (::mkdtemp(dir))
        ::setenv("XDG_CONFIG_HOME", dir, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runOnce(1, argv, std::atoi(argv[2]), nullptr);
    useTemporarySettings();
    if (argc >= 6 && std::strcmp(argv[1], "--grab") == 0 && std::strcmp(argv[3], "--search") == 0)
        return runOnce(1, argv, -1, argv[2], {argv[4], argv[5], argc >= 7 ? argv[6] : nullptr});
    if (argc >= 3 && std::strcmp(argv[1], "--grab") == 0)
        return runOnce(1, argv, -1, argv[2]);

    int count = 20;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0)
        count = std::max(1, std::atoi(argv[2]));
    Run warm; // fills the file cache; not counted
    spawnOnce(warm);
    std::vector<Run> runs(static_cast<size_t>(count), Run{});
    for (int i = 0; i < count; ++i) {
        if (!spawnOnce(runs[size_t(i)])) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
    }
    std::printf("start-up to the first frame of the main window, %d runs\n", count);
    report("whole process (spawn to frame)", runs, &Run::process);
    report("in process (main() to frame)", runs, &Run::frame);
    report("  main() to application object", runs, &Run::app);
    report("  main() to main window built", runs, &Run::window);
    report("CPU time of the process to frame", runs, &Run::cpu);
    report("  to application object", runs, &Run::cpuApp);
    report("  to main window built", runs, &Run::cpuWindow);
    return 0;
}
