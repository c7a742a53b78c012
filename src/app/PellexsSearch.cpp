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
    // Rows reach the view in batches, one insertion per pump, so a million rows
    // display in a moment while progress and Cancel behave as row by row.
    using Clock = std::chrono::steady_clock;
    constexpr auto kBatch = std::chrono::milliseconds(10);
    auto lastBatch = Clock::now() - kBatch;
    std::string progress;
    QtAppServices::ResetPumpClock();
    size_t i = 0;
    for (; i < n && !display.CancelRequested(); ++i) {
        char num[24];
        auto end = std::to_chars(num, num + sizeof num, n - i).ptr;
        progress.assign("Files left: ");
        progress.append(num, end);
        progress.append(" File: ");
        progress.append(rows[i].Path);
        display.SetStatusText(progress);
        if (Clock::now() - lastBatch >= kBatch) {
            listingModel_->ShowRows(i + 1);
            lastBatch = Clock::now();
        }
        App().ProcessMessages();
    }
    listingModel_->ShowRows(i);
    ShowStatusBarText(QString("Total dirs: %1\\Total files: %2")
                          .arg(FormatOptions->DirCount)
                          .arg(FormatOptions->FileCount));
}

} // namespace pellex
