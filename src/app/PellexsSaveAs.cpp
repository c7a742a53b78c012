// Save As: the listing as comma- or tab-delimited text.
#include "app/PellexsSaveAs.h"

#include "app/Pellexs.h"
#include "dialogs/StatusForm.h"
#include "output/Export.h"
#include "platform/AppServices.h"
#include "platform/QtAppServices.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <memory>
#include <sys/stat.h>

namespace pellex {

namespace {

// Shared by the read and the write in btnSaveAsClick, so a choice stored by one save is found by
// the next.
constexpr const char* kSaveAsKey = "Software\\Trelm\\Pellex\\MainForm\\SaveAs";

bool runDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool confirmReplace(const QString& fileName) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save As"),
                    QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(fileName),
                    QMessageBox::Yes | QMessageBox::No, frmPellex);
    // Enter alone must not replace a file, so the default is No.
    box.setDefaultButton(QMessageBox::No);
    QtAppServices::RunBox(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

SaveAsPrompts prompts{runDialog, confirmReplace};

// One-based, as stored in the registry: the first filter gives 1. A selected filter missing from
// the list gives 0, because indexOf returns -1.
int filterIndex(const QFileDialog& dialog) {
    return int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// A null member restores the built-in prompt instead of being stored, so both pointers can be
// called unchecked. The returned set lets the caller put the earlier prompts back.
SaveAsPrompts SetSaveAsPrompts(SaveAsPrompts p) {
    SaveAsPrompts old = prompts;
    prompts.RunDialog = p.RunDialog ? p.RunDialog : runDialog;
    prompts.ConfirmReplace = p.ConfirmReplace ? p.ConfirmReplace : confirmReplace;
    return old;
}

void TfrmPellex::btnSaveAsClick() {
    QFileDialog& dialog = *SaveAsDialog;
    {
        Registry reg;
        if (reg.OpenKey(kSaveAsKey, false)) {
            if (auto folder = reg.ReadString("SaveDirectory")) {
                if (!folder->empty())
                    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(*folder)));
                // The stored number counts from 1, so 2 selects nameFilters().at(1). A number
                // outside the list is ignored and the dialog keeps its current filter.
                if (auto index = reg.ReadInteger("FilterIndex");
                    index && *index >= 1 && *index <= dialog.nameFilters().size())
                    dialog.selectNameFilter(dialog.nameFilters().at(*index - 1));
            }
        }
    }
    if (!prompts.RunDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;

    const std::string chosen = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    const int index = filterIndex(dialog);
    // The index is cast straight to ExportType, so the order of the dialog's filters must match
    // the enum's values 1 and 2. With another index nothing is written, but the folder and filter
    // are still remembered below.
    if (index == 1 || index == 2) {
        const auto type = ExportType(index);
        const std::string fileName = ChangeFileExt(chosen, ExportExtension(type));
        // The dialog asked about the name the user typed; a different name made by
        // the forced extension is asked about here.
        if (fileName == chosen || !exists(fileName) ||
            prompts.ConfirmReplace(QFile::decodeName(QByteArray::fromStdString(fileName))))
            WriteListing(fileName, type);
    }

    Registry reg;
    if (reg.OpenKey(kSaveAsKey, true)) {
        // Keeps the trailing slash: "/home/a/list.csv" stores "/home/a/". Without a slash, npos +
        // 1 wraps to 0 and an empty string is stored, which the read above skips.
        reg.WriteString("SaveDirectory", chosen.substr(0, chosen.rfind('/') + 1));
        reg.WriteInteger("FilterIndex", index);
    }
}

void TfrmPellex::WriteListing(const std::string& fileName, ExportType type) {
    // The store must not change under the writer while it pumps messages.
    EnableResultCommands(false);
    // Declared outside the try because the callback hands out only a raw pointer: the window has
    // to outlive the whole write. It is created only if WriteListingFile calls back.
    std::unique_ptr<TfrmShowStatus> status;
    QtAppServices::ResetPumpClock();
    // An exception leaves this value in place, which is how a throw reaches the failure message.
    ExportResult result = ExportResult::WriteFailed;
    try {
        result = WriteListingFile(fileName, FormatOptions->Listings, *FormatOptions, type, [&] {
            status = std::make_unique<TfrmShowStatus>(this);
            status->show();
            return status.get();
        });
    } catch (const std::exception&) {
        // Reported like any other failed write below.
    }
    // The status window goes before the failure box opens, on the normal path and after an
    // exception alike.
    status.reset();
    EnableResultCommands(true);
    if (result == ExportResult::OpenFailed || result == ExportResult::WriteFailed)
        App().MessageBox("Could not write file", "Failure");
}

} // namespace pellex
