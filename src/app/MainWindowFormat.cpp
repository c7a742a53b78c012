// The format command and the showing and hiding of the six data columns.
#include "app/MainWindowFormat.h"

#include "app/MainWindow.h"
#include "dialogs/FormatWindow.h"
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
    QCheckBox* FormatWindow::*Box;
    bool FormatOptions::*flag;
};
constexpr BoxFlag kBoxFlags[] = {
    {&FormatWindow::cbIncSubDirs, &FormatOptions::includeSubDirs},
    {&FormatWindow::cbShowFullPath, &FormatOptions::showFullPath},
    {&FormatWindow::cbShowHidden, &FormatOptions::showHiddenFiles},
    {&FormatWindow::cbShowSystem, &FormatOptions::showSystemFiles},
    {&FormatWindow::cbShowArchived, &FormatOptions::showArchivedFiles},
    {&FormatWindow::cbFileCreate, &FormatOptions::showCreationTime},
    {&FormatWindow::cbLastAccess, &FormatOptions::showLastAccess},
    {&FormatWindow::cbWrittenLast, &FormatOptions::showWrittenLast},
    {&FormatWindow::cbFileType, &FormatOptions::showAttributes},
    {&FormatWindow::cbFileSizeKB, &FormatOptions::showSizeKB},
    {&FormatWindow::cbFileSizeB, &FormatOptions::showSizeBytes},
    {&FormatWindow::cbSubTotals, &FormatOptions::showSubTotals},
    {&FormatWindow::cbMilitaryTime, &FormatOptions::militaryTime},
    {&FormatWindow::cbDayName, &FormatOptions::showDayName},
    {&FormatWindow::cbMonthName, &FormatOptions::showMonthName},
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
    const std::string path = PictureFolder.empty() ? dataFile(name) : PictureFolder + "/" + name;
    if (auto icon = LoadButtonPicture(path))
        button->setIcon(*icon);
}

void ShowDataColumn(MainWindow& window, Column column, bool show) {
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

void setFormatPictureFolder(const std::string& folder) {
    PictureFolder = folder;
}

void MainWindow::btnFormatClick() {
    try {
        auto form = std::make_unique<FormatWindow>(this);
        connect(form.get(), &FormatWindow::columnShown, this,
                [this](Column column, bool shown) { ShowDataColumn(*this, column, shown); });
        LoadFormatButtonPicture(btnFormat, "bookopen.bmp");

        // Every box starts ticked, so this toggles exactly the boxes whose flag is
        // off, and a column box that toggles hides its column.
        for (const BoxFlag& bf : kBoxFlags)
            ((*form).*bf.Box)->setChecked(search_->options.*bf.flag);

        // No Cancel: however the window closes, its boxes are taken.
        form->exec();

        LoadFormatButtonPicture(btnFormat, "bookshut.bmp");
        for (const BoxFlag& bf : kBoxFlags)
            search_->options.*bf.flag = ((*form).*bf.Box)->isChecked();
    } catch (const std::exception& e) {
        QtAppServices::showError(QString::fromStdString(e.what()));
    }
}

void MainWindow::ShowCreatedColumn(bool show) {
    ShowDataColumn(*this, Column::Created, show);
}

void MainWindow::ShowAccessColumn(bool show) {
    ShowDataColumn(*this, Column::Access, show);
}

void MainWindow::ShowWrittenColumn(bool show) {
    ShowDataColumn(*this, Column::Written, show);
}

void MainWindow::ShowAttributeColumn(bool show) {
    ShowDataColumn(*this, Column::Attribute, show);
}

void MainWindow::ShowSizeKBColumn(bool show) {
    ShowDataColumn(*this, Column::SizeKB, show);
}

void MainWindow::ShowSizeByteColumn(bool show) {
    ShowDataColumn(*this, Column::SizeByte, show);
}

void MainWindow::CheckPathColumnWidth() {
    const int width = ColumnWidth(Column::Path);
    if (width < 150)
        SetColumnWidth(Column::Path, width + 150);
}

} // namespace pellex
