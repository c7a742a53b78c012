// SPDX-License-Identifier: MIT
// The main window's stored bounds and column widths.
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/WindowGeometry.h"
#include "platform/SettingsStore.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>

namespace pellex {

namespace {

constexpr const char* kMainFormKey = "Software\\Trelm\\Pellex\\MainForm";

// The window's bounds in the order they are stored: Left/Top are the frame's
// position, Width/Height the window's own size, as move() and resize() take them.
struct Bound {
    const char* name;
    int StoredBounds::*value;
    int (*get)(const MainWindow&);
};
constexpr Bound kBounds[] = {
    {"Top", &StoredBounds::top, [](const MainWindow& w) { return w.y(); }},
    {"Left", &StoredBounds::left, [](const MainWindow& w) { return w.x(); }},
    {"Height", &StoredBounds::height, [](const MainWindow& w) { return w.height(); }},
    {"Width", &StoredBounds::width, [](const MainWindow& w) { return w.width(); }},
};

constexpr int kDesignedLeft = 154, kDesignedTop = 124, kDesignedWidth = 795, kDesignedHeight = 480;

} // namespace

void MainWindow::readSettings() {
    StoredBounds bounds{kDesignedLeft, kDesignedTop, kDesignedWidth, kDesignedHeight};
    SettingsStore reg;
    // The first missing or mistyped value ends the reading; what was read before
    // it stays applied.
    bool reading = reg.openKey(kMainFormKey, false);
    int boundsRead = 0;
    for (const Bound& b : kBounds) {
        const auto v = reading ? reg.readInteger(b.name) : std::nullopt;
        if (!(reading = v.has_value()))
            break;
        bounds.*b.value = *v;
        ++boundsRead;
    }
    const QSize designed(kDesignedWidth, kDesignedHeight);
    // Without a place of its own the window opens wholly on the screen, where
    // the designed place may lie partly off a small or scaled one.
    placedAsDesigned_ = boundsRead == 0;
    const QRect place =
        placedAsDesigned_
            ? fitInto(QRect(QPoint(bounds.left, bounds.top), designed), availableArea())
            : placeOnScreens(bounds, designed);
    move(place.topLeft());
    resize(place.size());
    for (int i = 0; reading && i < kDesignedColumnCount; ++i) {
        const auto v = reg.readInteger(columnInfo(Column(i)).widthValueName);
        if ((reading = v.has_value())) {
            resizeColumn(Column(i), *v);
            columnsSetByUser_ = true;
        }
    }
    // Widths to fit: the columns the options leave empty are not shown.
    if (!columnsSetByUser_)
        showColumnsOf(search_->options);
}

void MainWindow::writeSettings() {
    SettingsStore reg;
    bool ok = reg.openKey(kMainFormKey, true);
    if (ok) {
        for (const Bound& b : kBounds)
            reg.writeInteger(b.name, b.get(*this));
        // Widths that only fit the last listing are not the user's: left out, the
        // next start fits its listings as well.
        for (int i = 0; i < kDesignedColumnCount; ++i) {
            const char* name = columnInfo(Column(i)).widthValueName;
            if (columnsSetByUser_)
                reg.writeInteger(name, columnWidth(Column(i)));
            else
                reg.removeValue(name);
        }
        ok = reg.closeKey();
    }
    // Losing the window's place is no reason to stop the program from ending.
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the window layout to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
}

int MainWindow::columnWidth(Column column) const {
    const QHeaderView* header = listView_->horizontalHeader();
    const int i = int(column);
    return header->isSectionHidden(i) ? 0 : header->sectionSize(i);
}

void MainWindow::setColumnWidth(Column column, int width) {
    columnsSetByUser_ = true;
    resizeColumn(column, width);
}

void MainWindow::resizeColumn(Column column, int width) {
    QHeaderView* header = listView_->horizontalHeader();
    const int i = int(column);
    if (width <= 0) {
        header->hideSection(i);
        return;
    }
    header->showSection(i);
    header->resizeSection(i, std::min(width, header->maximumSectionSize()));
}

} // namespace pellex
