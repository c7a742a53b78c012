// SPDX-License-Identifier: MIT
// Save As: the listing as comma- or tab-delimited text, a JSON Lines snapshot, a
// Markdown document or an HTML page.
#include "app/MainWindowSaveAs.h"

#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"
#include "dialogs/StatusWindow.h"
#include "output/Export.h"
#include "output/JsonLines.h"
#include "output/TableDocuments.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace pellex {

namespace {

constexpr const char* kSaveAsKey = "Software\\Trelm\\Pellex\\MainForm\\SaveAs";

bool execDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool askToReplace(QWidget* owner, const QString& fileName) {
    QMessageBox box(QMessageBox::Question, MainWindow::tr("Save As"),
                    MainWindow::tr("%1 already exists.\nDo you want to replace it?").arg(fileName),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    MessageBoxes::run(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

SaveAsPrompts prompts{execDialog, askToReplace};

// The file types of the dialog, in its order. The stored filter index is the
// place in this list (from 1), whichever of them the dialog shows.
enum class SaveType { Comma, Tab, Snapshot, Markdown, Html };
struct FileType {
    SaveType type;
    const char* filter;
    std::string_view extension;
    bool ofReport; // a change report may be saved so; it is no listing to take a snapshot of
};
constexpr FileType kFileTypes[] = {
    {SaveType::Comma, QT_TRANSLATE_NOOP("pellex::MainWindow", "Comma Delimited (*.csv)"), ".csv",
     true},
    {SaveType::Tab, QT_TRANSLATE_NOOP("pellex::MainWindow", "Text Files (*.txt)"), ".txt", true},
    {SaveType::Snapshot, QT_TRANSLATE_NOOP("pellex::MainWindow", "JSON Lines (*.jsonl)"), ".jsonl",
     false},
    {SaveType::Markdown, QT_TRANSLATE_NOOP("pellex::MainWindow", "Markdown (*.md)"), ".md", true},
    {SaveType::Html, QT_TRANSLATE_NOOP("pellex::MainWindow", "HTML Page (*.html)"), ".html", true},
};

// The save dialog refuses a name in a folder that does not exist, and stays
// open to have it corrected, rather than failing at the write.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo file(files.first());
            if (!QFileInfo(file.absolutePath()).isDir()) {
                MessageBoxes::show(
                    MainWindow::tr("%1\nThe folder does not exist.\nCheck the folder "
                                   "name and try again.")
                        .arg(file.absolutePath())
                        .toStdString(),
                    MainWindow::tr("Save As").toStdString());
                return;
            }
        }
        QFileDialog::accept();
    }
};

// The chosen file type's place in kFileTypes, from 1; 0 for none.
int chosenType(const QFileDialog& dialog) {
    for (const FileType& t : kFileTypes)
        if (MainWindow::tr(t.filter) == dialog.selectedNameFilter())
            return int(&t - kFileTypes) + 1;
    return 0;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

SaveAsPrompts setSaveAsPrompts(SaveAsPrompts p) {
    SaveAsPrompts old = prompts;
    prompts.runDialog = p.runDialog ? p.runDialog : execDialog;
    prompts.confirmReplace = p.confirmReplace ? p.confirmReplace : askToReplace;
    return old;
}

QFileDialog& MainWindow::saveDialog() {
    if (!saveDialog_) {
        saveDialog_ = new SaveDialog(this);
        saveDialog_->setObjectName(QStringLiteral("saveDialog"));
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setDefaultSuffix(QStringLiteral("csv"));
        saveDialog_->setSizeGripEnabled(true);
    }
    QStringList filters;
    for (const FileType& t : kFileTypes)
        if (!report_ || t.ofReport)
            filters << tr(t.filter);
    if (saveDialog_->nameFilters() != filters)
        saveDialog_->setNameFilters(filters);
    return *saveDialog_;
}

void MainWindow::saveAs() {
    QFileDialog& dialog = saveDialog();
    {
        SettingsStore reg;
        if (reg.openKey(kSaveAsKey, false)) {
            if (auto folder = reg.readString("SaveDirectory")) {
                if (!folder->empty())
                    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(*folder)));
                // A type this dialog does not offer (a snapshot of a report) is not chosen.
                if (auto index = reg.readInteger("FilterIndex");
                    index && *index >= 1 && *index <= int(std::size(kFileTypes)) &&
                    dialog.nameFilters().contains(tr(kFileTypes[*index - 1].filter)))
                    dialog.selectNameFilter(tr(kFileTypes[*index - 1].filter));
            }
        }
    }
    if (!prompts.runDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;

    const std::string chosen = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    const int index = chosenType(dialog);
    if (index >= 1) {
        const FileType& type = kFileTypes[index - 1];
        const std::string fileName = changeFileExtension(chosen, type.extension);
        // The dialog asked about the name the user typed; a different name made by
        // the forced extension is asked about here.
        if (fileName == chosen || !exists(fileName) ||
            prompts.confirmReplace(this, QFile::decodeName(QByteArray::fromStdString(fileName)))) {
            switch (type.type) {
            case SaveType::Comma:
                writeListing(fileName, ExportType::Comma);
                break;
            case SaveType::Tab:
                writeListing(fileName, ExportType::Tab);
                break;
            case SaveType::Snapshot:
                writeSnapshot(fileName);
                break;
            case SaveType::Markdown:
                writeDocument(fileName, DocumentType::Markdown);
                break;
            case SaveType::Html:
                writeDocument(fileName, DocumentType::Html);
                break;
            }
        }
    }

    SettingsStore reg;
    if (reg.openKey(kSaveAsKey, true)) {
        reg.writeString("SaveDirectory", chosen.substr(0, chosen.rfind('/') + 1));
        reg.writeInteger("FilterIndex", index);
    }
}

void MainWindow::writeListing(const std::string& fileName, ExportType type) {
    writeFile(fileName, [&](const std::function<SearchStatus*()>& onOpened) {
        return writeListingFile(fileName, listingModel_->view(), shownOptions(), shownColumns(),
                                type, onOpened);
    });
}

void MainWindow::writeDocument(const std::string& fileName, DocumentType type) {
    // Headed as a printout is: in English, whatever the window's language.
    const std::string title = report_ ? report_->heading : "Contents of " + searchPath_;
    writeFile(fileName, [&](const std::function<SearchStatus*()>& onOpened) {
        return writeDocumentFile(fileName, listingModel_->view(), shownOptions(), shownColumns(),
                                 type, title, onOpened);
    });
}

void MainWindow::writeSnapshot(const std::string& fileName) {
    // The options the rows were made with, whatever the format window says now:
    // a snapshot tells how it was listed.
    const SnapshotHeader header = SnapshotHeader::now({searchPath_}, listedOptions_);
    writeFile(fileName, [&](const std::function<SearchStatus*()>& onOpened) {
        return writeSnapshotFile(fileName, listingModel_->view(), header, onOpened);
    });
}

void MainWindow::writeFile(
    const std::string& fileName,
    const std::function<ExportResult(const std::function<SearchStatus*()>&)>& write) {
    // Past a file size limit the write then fails with EFBIG and is reported
    // below, instead of the signal ending the program mid-line.
    std::signal(SIGXFSZ, SIG_IGN);
    // The store must not change under the writer while it pumps messages.
    setResultCommandsEnabled(false);
    std::unique_ptr<StatusWindow> status;
    MessagePump::reset();
    ExportResult result = ExportResult::WriteFailed;
    try {
        result = write([&] {
            status = std::make_unique<StatusWindow>(this);
            status->show();
            return status.get();
        });
    } catch (const std::exception&) {
        // Reported like any other failed write below.
    }
    status.reset();
    setResultCommandsEnabled(true);
    if (result == ExportResult::NotRegular)
        // A device or FIFO would be written to, or wait for a reader, not saved to.
        MessageBoxes::show(tr("%1\nThis is not a regular file.\nChoose another name and try again.")
                               .arg(QFile::decodeName(QByteArray::fromStdString(fileName)))
                               .toStdString(),
                           tr("Save As").toStdString());
    if (result == ExportResult::OpenFailed || result == ExportResult::WriteFailed)
        MessageBoxes::show(tr("Could not write file").toStdString(), tr("Failure").toStdString());
}

} // namespace pellex
