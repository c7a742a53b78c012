// SPDX-License-Identifier: MIT
#include "dialogs/WindowGeometry.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace pellex {

// Sizes windows through their layout and works out where a window goes on the screens. A stored
// rectangle stays where it is if it overlaps a screen and its size fits at least one of them.
// Otherwise it is shrunk and shifted into the screen it overlaps most, or into the primary one if
// it overlaps none. The overload that reads the screens only gathers their areas and passes them
// to the one that decides from plain numbers.
void setDesignedLayout(QWidget& window, QLayout* content, QSize designed) {
    // A strut holds a box layout's cross dimension at a minimum, so a row for
    // the height inside a column for the width hold both.
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStrut(designed.height());
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addStrut(designed.width());
    column->addLayout(content);
    row->addLayout(column);
}

namespace {

// A rectangle in 64 bits: stored values can put its edges beyond int.
struct Span {
    int64_t left, top, width, height;
};

// Zero or negative when the two ranges don't overlap: 200 to 250 against 0 to 100 gives 100 - 200
// = -100.
int64_t Overlap(int64_t start, int64_t length, int64_t areaStart, int64_t areaLength) {
    return std::min(start + length, areaStart + areaLength) - std::max(start, areaStart);
}

} // namespace

QRect placeOnScreens(const StoredBounds& bounds, QSize designed, const QList<QRect>& available,
                     int primary) {
    if (available.isEmpty())
        return QRect(QPoint(0, 0), designed);
    // Width and height fall back to the designed size separately, each when its stored value is
    // zero or negative.
    const Span window{bounds.left, bounds.top, bounds.width > 0 ? bounds.width : designed.width(),
                      bounds.height > 0 ? bounds.height : designed.height()};
    bool fitsOne = false;
    qsizetype most = -1;
    int64_t mostArea = 0;
    for (qsizetype i = 0; i < available.size(); ++i) {
        const QRect& area = available[i];
        // Any screen large enough counts, not just the one overlapped, so a window straddling two
        // screens can keep its place.
        fitsOne = fitsOne || (window.width <= area.width() && window.height <= area.height());
        const int64_t across = Overlap(window.left, window.width, area.x(), area.width());
        const int64_t down = Overlap(window.top, window.height, area.y(), area.height());
        // Both signs are tested because two negative overlaps would multiply to a positive area.
        // On a tie the earlier screen wins.
        if (across > 0 && down > 0 && across * down > mostArea) {
            mostArea = across * down;
            most = i;
        }
    }
    // Lying partly on a screen, its edges are within int of it.
    if (fitsOne && most >= 0)
        return QRect(int(window.left), int(window.top), int(window.width), int(window.height));
    if (most < 0)
        most = primary >= 0 && primary < available.size() ? primary : 0;

    const QRect& area = available[most];
    const int width = int(std::min<int64_t>(window.width, area.width()));
    const int height = int(std::min<int64_t>(window.height, area.height()));
    // The width was capped to the area first, so the upper bound can't drop below the lower one,
    // which std::clamp requires. An 800 wide window at 1800 on a 0 to 1920 area moves to 1120.
    const int left =
        int(std::clamp<int64_t>(window.left, area.x(), int64_t(area.x()) + area.width() - width));
    const int top =
        int(std::clamp<int64_t>(window.top, area.y(), int64_t(area.y()) + area.height() - height));
    return QRect(left, top, width, height);
}

QRect placeOnScreens(const StoredBounds& bounds, QSize designed) {
    QList<QRect> available;
    int primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        // Taken before the append, so the size is the index this screen is about to get.
        if (screen == QGuiApplication::primaryScreen())
            primary = int(available.size());
        available.push_back(screen->availableGeometry());
    }
    return placeOnScreens(bounds, designed, available, primary);
}

QRect fitInto(const QRect& frame, const QRect& area) {
    if (area.isEmpty())
        return frame;
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    return QRect(std::clamp(frame.x(), area.x(), area.x() + area.width() - width),
                 std::clamp(frame.y(), area.y(), area.y() + area.height() - height), width, height);
}

QRect availableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    // A window larger than the screen starts at its top left corner instead of beyond it.
    window.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

} // namespace pellex
