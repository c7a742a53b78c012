// The format command and the showing and hiding of the six data columns.
#include "app/PellexsFormat.h"

#include "app/Pellexs.h"
#include "dialogs/FormatMe.h"
#include "platform/InstallDir.h"
#include "platform/QtAppServices.h"

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pellex {

namespace {

std::string PictureFolder; // empty: the installed data folder

// The width each data column had when it was last hidden; program-wide, never stored.
int SavedWidth[ColumnCount] = {};

// The boxes and flags in the order they are copied, both ways.
struct BoxFlag {
    QCheckBox* TfrmFormat::*Box;
    bool TrelmFlags::*Flag;
};
constexpr BoxFlag kBoxFlags[] = {
    {&TfrmFormat::cbIncSubDirs, &TrelmFlags::IncSubDirs},
    {&TfrmFormat::cbShowFullPath, &TrelmFlags::ShowFullPath},
    {&TfrmFormat::cbShowHidden, &TrelmFlags::ShowHiddenFiles},
    {&TfrmFormat::cbShowSystem, &TrelmFlags::ShowSysFile},
    {&TfrmFormat::cbShowArchived, &TrelmFlags::ShowArchivedFiles},
    {&TfrmFormat::cbFileCreate, &TrelmFlags::ShowCreationTime},
    {&TfrmFormat::cbLastAccess, &TrelmFlags::ShowLastAccess},
    {&TfrmFormat::cbWrittenLast, &TrelmFlags::ShowWrittenLast},
    {&TfrmFormat::cbFileType, &TrelmFlags::ShowFileAttributes},
    {&TfrmFormat::cbFileSizeKB, &TrelmFlags::ShowFileSizeKB},
    {&TfrmFormat::cbFileSizeB, &TrelmFlags::ShowFileSizeByte},
    {&TfrmFormat::cbSubTotals, &TrelmFlags::ShowSubTotals},
    {&TfrmFormat::cbMilitaryTime, &TrelmFlags::ShowMilitaryTime},
    {&TfrmFormat::cbDayName, &TrelmFlags::ShowDayName},
    {&TfrmFormat::cbMonthName, &TrelmFlags::ShowMonthName},
};

// A tool-button picture file: two images side by side, normal left and disabled
// right; the colour of the bottom-left pixel is see-through. Nothing when the file
// cannot be opened; throws when it opens but holds no bitmap.
std::optional<QIcon> LoadButtonPicture(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(file.readAll(), "BMP") || image.isNull())
        throw std::runtime_error("The picture \"" + path + "\" is not a valid bitmap.");

    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == clear)
                line[x] = qRgba(0, 0, 0, 0);
    }

    QIcon icon;
    if (image.width() < 2) {
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        return icon;
    }
    const int half = image.width() / 2;
    icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, half, image.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(image.copy(half, 0, half, image.height())), QIcon::Disabled);
    return icon;
}

void LoadFormatButtonPicture(QToolButton* button, const char* name) {
    const std::string path = PictureFolder.empty() ? DataFile(name) : PictureFolder + "/" + name;
    if (auto icon = LoadButtonPicture(path))
        button->setIcon(*icon);
}

void ShowDataColumn(TfrmPellex& window, Column column, bool show) {
    int& saved = SavedWidth[static_cast<int>(column)];
    if (show) {
        if (saved == 0)
            saved = 100;
        // A path column narrower than the returning width ends at 0, not below.
        window.SetColumnWidth(Column::Path, std::max(0, window.ColumnWidth(Column::Path) - saved));
        window.SetColumnWidth(column, saved);
    } else {
        saved = window.ColumnWidth(column);
        window.SetColumnWidth(column, 0);
        window.SetColumnWidth(Column::Path, window.ColumnWidth(Column::Path) + saved);
    }
    window.CheckPathColumnWidth();
}

} // namespace

void SetFormatPictureFolder(const std::string& folder) {
    PictureFolder = folder;
}

void TfrmPellex::btnFormatClick() {
    try {
        auto form = std::make_unique<TfrmFormat>(this);
        LoadFormatButtonPicture(btnFormat, "bookopen.bmp");

        // Every box starts ticked, so this toggles exactly the boxes whose flag is
        // off, and a column box that toggles hides its column.
        for (const BoxFlag& bf : kBoxFlags)
            ((*form).*bf.Box)->setChecked((*FormatOptions).*bf.Flag);

        // No Cancel: however the window closes, its boxes are taken.
        form->exec();

        LoadFormatButtonPicture(btnFormat, "bookshut.bmp");
        for (const BoxFlag& bf : kBoxFlags)
            (*FormatOptions).*bf.Flag = ((*form).*bf.Box)->isChecked();
    } catch (const std::exception& e) {
        QtAppServices::ShowError(QString::fromStdString(e.what()));
    }
}

void TfrmPellex::ShowCreatedColumn(bool show) {
    ShowDataColumn(*this, Column::Created, show);
}

void TfrmPellex::ShowAccessColumn(bool show) {
    ShowDataColumn(*this, Column::Access, show);
}

void TfrmPellex::ShowWrittenColumn(bool show) {
    ShowDataColumn(*this, Column::Written, show);
}

void TfrmPellex::ShowAttributeColumn(bool show) {
    ShowDataColumn(*this, Column::Attribute, show);
}

void TfrmPellex::ShowSizeKBColumn(bool show) {
    ShowDataColumn(*this, Column::SizeKB, show);
}

void TfrmPellex::ShowSizeByteColumn(bool show) {
    ShowDataColumn(*this, Column::SizeByte, show);
}

void TfrmPellex::CheckPathColumnWidth() {
    const int width = ColumnWidth(Column::Path);
    if (width < 150)
        SetColumnWidth(Column::Path, width + 150);
}

} // namespace pellex
