// SPDX-License-Identifier: MIT
// The folder totals: their choice, stored per user apart from the format options,
// and the totals of the current row's folder on the status bar.
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/Plural.h"
#include "platform/DirListing.h"
#include "platform/SettingsStore.h"

#include <QLabel>
#include <cstdio>

namespace pellex {

namespace {

// Not one of the designed settings, so not under FormatOpts.
constexpr const char* kListingKey = "Software\\Trelm\\Pellex\\Listing";
constexpr const char* kFolderTotalsValue = "FolderTotals";

QString decimal(ByteTotal n) {
    std::string digits;
    appendByteTotal(n, digits);
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

} // namespace

void MainWindow::readFolderTotalsChoice() {
    SettingsStore reg;
    std::optional<bool> on;
    if (reg.openKey(kListingKey, false))
        on = reg.readBool(kFolderTotalsValue);
    search_->options.folderTotals = on.value_or(false);
}

void MainWindow::storeFolderTotalsChoice() {
    SettingsStore reg;
    // Stored when chosen, as the checksum is, so another window's later choice
    // is not overwritten by this one closing.
    const bool ok = reg.openKey(kListingKey, true) &&
                    reg.writeBool(kFolderTotalsValue, search_->options.folderTotals) &&
                    reg.closeKey();
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the folder totals choice to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
}

void MainWindow::showFolderTotals() {
    const int row = currentRow();
    const ListingStore& store = search_->rows;
    const FolderTotals* totals = nullptr;
    RowFacts facts;
    if (row >= 0 && row < listingModel_->rowCount() && !report_) {
        const size_t at = listingModel_->storeRow(row);
        DirEntry entry;
        std::string path;
        if (store.kind(at) == RowKind::FolderTotal) {
            if (store.facts(at, facts, entry, path))
                totals = &facts.folder;
        } else if (const size_t heading = store.headingAt(at); heading != SIZE_MAX) {
            totals = store.folderTotals(heading);
        }
    }
    if (!totals) {
        folderTotalsLabel_->clear();
        return;
    }
    // One of each in English too, where a plural form is only a translation's.
    // The byte count can pass what %n holds: it chooses the plural form only.
    const ByteTotal b = totals->bytes;
    const uint64_t f = totals->files, d = totals->dirs;
    const QString bytes =
        b == 1 ? tr("1 byte") : tr("%1 bytes", nullptr, pluralCount(uint64_t(b))).arg(decimal(b));
    const QString files = f == 1 ? tr("1 file") : tr("%n files", nullptr, pluralCount(f));
    const QString folders = d == 1 ? tr("1 folder") : tr("%n folders", nullptr, pluralCount(d));
    folderTotalsLabel_->setText(tr("Folder: %1 in %2, %3").arg(bytes, files, folders));
}

} // namespace pellex
