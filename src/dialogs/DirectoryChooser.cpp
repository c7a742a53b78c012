// SPDX-License-Identifier: MIT
#include "dialogs/DirectoryChooser.h"

#include "dialogs/FolderList.h"
#include "dialogs/FolderPathEdit.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/WindowGeometry.h"
#include "platform/ErrorText.h"
#include "platform/SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace pellex {

namespace {

const std::string kKey = "Software\\Trelm\\Pellex\\ChooseDir";
constexpr const char* kLastDrive = "LastDrive";
constexpr const char* kLastDirectory = "LastDirectory";
constexpr const char* kTop = "Top";
constexpr const char* kLeft = "Left";
constexpr const char* kHeight = "Height";
constexpr const char* kWidth = "Width";

constexpr QSize kDesignedSize(187, 365);

// A sunken panel holding widgets side by side.
QFrame* loweredPanel(std::initializer_list<QWidget*> widgets) {
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget* w : widgets)
        row->addWidget(w, 1);
    return panel;
}

} // namespace

DirectoryChooser::DirectoryChooser(QWidget* owner)
    : DirectoryChooser(owner, mountedFileSystems()) {}

DirectoryChooser::DirectoryChooser(QWidget* owner, std::vector<Mount> drives)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      drives_(std::move(drives)) {
    setWindowTitle(tr("Choose..."));

    driveList_ = new QComboBox;
    driveList_->setObjectName(QStringLiteral("driveList"));
    // A long mount path is cut in the list rather than widening the window.
    driveList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    driveList_->setMinimumContentsLength(8);
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const Mount& m : drives_) {
        driveList_->addItem(driveIcon, QFile::decodeName(QByteArray::fromStdString(m.path)));
        driveList_->setItemData(
            driveList_->count() - 1,
            QStringLiteral("%1 (%2)").arg(QFile::decodeName(QByteArray::fromStdString(m.source)),
                                          QString::fromStdString(m.type)),
            Qt::ToolTipRole);
    }

    folderList_ = new FolderList;
    folderList_->setObjectName(QStringLiteral("folderList"));
    folderList_->setAccessibleName(tr("Folders"));

    pathEdit_ = new FolderPathEdit;
    pathEdit_->setObjectName(QStringLiteral("pathEdit"));
    pathEdit_->setPlaceholderText(tr("Type or paste a folder"));
    pathEdit_->setAccessibleName(tr("Folder path"));
    // A path reads left to right in a mirrored window too.
    pathEdit_->setLayoutDirection(Qt::LeftToRight);
    auto* homeButton = new QToolButton;
    homeButton->setObjectName(QStringLiteral("homeButton"));
    // A word: without an icon theme the home icon is a plain folder.
    homeButton->setText(tr("&Home"));
    homeButton->setToolTip(tr("Open the home folder"));
    homeButton->setAutoRaise(true);

    auto* cancelButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"));
    okButton->setObjectName(QStringLiteral("okButton"));

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(loweredPanel({driveList_}));
    content->addWidget(loweredPanel({pathEdit_, homeButton}));
    content->addWidget(loweredPanel({folderList_}), 1);
    content->addWidget(loweredPanel({cancelButton, okButton}));
    setDesignedLayout(*this, content, kDesignedSize);
    // Once in the window: a default button belongs to its dialog.
    okButton->setDefault(true);

    connect(folderList_, &FolderList::directoryChanged, this, &DirectoryChooser::rememberDirectory);
    connect(folderList_, &FolderList::directoryChanged, this,
            [this] { pathEdit_->showFolder(directory()); });
    if (!folderList_->setDirectory(currentDirectory()))
        folderList_->setDirectory("/");
    driveList_->setCurrentIndex(driveOf(drives_, directory()));
    // Taken before the stored drive is applied: until the user changes drives,
    // a failure goes back to the current drive.
    previousDrive_ = driveList_->currentIndex();
    // The designed size, or what the font needs, before the stored size applies.
    layout()->activate();
    resize(kDesignedSize);

    readSettings();

    connect(driveList_, &QComboBox::currentIndexChanged, this, &DirectoryChooser::changeDrive);
    connect(folderList_, &FolderList::openFailed, this, &DirectoryChooser::reportDriveNotReady);
    connect(pathEdit_, &FolderPathEdit::openRequested, this, &DirectoryChooser::openTypedPath);
    connect(homeButton, &QToolButton::clicked, this,
            [this] { openPath(QFile::encodeName(QDir::homePath()).toStdString()); });
    connect(okButton, &QPushButton::clicked, this, &DirectoryChooser::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DirectoryChooser::reject);
}

DirectoryChooser::~DirectoryChooser() {
    try {
        if (result() == QDialog::Accepted)
            saveSettings();
    } catch (const std::exception&) {
        // Settings that cannot be stored are dropped silently.
    }
}

std::string DirectoryChooser::directory() const {
    return folderList_->directory();
}

bool DirectoryChooser::setDirectory(const std::string& path) {
    return folderList_->setDirectory(path);
}

void DirectoryChooser::openTypedPath() {
    if (const auto path = pathEdit_->typedPath())
        openPath(*path);
    else // "~user" for a user who does not exist
        reportCannotOpen(pathEdit_->text().trimmed(), ENOENT);
}

void DirectoryChooser::openPath(const std::string& path) {
    errno = 0;
    bool opened = false;
    try {
        opened = folderList_->setDirectory(path);
    } catch (const std::exception&) {
        errno = ENOMEM;
    }
    if (!opened) {
        const int error = errno;
        reportCannotOpen(QFile::decodeName(QByteArray::fromStdString(path)),
                         error ? error : ENOTDIR);
        return;
    }
    // The folder may lie on another drive: the list follows, as it does for
    // the stored folder.
    const QSignalBlocker block(driveList_);
    driveList_->setCurrentIndex(driveOf(drives_, directory()));
    previousDrive_ = driveList_->currentIndex();
}

void DirectoryChooser::reportCannotOpen(const QString& path, int error) {
    MessageBoxes::show(
        tr("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(errorText(error))).toStdString(),
        windowTitle().toStdString());
    // The typed text stays, to be corrected.
    pathEdit_->setFocus();
}

void DirectoryChooser::rememberDirectory() {
    const int drive = driveOf(drives_, directory());
    if (drive >= 0)
        lastOnDrive_[drives_[size_t(drive)].path] = directory();
}

// Each value is applied as soon as it is read; the first one missing, mistyped
// or unusable ends the reading and leaves the rest at their defaults.
void DirectoryChooser::readSettings() {
    try {
        SettingsStore reg;
        if (!reg.openKey(kKey, false))
            return;
        const auto drive = reg.readInteger(kLastDrive);
        if (!drive)
            return;
        driveList_->setCurrentIndex(*drive < driveList_->count() ? *drive : -1);

        const auto dir = reg.readString(kLastDirectory);
        if (!dir || (!dir->empty() && !folderList_->setDirectory(*dir)))
            return;

        StoredBounds bounds{x(), y(), width(), height()};
        // The place lasts until the window shows centred, and is stored again.
        const auto place = [&] {
            const QRect fitted = placeOnScreens(bounds, kDesignedSize);
            move(fitted.topLeft());
            resize(fitted.size());
        };
        for (auto [name, value] : {std::pair{kTop, &StoredBounds::top},
                                   {kLeft, &StoredBounds::left},
                                   {kHeight, &StoredBounds::height},
                                   {kWidth, &StoredBounds::width}}) {
            const auto v = reg.readInteger(name);
            if (!v)
                return place();
            bounds.*value = *v;
        }
        place();
    } catch (const std::exception&) {
        // A store that cannot be read leaves the defaults.
    }
}

void DirectoryChooser::saveSettings() {
    SettingsStore reg;
    if (!reg.openKey(kKey, true))
        return;
    // The first failed write abandons the rest.
    (void)(reg.writeInteger(kLastDrive, driveList_->currentIndex()) &&
           reg.writeString(kLastDirectory, directory()) && reg.writeInteger(kTop, y()) &&
           reg.writeInteger(kLeft, x()) && reg.writeInteger(kHeight, height()) &&
           reg.writeInteger(kWidth, width()));
    reg.closeKey();
}

void DirectoryChooser::changeDrive() {
    try {
        const int index = driveList_->currentIndex();
        if (index < 0 || size_t(index) >= drives_.size())
            return;
        if (driveOf(drives_, directory()) != index) {
            const Mount& drive = drives_[size_t(index)];
            const auto last = lastOnDrive_.find(drive.path);
            const bool opened =
                (last != lastOnDrive_.end() && folderList_->setDirectory(last->second)) ||
                folderList_->setDirectory(drive.path);
            if (!opened) {
                reportDriveNotReady();
                return;
            }
        }
        previousDrive_ = index;
    } catch (const std::exception&) {
        reportDriveNotReady();
    }
}

void DirectoryChooser::reportDriveNotReady() {
    MessageBoxes::show(tr("The drive is not ready").toStdString(), tr("Not Ready").toStdString());
    const QSignalBlocker block(driveList_);
    driveList_->setCurrentIndex(previousDrive_);
}

void DirectoryChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Always opens centred, whatever place was stored.
    centreOnScreen(*this);
}

} // namespace pellex
