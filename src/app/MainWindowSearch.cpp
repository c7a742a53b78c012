// SPDX-License-Identifier: MIT
// The search command: choose a directory, walk it, show the rows.
#include "app/Application.h"
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "dialogs/DirectoryChooser.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"
#include "dialogs/StatusWindow.h"
#include "platform/DirListing.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace pellex {

void MainWindow::chooseDirectory() {
    std::string chosen;
    {
        DirectoryChooser chooser(this);
        if (chooser.exec() != QDialog::Accepted)
            return;
        chosen = chooser.directory();
    }
    listDirectory(chosen);
}

void MainWindow::showListing(const std::string& directory) {
    show();
    // Relative to where the program was started, as a shell user means it.
    std::error_code ec;
    std::string path = std::filesystem::absolute(directory, ec).lexically_normal().string();
    if (ec)
        path = directory;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Once the event loop runs, so the status window walks over a drawn window.
    QTimer::singleShot(0, this, [this, path] { listDirectory(path); });
}

void MainWindow::listAgain() {
    if (searchPath_.empty())
        chooseDirectory();
    else
        listDirectory(searchPath_);
}

void MainWindow::listDirectory(const std::string& path) {
    searchPath_ = path;
    auto status = std::make_unique<StatusWindow>(this);
    status->setCaption(tr("Clearing screen...").toStdString());
    status->show();
    status->setStatusText(tr("Clearing the display list of previous search").toStdString());
    listingModel_->clear();
    status->setStatusText(tr("Clearing storage list of previous search").toStdString());
    Search& engine = *search_;
    engine.rows.clear();
    engine.totals.reset();
    leaveChangeReport();
    if (status->cancelRequested()) {
        // The last listing's totals are gone with its rows.
        cut_ = Cut::Cancelled;
        showTotals();
        return;
    }
    // The checksum and the columns chosen now are the ones this listing carries,
    // whatever is chosen while it runs.
    engine.options.checksum = actions_->checksum();
    actions_->takeChosenColumns(engine.options);
    listedOptions_ = engine.options;
    showChecksumColumn(engine.options.checksum);
    // The designed columns keep the widths the user gave them, hidden ones too.
    for (Column added : kAddedColumns)
        if ((columnWidth(added) > 0) != columnShown(engine.options, added))
            showDataColumn(added, columnShown(engine.options, added));
    checksumFailures_ = {};

    // The filter field may compare any time or the size later, whatever the
    // columns show.
    engine.alsoRead = kWantAll;
    setResultCommandsEnabled(false);
    searching_ = true;
    engine.status = status.get();
    reportWalkFailures(*status);
    if (searchPath_.empty() || searchPath_.back() != '/')
        searchPath_ += '/';
    try {
        MessagePump::reset();
        if (engine.options.includeSubDirs)
            engine.searchTree(searchPath_);
        else
            engine.searchOneLevel(searchPath_);
    } catch (const std::exception& e) {
        // Whatever was stored before the failure is still shown below.
        MessageBoxes::show(e.what(), tr("Search").toStdString());
    }
    engine.status = nullptr;
    cut_ = status->cancelRequested() ? Cut::Cancelled
           : engine.stoppedForMemory ? Cut::OutOfMemory
                                     : Cut::None;
    try {
        showSearchResults();
    } catch (const std::exception& e) {
        MessageBoxes::show(e.what(), tr("Search").toStdString());
    }
    if (engine.stoppedForMemory)
        MessageBoxes::show(tr("The listing was stopped for lack of memory").toStdString(),
                           tr("Search").toStdString());
    reportChecksumFailures();
    searching_ = false;
    setResultCommandsEnabled(true);
}

namespace {

// The folder a drag carries: one local directory, else nothing.
QString draggedFolder(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir())
        return {};
    return url.toLocalFile();
}

} // namespace

// While a search or a write runs, the result commands are off and the store must
// not change: no folder is taken then.
void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (resultCommandsEnabled() && !draggedFolder(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const QString folder = draggedFolder(e->mimeData());
    if (!resultCommandsEnabled() || folder.isEmpty())
        return;
    e->acceptProposedAction();
    // Listed once the drop has ended, so the program the folder came from is not
    // kept waiting for the whole search.
    const std::string path = QFile::encodeName(folder).toStdString();
    QTimer::singleShot(0, this, [this, path] {
        if (resultCommandsEnabled())
            guarded([&] { listDirectory(path); });
    });
}

void MainWindow::showSearchResults() {
    StatusWindow display(this);
    display.setCaption(tr("Displaying search, please wait...").toStdString());
    display.setCancelText(tr("Cancel Display"));
    display.show();

    listingModel_->setRoot(searchPath_);
    const ListingStore& rows = search_->rows;
    const size_t n = rows.size();
    // The progress text and the pump are due once per pump interval, not per row:
    // a text no repaint would show is not worth making. Rows reach the view in
    // batches a few times a second (each insertion lays the view out again).
    // Cancel is still tested before every row.
    using Clock = std::chrono::steady_clock;
    constexpr auto kPump = std::chrono::milliseconds(MessagePump::kIntervalMs);
    constexpr auto kBatch = std::chrono::milliseconds(250);
    auto pumpDue = Clock::now();
    auto batchDue = pumpDue;
    MessagePump::reset();
    size_t i = 0;
    for (; i < n && !display.cancelRequested(); ++i) {
        const auto now = Clock::now();
        if (now < pumpDue)
            continue;
        display.rowsLeft(n - i, rows[i].path);
        if (now >= batchDue) {
            listingModel_->showRows(i + 1);
            batchDue = now + kBatch;
        }
        MessagePump::reset();
        MessagePump::pump();
        pumpDue = Clock::now() + kPump;
    }
    listingModel_->showRows(i);
    if (listingModel_->isOrdered())
        listingModel_->reorder();
    fitColumns();
    showTotals();
}

void MainWindow::reportWalkFailures(StatusWindow& status) {
    // A folder of the tree that cannot be listed stops the user at once.
    connect(&status, &StatusWindow::directoryFailed, this, [](const QByteArray&, int, bool inTree) {
        if (inTree)
            MessageBoxes::show(tr("Invalid search parameters").toStdString(),
                               tr("Invalid").toStdString());
    });
    connect(&status, &StatusWindow::checksumNotMade, this, &MainWindow::noteChecksumFailure);
}

} // namespace pellex
