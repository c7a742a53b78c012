// SPDX-License-Identifier: MIT
// The content checksum of the listings: its choice in the Misc. menu, stored per
// user, its column, and the one box naming the files it could not be made for.
// Beside it, the choice of the columns a listing adds (owner, group, mode, link
// target) in the Columns submenu, stored the same way.
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/Plural.h"
#include "platform/ErrorText.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace pellex {

namespace {

// Not one of the designed settings, so not under FormatOpts.
constexpr const char* kInventoryKey = "Software\\Trelm\\Pellex\\Inventory";
constexpr const char* kChecksumValue = "Checksum";
constexpr const char* kNoChecksum = "none";
// The added columns chosen, by their names, comma-separated.
constexpr const char* kColumnsValue = "Columns";

// The box names this many files; the rest it counts.
constexpr qsizetype kFailuresNamed = 5;

// A path as one line of a message: a name may hold a line break or a tab.
QString messagePath(const QByteArray& path) {
    QString shown;
    for (const QChar c : QFile::decodeName(path)) {
        if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

void MainWindow::readChecksumChoice() {
    SettingsStore reg;
    std::optional<DigestKind> kind;
    if (reg.openKey(kInventoryKey, false))
        if (const auto name = reg.readString(kChecksumValue))
            kind = digestNamed(*name);
    actions_->setChecksum(kind.value_or(DigestKind::None));
}

void MainWindow::chooseChecksum() {
    const DigestKind kind = actions_->checksum();
    SettingsStore reg;
    // Stored when chosen, so another window's later choice is not overwritten
    // by this one closing.
    const bool ok = reg.openKey(kInventoryKey, true) &&
                    reg.writeString(kChecksumValue,
                                    kind == DigestKind::None ? kNoChecksum : digestName(kind)) &&
                    reg.closeKey();
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the checksum choice to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
}

void MainWindow::readColumnChoice() {
    FormatOptions chosen;
    SettingsStore reg;
    if (reg.openKey(kInventoryKey, false)) {
        const std::string names = reg.readString(kColumnsValue).value_or(std::string());
        // A name this version does not know is passed over.
        for (size_t from = 0; from <= names.size();) {
            const size_t comma = std::min(names.find(',', from), names.size());
            const auto column = columnNamed(std::string_view(names).substr(from, comma - from));
            for (Column added : kAddedColumns)
                if (column == added)
                    chosen.*columnDescriptor(added).option = true;
            from = comma + 1;
        }
    }
    actions_->setChosenColumns(chosen);
}

void MainWindow::chooseColumns() {
    FormatOptions chosen;
    actions_->takeChosenColumns(chosen);
    std::string names;
    for (Column added : kAddedColumns)
        if (columnShown(chosen, added))
            names.append(names.empty() ? "" : ",").append(columnName(added));
    SettingsStore reg;
    const bool ok =
        reg.openKey(kInventoryKey, true) && reg.writeString(kColumnsValue, names) && reg.closeKey();
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the column choice to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
}

void MainWindow::showChecksumColumn(DigestKind kind) {
    const DigestKind before = listingModel_->checksum();
    listingModel_->setChecksum(kind);
    if (kind == DigestKind::None) {
        // A hidden column cannot be clicked back out of its sort.
        if (listingModel_->sortColumn() == int(Column::Checksum)) {
            listingModel_->sort(-1);
            listView_->horizontalHeader()->setSortIndicatorShown(false);
        }
        resizeColumn(Column::Checksum, 0);
        return;
    }
    // A width the user gave the column stays while the algorithm does.
    if (columnWidth(Column::Checksum) > 0 && kind == before)
        return;
    const QFontMetrics metrics = listView_->fontMetrics();
    int digit = 0;
    for (const char c : std::string_view("0123456789abcdef"))
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    resizeColumn(Column::Checksum,
                 digit * int(digestHexLength(kind)) + 2 * metrics.averageCharWidth());
}

void MainWindow::reportChecksumFailures() {
    const ChecksumFailures failures = std::exchange(checksumFailures_, {});
    if (failures.count == 0)
        return;
    QString text = failures.count == 1
                       ? tr("The checksum of 1 file could not be made; it is listed without one:")
                       : tr("The checksums of %n files could not be made; they are listed "
                            "without one:",
                            nullptr, pluralCount(failures.count));
    text += QLatin1String("\n\n") + failures.first.join(QLatin1Char('\n'));
    if (failures.count > size_t(failures.first.size()))
        text += QLatin1Char('\n') +
                tr("and %n more", nullptr, pluralCount(failures.count - failures.first.size()));
    QMessageBox box(QMessageBox::Warning, tr("Checksum"), text, QMessageBox::Ok, this);
    // Names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    MessageBoxes::run(box);
}

void MainWindow::noteChecksumFailure(const QByteArray& path, int error, bool changed) {
    ++checksumFailures_.count;
    if (checksumFailures_.first.size() >= kFailuresNamed)
        return;
    const QString why =
        changed ? tr("changed while it was read") : QString::fromLocal8Bit(errorText(error));
    checksumFailures_.first.append(messagePath(path) + QLatin1String(": ") + why);
}

} // namespace pellex
