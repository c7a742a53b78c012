// The main window's stored bounds and column widths.
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "platform/SettingsStore.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace pellex {

namespace {

constexpr const char* kMainFormKey = "Software\\Trelm\\Pellex\\MainForm";

// The window's bounds in the order they are stored: Left/Top are the frame's
// position, Width/Height the window's own size, as move() and resize() take them.
struct Bound {
    const char* name;
    int (*get)(const MainWindow&);
    void (*set)(MainWindow&, int);
};
constexpr Bound kBounds[] = {
    {"Top", [](const MainWindow& w) { return w.y(); },
     [](MainWindow& w, int v) { w.move(w.x(), v); }},
    {"Left", [](const MainWindow& w) { return w.x(); },
     [](MainWindow& w, int v) { w.move(v, w.y()); }},
    {"Height", [](const MainWindow& w) { return w.height(); },
     [](MainWindow& w, int v) { w.resize(w.width(), v); }},
    {"Width", [](const MainWindow& w) { return w.width(); },
     [](MainWindow& w, int v) { w.resize(v, w.height()); }},
};

constexpr int kDesignedLeft = 154, kDesignedTop = 124, kDesignedWidth = 795, kDesignedHeight = 480;

} // namespace

void MainWindow::readSettings() {
    move(kDesignedLeft, kDesignedTop);
    resize(kDesignedWidth, kDesignedHeight);

    SettingsStore reg;
    if (reg.openKey(kMainFormKey, false)) {
        // The first missing or mistyped value ends the reading; what was read
        // before it stays applied.
        [&] {
            for (const Bound& b : kBounds) {
                auto v = reg.readInteger(b.name);
                if (!v)
                    return;
                b.set(*this, *v);
            }
            for (int i = 0; i < ColumnCount; ++i) {
                auto v = reg.readInteger(columnInfo(Column(i)).widthValueName);
                if (!v)
                    return;
                setColumnWidth(Column(i), *v);
            }
        }();
    }
}

void MainWindow::writeSettings() {
    SettingsStore reg;
    bool ok = reg.openKey(kMainFormKey, true);
    if (ok) {
        for (const Bound& b : kBounds)
            reg.writeInteger(b.name, b.get(*this));
        for (int i = 0; i < ColumnCount; ++i)
            reg.writeInteger(columnInfo(Column(i)).widthValueName, columnWidth(Column(i)));
        ok = reg.closeKey();
    }
    // Losing the window's place is no reason to stop the program from ending.
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the window layout to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
}

int MainWindow::columnWidth(Column column) const {
    const QHeaderView* header = listView_->header();
    const int i = int(column);
    return header->isSectionHidden(i) ? 0 : header->sectionSize(i);
}

void MainWindow::setColumnWidth(Column column, int width) {
    QHeaderView* header = listView_->header();
    const int i = int(column);
    if (width <= 0) {
        header->hideSection(i);
        return;
    }
    header->showSection(i);
    header->resizeSection(i, std::min(width, header->maximumSectionSize()));
}

} // namespace pellex
