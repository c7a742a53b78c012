// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Mounts.h"

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace pellex {

class FolderList;
class FolderPathEdit;

// The modal window in which the user picks the directory to search: a drive
// list (the mounted file systems), a path field with a Home button, the folder
// list, Cancel and OK.
//
//   DirectoryChooser chooser(parent);
//   if (chooser.exec() == QDialog::Accepted)
//       searchPath = chooser.directory();
//
// The drive, directory, place and size are restored when the window is built
// and stored when it is destroyed after OK. Its parts are the "driveList", the
// "pathEdit", the "homeButton", the "folderList", the "cancelButton" and the
// "okButton".
class DirectoryChooser : public QDialog {
    Q_OBJECT
public:
    explicit DirectoryChooser(QWidget* owner = nullptr);
    // With an explicit drive list instead of the mounted file systems.
    DirectoryChooser(QWidget* owner, std::vector<Mount> drives);
    ~DirectoryChooser() override;

    // The open directory of the folder list, raw bytes.
    std::string directory() const;
    // Opens the folder list at path; false, with nothing changed, when it cannot
    // be read.
    bool setDirectory(const std::string& path);
    const std::vector<Mount>& drives() const { return drives_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changeDrive();
    // Opens the folder typed in the path field, or says why it cannot.
    void openTypedPath();
    void openPath(const std::string& path);
    void reportCannotOpen(const QString& path, int error);
    void reportDriveNotReady();
    void rememberDirectory();
    void readSettings();
    void saveSettings();

    QComboBox* driveList_;
    FolderList* folderList_;
    FolderPathEdit* pathEdit_;
    std::vector<Mount> drives_;
    // The drive to go back to when a drive cannot be opened: the current one
    // until the user changes drives.
    int previousDrive_ = -1;
    // The directory last open on each drive while the window lives, so going
    // back to a drive returns to where the user was on it.
    std::map<std::string, std::string> lastOnDrive_;
};

} // namespace pellex
