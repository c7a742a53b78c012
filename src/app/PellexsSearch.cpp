// The search command: choose a directory, walk it, show the rows.
#include "app/ListingModel.h"
#include "app/Pellexs.h"
#include "dialogs/ChosDir.h"
#include "dialogs/StatusForm.h"
#include "platform/AppServices.h"
#include "platform/QtAppServices.h"

#include <QPushButton>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>

namespace pellex {

void TfrmPellex::btnChooseDirClick() {
    {
        TfrmChoose chooser(this);
        chooser.exec();
        if (chooser.Cancelled)
            return;
        SearchPath = chooser.Directory();
    }

    auto status = std::make_unique<TfrmShowStatus>(this);
    status->SetCaption("Clearing screen...");
    status->show();
    status->SetStatusText("Clearing the display list of previous search");
    listingModel_->Clear();
    status->SetStatusText("Clearing storage list of previous search");
    TrelmFormatOptions& o = *FormatOptions;
    o.Listings.ClearListings();
    o.FileCount = 0;
    o.DirCount = 0;
    if (status->CancelRequested())
        return;

    EnableResultCommands(false);
    searching_ = true;
    o.StatusWindow = status.get();
    o.SubTotalBytes = 0;
    o.MaxPathLength = 0;
    if (SearchPath.empty() || SearchPath.back() != '/')
        SearchPath += '/';
    try {
        QtAppServices::ResetPumpClock();
        if (o.IncSubDirs)
            o.SearchDirectoryTree(SearchPath);
        else
            o.SearchDirectory(SearchPath);
    } catch (const std::exception& e) {
        // Whatever was stored before the failure is still shown below.
        App().MessageBox(e.what(), "Search");
    }
    o.StatusWindow = nullptr;
    try {
        DisplaySearch();
    } catch (const std::exception& e) {
        App().MessageBox(e.what(), "Search");
    }
    searching_ = false;
    EnableResultCommands(true);
}

void TfrmPellex::DisplaySearch() {
    TfrmShowStatus display(this);
    display.SetCaption("Displaying search, please wait...");
    display.btnCancelSearch->setText("Cancel Display");
    display.show();

    const TrelmListings& rows = FormatOptions->Listings;
    const size_t n = rows.Count();
    // The progress text and the pump are due once per pump interval, not per row:
    // a text no repaint would show is not worth making. Rows reach the view in
    // batches a few times a second (each insertion lays the view out again).
    // Cancel is still tested before every row.
    using Clock = std::chrono::steady_clock;
    constexpr auto kPump = std::chrono::milliseconds(QtAppServices::kPumpIntervalMs);
    constexpr auto kBatch = std::chrono::milliseconds(250);
    auto pumpDue = Clock::now();
    auto batchDue = pumpDue;
    std::string progress;
    QtAppServices::ResetPumpClock();
    size_t i = 0;
    for (; i < n && !display.CancelRequested(); ++i) {
        const auto now = Clock::now();
        if (now < pumpDue)
            continue;
        char num[24];
        auto end = std::to_chars(num, num + sizeof num, n - i).ptr;
        progress.assign("Files left: ");
        progress.append(num, end);
        progress.append(" File: ");
        progress.append(rows[i].Path);
        display.SetStatusText(progress);
        if (now >= batchDue) {
            listingModel_->ShowRows(i + 1);
            batchDue = now + kBatch;
        }
        QtAppServices::ResetPumpClock();
        App().ProcessMessages();
        pumpDue = Clock::now() + kPump;
    }
    listingModel_->ShowRows(i);
    ShowStatusBarText(QString("Total dirs: %1\\Total files: %2")
                          .arg(FormatOptions->DirCount)
                          .arg(FormatOptions->FileCount));
}

} // namespace pellex
