// SPDX-License-Identifier: MIT
// The format command and the showing and hiding of the six data columns.
#include "app/MainWindowFormat.h"
#include "dialogs/MessageBoxes.h"

#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "dialogs/FormatWindow.h"
#include "platform/InstallDir.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pellex {

namespace {

std::string pictureFolder; // empty: the installed data folder

// A tool-button picture file: two images side by side, normal left and disabled
// right; the colour of the bottom-left pixel is see-through. Nothing when the file
// cannot be opened; throws when it opens but holds no bitmap.
std::optional<QIcon> loadButtonPicture(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(file.readAll(), "BMP") || image.isNull())
        throw std::runtime_error(MainWindow::tr("The picture \"%1\" is not a valid bitmap.")
                                     .arg(QFile::decodeName(QByteArray::fromStdString(path)))
                                     .toStdString());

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

void setFormatPicture(MainWindowActions& actions, const char* name) {
    const std::string path = pictureFolder.empty() ? dataFile(name) : pictureFolder + "/" + name;
    if (auto icon = loadButtonPicture(path))
        actions.setButtonPicture(Command::Format, *icon);
}

} // namespace

void setFormatPictureFolder(const std::string& folder) {
    pictureFolder = folder;
}

void MainWindow::showFormatWindow() {
    try {
        auto form = std::make_unique<FormatWindow>(this);
        connect(form.get(), &FormatWindow::columnShown, this, &MainWindow::showDataColumn);
        setFormatPicture(*actions_, "bookopen.bmp");

        // Every box starts ticked, so this toggles exactly the boxes whose flag is
        // off, and a column box that toggles hides its column.
        form->setOptions(search_->options);

        // No Cancel: however the window closes, its boxes are taken.
        form->exec();

        setFormatPicture(*actions_, "bookshut.bmp");
        // The window has no checksum box, nor boxes for the added columns: those
        // the listing carries stay.
        const FormatOptions before = search_->options;
        const FormatOptions chosen = form->options();
        search_->options = withFormatFlags(before, chosen);
        search_->options.folderTotals = chosen.folderTotals;
        if (search_->options.folderTotals != before.folderTotals)
            storeFolderTotalsChoice();
    } catch (const std::exception& e) {
        MessageBoxes::showError(QString::fromStdString(e.what()));
    }
}

void MainWindow::showDataColumn(Column column, bool show) {
    // A report's columns are what it saves and prints.
    if (report_)
        report_->options.*columnDescriptor(column).option = show;
    int& saved = hiddenWidths_[static_cast<int>(column)];
    if (show) {
        if (saved == 0)
            saved = 100;
        // A path column narrower than the returning width ends at 0, not below.
        resizeColumn(Column::Path, std::max(0, columnWidth(Column::Path) - saved));
        resizeColumn(column, saved);
    } else {
        saved = columnWidth(column);
        resizeColumn(column, 0);
        resizeColumn(Column::Path, columnWidth(Column::Path) + saved);
    }
    widenNarrowPathColumn();
}

void MainWindow::widenNarrowPathColumn() {
    const int width = columnWidth(Column::Path);
    if (width < 150)
        resizeColumn(Column::Path, width + 150);
}

} // namespace pellex
