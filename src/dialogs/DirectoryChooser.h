#pragma once

#include "platform/Mounts.h"

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QPushButton;

namespace pellex {

class FolderList;

// The modal window in which the user picks the directory to search: a drive
// list (the mounted file systems), the directory list, Cancel and OK.
//
//   DirectoryChooser dlg(parent);
//   dlg.exec();
//   if (!dlg.Cancelled)
//       SearchPath = dlg.Directory();
//
// The drive, directory, place and size are restored when the window is built
// and stored when it is destroyed after OK.
class DirectoryChooser : public QDialog {
    Q_OBJECT
public:
    explicit DirectoryChooser(QWidget* owner = nullptr);
    // With an explicit drive list instead of the mounted file systems.
    DirectoryChooser(QWidget* owner, std::vector<Mount> drives);
    ~DirectoryChooser() override;

    // The open directory of the directory list, raw bytes.
    std::string directory() const;
    const std::vector<Mount>& drives() const { return drives_; }

    void dcbChooseDriveChange();
    void ShowDriveNotReady();
    void btOKClick();
    void btCancelClick();

    bool Cancelled = true;
    int PreviousDriveIndex = -1;

    QFrame* drvPanel;
    QComboBox* dcbChooseDrive;
    QFrame* Panel1;
    FolderList* dlbChooseDirectory;
    QFrame* btnPanel;
    QPushButton* btCancel;
    QPushButton* btOK;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCanResize();
    void ReadSettings();
    void SaveSettings();

    std::vector<Mount> drives_;
    // The directory last open on each drive while the window lives, so going
    // back to a drive returns to where the user was on it.
    std::map<std::string, std::string> lastOnDrive_;
};

} // namespace pellex
