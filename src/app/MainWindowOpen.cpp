// SPDX-License-Identifier: MIT
// Opening a listed file or its folder, and copying rows as the tab export writes them.
#include "app/MainWindowOpen.h"

#include "app/ListingModel.h"
#include "app/ListingOrder.h"
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "app/WaitCursor.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"
#include "output/Export.h"
#include "platform/DirListing.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <utility>
#include <vector>

namespace pellex {

namespace {

FileOpener& opener() {
    static FileOpener open;
    return open;
}

QString displayName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// What the launcher's exit status says of the file; the statuses are xdg-open's.
QString launchFailure(int status, const std::string& path) {
    switch (status) {
    case 2:
        return MainWindow::tr("%1 does not exist.").arg(displayName(path));
    case 3: // nothing found to open it with
    case 4: // the desktop's opener (gio, kde-open, ...) found no application, or it failed
        return MainWindow::tr("No application could open %1.").arg(displayName(path));
    case 5:
        return MainWindow::tr("%1 cannot be read.").arg(displayName(path));
    default:
        return MainWindow::tr("Could not open %1").arg(displayName(path));
    }
}

// Opens path with the desktop's default application through xdg-open, which
// QDesktopServices would start and forget: only its exit status tells that no
// application took the file. It may run as long as the application does
// (without a desktop it runs it itself), so the window goes on meanwhile and
// hears of a failure when it ends. False when the launcher could not start.
bool launch(const std::string& path, MainWindow* window) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(displayName(path)));
    // The file's bytes as they are, even where the name is not UTF-8.
    const QString url = QStringLiteral("file://") +
                        QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/"));
    // Not the window's child: closing the window must not end the launcher, nor
    // the application it may be waiting for.
    auto* launcher = new QProcess;
    launcher->setProgram(xdgOpen);
    launcher->setArguments({url});
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(launcher, &QProcess::finished, launcher, &QObject::deleteLater);
    QObject::connect(launcher, &QProcess::finished, window,
                     [path](int status, QProcess::ExitStatus how) {
                         if (how == QProcess::NormalExit && status != 0)
                             MessageBoxes::show(launchFailure(status, path).toStdString(),
                                                MainWindow::tr("Open").toStdString());
                     });
    launcher->start();
    if (launcher->waitForStarted())
        return true;
    delete launcher;
    return false;
}

bool open(const std::string& path, MainWindow* window) {
    if (!opener())
        return launch(path, window);
    return opener()(QUrl::fromLocalFile(displayName(path)));
}

// The folder of the heading above a row, in store order; "" when there is none.
std::string headingAbove(const ListingStore& store, size_t row) {
    for (size_t i = row + 1; i-- > 0;)
        if (store.kind(i) == RowKind::Directory)
            return std::string(store.path(i));
    return {};
}

// The file or folder a row stands for, as a full path; "" for a sub-total. A
// path text without "/" is a bare name: the full-path option was off. A file's
// facts hold its full path (a change report has no headings to go by), a folder
// total's the folder it totals.
std::string pathOf(const ListingStore& store, size_t row) {
    RowFacts facts;
    DirEntry entry;
    std::string factsPath;
    if ((store.kind(row) == RowKind::File || store.kind(row) == RowKind::FolderTotal) &&
        store.facts(row, facts, entry, factsPath))
        return std::string(facts.path);
    std::string_view text = store.path(row);
    switch (store.kind(row)) {
    case RowKind::Directory:
        return std::string(text);
    case RowKind::SubDir:
        text.remove_prefix(std::min(text.size(), size_t(4))); // "--> "
        [[fallthrough]];
    case RowKind::File:
        return text.starts_with('/') ? std::string(text)
                                     : headingAbove(store, row) + std::string(text);
    case RowKind::SubTotal:
    case RowKind::FolderTotal:
        break;
    }
    return {};
}

// The folder a row lies in: a heading's own parent stays out of it, its folder is
// the one listed.
std::string folderOf(const ListingStore& store, size_t row) {
    switch (store.kind(row)) {
    case RowKind::Directory:
        return std::string(store.path(row));
    case RowKind::FolderTotal:
        return pathOf(store, row);
    case RowKind::File:
    case RowKind::SubDir: {
        const std::string path = pathOf(store, row);
        return path.substr(0, path.rfind('/') + 1);
    }
    case RowKind::SubTotal:
        break;
    }
    return {};
}

} // namespace

FileOpener setFileOpener(FileOpener o) {
    return std::exchange(opener(), std::move(o));
}

int MainWindow::currentRow() const {
    const QModelIndex index = listView_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void MainWindow::openRow(int row, bool folder) {
    if (row < 0 || row >= listingModel_->rowCount())
        return;
    const ListingStore& store = search_->rows;
    const size_t at = listingModel_->storeRow(row);
    const std::string path = folder ? folderOf(store, at) : pathOf(store, at);
    if (path.empty())
        return;
    if (!open(path, this))
        MessageBoxes::show(launchFailure(-1, path).toStdString(), tr("Open").toStdString());
}

void MainWindow::openCurrent() {
    openRow(currentRow(), false);
}

void MainWindow::openContainingFolder() {
    openRow(currentRow(), true);
}

void MainWindow::copy() {
    // The selected rows in the order shown, read from the selection's ranges:
    // Ctrl+A over a million rows is one range, not a million indexes.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : listView_->selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    const ListingView rows = listingModel_->view();
    const std::vector<Column> columns = shownColumns();

    const WaitCursor wait;
    // The event loop is served between chunks of lines: the store and the order
    // must not change under them, as under a writer.
    struct Restore {
        MainWindow* w;
        bool enabled;
        ~Restore() { w->setResultCommandsEnabled(enabled); }
    } restore{this, resultCommandsEnabled()};
    setResultCommandsEnabled(false);
    MessagePump::reset();

    // Other programs take text with LF line ends; a file keeps CR LF.
    constexpr size_t kChunkLines = 2048;
    QString text;
    std::string chunk;
    size_t lines = 0;
    const auto takeChunk = [&] {
        text += QString::fromUtf8(chunk.data(), qsizetype(chunk.size()));
        chunk.clear();
    };
    int next = 0; // rows before next are written; ranges may overlap
    for (auto [top, bottom] : ranges) {
        for (int row = std::max(top, next); row <= bottom; ++row) {
            appendExportLine(chunk, rows[size_t(row)], columns, ExportType::Tab, "\n");
            if (++lines % kChunkLines == 0) {
                takeChunk();
                MessagePump::pumpNow();
            }
        }
        next = std::max(next, bottom + 1);
    }
    takeChunk();
    QGuiApplication::clipboard()->setText(text);
}

void MainWindow::updateRowCommands() {
    // These are result commands too: while a search or a write runs, their group
    // keeps them off whatever is set here.
    const int row = currentRow();
    const bool opens =
        row >= 0 && search_->rows.kind(listingModel_->storeRow(row)) != RowKind::SubTotal;
    actions_->action(Command::Open)->setEnabled(opens);
    actions_->action(Command::OpenFolder)->setEnabled(opens);
    actions_->action(Command::Copy)->setEnabled(listView_->selectionModel()->hasSelection());
}

} // namespace pellex
