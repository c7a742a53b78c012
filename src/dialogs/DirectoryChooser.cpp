#include "dialogs/DirectoryChooser.h"

#include "dialogs/FolderList.h"
#include "dialogs/StatusWindow.h"
#include "platform/AppServices.h"
#include "platform/SettingsStore.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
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

constexpr QSize kDesignSize(187, 365);

QFrame* LoweredPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    return panel;
}

} // namespace

DirectoryChooser::DirectoryChooser(QWidget* owner)
    : DirectoryChooser(owner, mountedFileSystems()) {}

DirectoryChooser::DirectoryChooser(QWidget* owner, std::vector<Mount> drives)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      drives_(std::move(drives)) {
    setWindowTitle(QStringLiteral("Choose..."));

    drvPanel = LoweredPanel(this);
    dcbChooseDrive = new QComboBox(drvPanel);
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const Mount& m : drives_) {
        dcbChooseDrive->addItem(driveIcon, QFile::decodeName(QByteArray::fromStdString(m.path)));
        dcbChooseDrive->setItemData(
            dcbChooseDrive->count() - 1,
            QStringLiteral("%1 (%2)").arg(QFile::decodeName(QByteArray::fromStdString(m.source)),
                                          QString::fromStdString(m.type)),
            Qt::ToolTipRole);
    }

    Panel1 = LoweredPanel(this);
    dlbChooseDirectory = new FolderList(Panel1);

    btnPanel = LoweredPanel(this);
    btCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                               QStringLiteral("Cancel"), btnPanel);
    btCancel->setGeometry(2, 1, 87, 24);
    btOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                           btnPanel);
    btOK->setGeometry(88, 0, 91, 25);
    btOK->setDefault(true);

    connect(dlbChooseDirectory, &FolderList::directoryChanged, this, [this] {
        const int drive = driveOf(drives_, directory());
        if (drive >= 0)
            lastOnDrive_[drives_[size_t(drive)].path] = directory();
    });
    if (!dlbChooseDirectory->setDirectory(currentDirectory()))
        dlbChooseDirectory->setDirectory("/");
    dcbChooseDrive->setCurrentIndex(driveOf(drives_, directory()));
    // Taken before the stored drive is applied: until the user changes drives,
    // a failure goes back to the current drive.
    PreviousDriveIndex = dcbChooseDrive->currentIndex();
    resize(kDesignSize);

    ReadSettings();

    connect(dcbChooseDrive, &QComboBox::currentIndexChanged, this,
            &DirectoryChooser::dcbChooseDriveChange);
    connect(dlbChooseDirectory, &FolderList::openFailed, this,
            &DirectoryChooser::ShowDriveNotReady);
    connect(btOK, &QPushButton::clicked, this, &DirectoryChooser::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &DirectoryChooser::btCancelClick);
}

DirectoryChooser::~DirectoryChooser() {
    try {
        if (!Cancelled)
            SaveSettings();
    } catch (const std::exception&) {
        // Settings that cannot be stored are dropped silently.
    }
}

std::string DirectoryChooser::directory() const {
    return dlbChooseDirectory->directory();
}

// Each value is applied as soon as it is read; the first one missing, mistyped
// or unusable ends the reading and leaves the rest at their defaults.
void DirectoryChooser::ReadSettings() {
    try {
        SettingsStore reg;
        if (!reg.openKey(kKey, false))
            return;
        const auto drive = reg.readInteger(kLastDrive);
        if (!drive)
            return;
        dcbChooseDrive->setCurrentIndex(*drive < dcbChooseDrive->count() ? *drive : -1);

        const auto dir = reg.readString(kLastDirectory);
        if (!dir || (!dir->empty() && !dlbChooseDirectory->setDirectory(*dir)))
            return;

        const QScreen* scr = screen();
        const QSize limit = scr ? scr->geometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const auto top = reg.readInteger(kTop);
        if (!top)
            return;
        move(x(), *top);
        const auto left = reg.readInteger(kLeft);
        if (!left)
            return;
        move(*left, y());
        const auto height = reg.readInteger(kHeight);
        if (!height)
            return;
        resize(width(), std::clamp(*height, 1, limit.height()));
        const auto width = reg.readInteger(kWidth);
        if (!width)
            return;
        resize(std::clamp(*width, 1, limit.width()), this->height());
    } catch (const std::exception&) {
        // A store that cannot be read leaves the defaults.
    }
}

void DirectoryChooser::SaveSettings() {
    SettingsStore reg;
    if (!reg.openKey(kKey, true))
        return;
    // The first failed write abandons the rest.
    (void)(reg.writeInteger(kLastDrive, dcbChooseDrive->currentIndex()) &&
           reg.writeString(kLastDirectory, directory()) && reg.writeInteger(kTop, y()) &&
           reg.writeInteger(kLeft, x()) && reg.writeInteger(kHeight, height()) &&
           reg.writeInteger(kWidth, width()));
    reg.closeKey();
}

void DirectoryChooser::dcbChooseDriveChange() {
    try {
        const int index = dcbChooseDrive->currentIndex();
        if (index < 0 || size_t(index) >= drives_.size())
            return;
        if (driveOf(drives_, directory()) != index) {
            const Mount& drive = drives_[size_t(index)];
            const auto last = lastOnDrive_.find(drive.path);
            const bool opened =
                (last != lastOnDrive_.end() && dlbChooseDirectory->setDirectory(last->second)) ||
                dlbChooseDirectory->setDirectory(drive.path);
            if (!opened) {
                ShowDriveNotReady();
                return;
            }
        }
        PreviousDriveIndex = index;
    } catch (const std::exception&) {
        ShowDriveNotReady();
    }
}

void DirectoryChooser::ShowDriveNotReady() {
    appServices().messageBox("The drive is not ready", "Not Ready");
    const QSignalBlocker block(dcbChooseDrive);
    dcbChooseDrive->setCurrentIndex(PreviousDriveIndex);
}

void DirectoryChooser::btOKClick() {
    Cancelled = false;
    accept();
}

void DirectoryChooser::btCancelClick() {
    Cancelled = true;
    reject();
}

void DirectoryChooser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormCanResize();
}

void DirectoryChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Always opens centred, whatever place was stored.
    centreOnScreen(*this);
}

// Qt reports a size after it took effect, so the panels are laid out first and
// the drive list and buttons then follow the panels' new widths.
void DirectoryChooser::FormCanResize() {
    const int top = std::max(22, dcbChooseDrive->sizeHint().height() + 2);
    const int bottom = std::max(26, btOK->sizeHint().height() + 1);
    drvPanel->setGeometry(0, 0, width(), top);
    btnPanel->setGeometry(0, height() - bottom, width(), bottom);
    Panel1->setGeometry(0, top, width(), std::max(0, height() - top - bottom));
    dlbChooseDirectory->setGeometry(Panel1->contentsRect());

    dcbChooseDrive->setGeometry(0, 1, drvPanel->width(), top - 2);
    btCancel->setGeometry(btCancel->x(), 1, btnPanel->width() / 2, bottom - 2);
    btOK->setGeometry(btCancel->width(), 0, btnPanel->width() / 2, bottom - 1);
}

} // namespace pellex
