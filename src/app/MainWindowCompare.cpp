// SPDX-License-Identifier: MIT
// Compare with Snapshot: the folder listed again against a JSON Lines snapshot,
// and the change report that takes the listing's place, a row per change with
// its status first, filtered by status, counted in the status bar.
#include "app/MainWindowCompare.h"

#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"
#include "dialogs/Plural.h"
#include "dialogs/StatusWindow.h"
#include "inventory/ChangeWriters.h"
#include "inventory/CompareWalk.h"
#include "output/Export.h"
#include "platform/FileTime.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>
#include <array>
#include <new>
#include <sys/stat.h>
#include <utility>

namespace pellex {

namespace {

SnapshotDialogRunner& dialogRunner() {
    static SnapshotDialogRunner runner;
    return runner;
}

bool runDialog(QFileDialog& dialog) {
    return dialogRunner() ? dialogRunner()(dialog) : dialog.exec() == QDialog::Accepted;
}

// The status filter's choices: what a status starts with, and its caption.
struct StatusChoice {
    const char* prefix;
    const char* caption;
};
constexpr StatusChoice kStatusChoices[] = {
    {"", QT_TRANSLATE_NOOP("pellex::MainWindow", "All changes")},
    {"Added", QT_TRANSLATE_NOOP("pellex::MainWindow", "Added")},
    {"Removed", QT_TRANSLATE_NOOP("pellex::MainWindow", "Removed")},
    {"Modified", QT_TRANSLATE_NOOP("pellex::MainWindow", "Modified")},
    {"Moved", QT_TRANSLATE_NOOP("pellex::MainWindow", "Moved")},
    {"Attributes", QT_TRANSLATE_NOOP("pellex::MainWindow", "Attributes")},
};

// The changes as rows of a store, as pellex-list writes them: a row per change,
// no headings, the path the change is about among its facts, so that Open finds
// the file whether or not the text holds the full path.
class ReportRows : public ChangeSink {
public:
    ReportRows(ListingStore& store, const FormatOptions& options)
        : store_(store), options_(options) {}

    void change(const Change& c) override {
        const ListingRow texts = changeRow(c, options_, false, fields_);
        const InventoryRow& r = c.after ? *c.after : *c.before;
        RowFacts facts;
        facts.path = r.path;
        facts.name = r.entry.Name;
        facts.entry = r.kind == RowKind::File ? &r.entry : nullptr;
        facts.digest = r.digest;
        store_.row(texts, facts);
        maxPathLength = std::max(maxPathLength, uint32_t(textLength(texts.path)));
    }

    uint32_t maxPathLength = 0; // in characters, for the print layout

private:
    ListingStore& store_;
    const FormatOptions& options_;
    std::array<std::string, ColumnCount> fields_;
};

// When the snapshot was made, in the listing's date form: its header says, and
// the file's write time stands in for a snapshot without one.
std::string snapshotDate(const SnapshotReader& reader, const std::string& file,
                         const FormatOptions& options) {
    struct timespec made = reader.header().created;
    struct stat st;
    if (!reader.hasHeader() && ::stat(file.c_str(), &st) == 0)
        made = st.st_mtim;
    uint64_t local = kFileTimeUnknown;
    fileTimeToLocal(fileTimeFromUnix(made.tv_sec, uint32_t(made.tv_nsec)), local);
    return formatFileTime(local, options);
}

QString fromBytes(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

SnapshotDialogRunner setSnapshotDialogRunner(SnapshotDialogRunner runner) {
    return std::exchange(dialogRunner(), std::move(runner));
}

void MainWindow::createReportBar() {
    reportBar_ = new QWidget(this);
    reportBar_->setObjectName(QStringLiteral("reportBar"));
    auto* layout = new QHBoxLayout(reportBar_);
    layout->setContentsMargins(4, 2, 2, 2);

    reportHeading_ = new QLabel(reportBar_);
    reportHeading_->setObjectName(QStringLiteral("reportHeading"));
    reportHeading_->setTextFormat(Qt::PlainText);
    // A long folder name must not widen the window.
    reportHeading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    statusFilterCombo_ = new QComboBox(reportBar_);
    statusFilterCombo_->setObjectName(QStringLiteral("statusFilterCombo"));
    for (const StatusChoice& choice : kStatusChoices)
        statusFilterCombo_->addItem(tr(choice.caption), QString::fromLatin1(choice.prefix));
    statusFilterCombo_->setStatusTip(tr("Show the changes of one kind"));
    connect(statusFilterCombo_, &QComboBox::currentIndexChanged, this,
            &MainWindow::chooseStatusFilter);
    auto* label = new QLabel(tr("Sho&w:"), reportBar_);
    label->setBuddy(statusFilterCombo_);

    layout->addWidget(reportHeading_, 1);
    layout->addWidget(label);
    layout->addWidget(statusFilterCombo_);
    reportBar_->hide();
}

void MainWindow::compareWithSnapshot() {
    QFileDialog dialog(this, tr("Compare with Snapshot"));
    dialog.setObjectName(QStringLiteral("snapshotDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("JSON Lines (*.jsonl)"), tr("All Files (*)")});
    if (!runDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;
    compareWith(QFile::encodeName(dialog.selectedFiles().first()).toStdString());
}

void MainWindow::compareWith(const std::string& snapshotFile) {
    const std::string caption = tr("Compare with Snapshot").toStdString();
    SnapshotReader reader;
    if (!reader.open(snapshotFile)) {
        MessageBoxes::show(reader.error(), caption);
        return;
    }
    const SnapshotHeader& header = reader.header();
    // The rows are the snapshot's as they were made: its columns, filters and
    // checksum, whatever the window's are now.
    const FormatOptions options = header.options;
    std::string folder = searchPath_.empty() ? walkableRoots(header).front() : searchPath_;
    if (folder.back() != '/')
        folder += '/';

    ListingStore rows;
    ReportRows report(rows, options);
    InventoryCompare compare(options.checksum, options.checksum, InventoryCompare::Mode::Everything,
                             report);
    auto status = std::make_unique<StatusWindow>(this);
    status->setCaption(tr("Reading the snapshot, please wait...").toStdString());
    status->setCancelText(tr("&Cancel Compare"));
    status->show();
    // The rows shown stay until the report is whole.
    setResultCommandsEnabled(false);
    searching_ = true;
    struct Done {
        MainWindow* w;
        ~Done() {
            w->searching_ = false;
            w->setResultCommandsEnabled(true);
        }
    } done{this};
    checksumFailures_ = {};
    try {
        MessagePump::reset();
        // The folder is compared with the snapshot's first directory.
        InventoryRow row;
        std::string progress;
        for (size_t n = 1; reader.next(row); ++n) {
            if (row.root == 0)
                compare.addOld(row);
            if (n % 4096 == 0) {
                progress = tr("Rows read: %n", nullptr, pluralCount(n)).toStdString();
                status->setStatusText(progress);
                status->pump();
                if (status->cancelRequested())
                    return;
            }
        }
        if (!reader.error().empty()) {
            status.reset();
            MessageBoxes::show(reader.error(), caption);
            return;
        }
        compare.indexOld();

        Search engine(options);
        CompareWalkSide side(compare, walkFacts(options));
        side.startRoot(0, folder.size());
        engine.sink = &side;
        engine.status = status.get();
        reportWalkFailures(*status);
        if (options.includeSubDirs)
            engine.searchTree(folder);
        else
            engine.searchOneLevel(folder);
        engine.status = nullptr;
        if (status->cancelRequested()) {
            checksumFailures_ = {};
            return;
        }
        if (engine.stoppedForMemory)
            throw std::bad_alloc();
        compare.finish();
    } catch (const std::bad_alloc&) {
        status.reset();
        checksumFailures_ = {};
        MessageBoxes::show(tr("The comparison was stopped for lack of memory").toStdString(),
                           caption);
        return;
    }
    status.reset();

    // The report takes the listing's place; the listing's rows go with rows.
    listingModel_->setStatusFilter({});
    listingModel_->clear();
    search_->rows.swap(rows);
    search_->totals.reset();
    search_->totals.maxPathLength = report.maxPathLength;
    cut_ = Cut::None;
    searchPath_ = folder;
    // The heading in the window's language; on paper, as every printout, in English.
    const std::string since = snapshotDate(reader, snapshotFile, options);
    report_ = std::make_unique<ChangeReport>(
        ChangeReport{"Changes in " + folder + " since " + since,
                     tr("Changes in %1 since %2").arg(fromBytes(folder), fromBytes(since)), options,
                     compare.counts()});
    showChangeReport();
    showSearchResults();
    reportChecksumFailures();
}

void MainWindow::showChangeReport() {
    reportHeading_->setText(report_->shownHeading);
    reportHeading_->setToolTip(reportHeading_->text());
    {
        const QSignalBlocker quiet(statusFilterCombo_);
        statusFilterCombo_->setCurrentIndex(0);
    }
    reportBar_->show();
    showColumnsOf(report_->options);
    showChecksumColumn(report_->options.checksum);
    int& width = hiddenWidths_[int(Column::Status)];
    resizeColumn(Column::Status, width > 0 ? width : columnInfo(Column::Status).designedWidth);
}

void MainWindow::leaveChangeReport() {
    if (!report_)
        return;
    report_.reset();
    reportBar_->hide();
    {
        const QSignalBlocker quiet(statusFilterCombo_);
        statusFilterCombo_->setCurrentIndex(0);
    }
    listingModel_->setStatusFilter({});
    if (listingModel_->sortColumn() == int(Column::Status)) {
        listingModel_->sort(-1);
        listView_->horizontalHeader()->setSortIndicatorShown(false);
    }
    hiddenWidths_[int(Column::Status)] = columnWidth(Column::Status);
    resizeColumn(Column::Status, 0);
    showColumnsOf(search_->options);
}

void MainWindow::chooseStatusFilter(int index) {
    if (index < 0 || index >= int(std::size(kStatusChoices)))
        return;
    listingModel_->setStatusFilter(kStatusChoices[index].prefix);
    showTotals();
}

void MainWindow::showColumnsOf(const FormatOptions& options) {
    for (const ColumnDescriptor& d : kColumnTable)
        if (d.option && (columnWidth(d.column) > 0) != options.*d.option)
            showDataColumn(d.column, options.*d.option);
}

const FormatOptions& MainWindow::shownOptions() const {
    return report_ ? report_->options : search_->options;
}

std::vector<Column> MainWindow::shownColumns() const {
    return report_ ? changeColumns(report_->options) : exportColumns(search_->options);
}

} // namespace pellex
