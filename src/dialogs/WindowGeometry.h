// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QLayout;
class QWidget;

namespace pellex {

// Lays content out over the whole of window. The window never gets smaller than
// the size it was designed at and grows wherever its font needs more room.
void setDesignedLayout(QWidget& window, QLayout* content, QSize designed);

// Moves a top-level window to the middle of its screen (clamped at the
// screen's top left corner).
void centreOnScreen(QWidget& window);

// A window's frame moved, and cut where the area is smaller, so that it lies
// wholly in area. An empty area (no screen) leaves it as it is.
QRect fitInto(const QRect& frame, const QRect& area);
// The available area of the primary screen: where a window goes that has no
// place of its own.
QRect availableArea();

// A window's place as the settings file stores it: the frame's top left corner
// and the window's own size. Any values at all, as read from outside.
struct StoredBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window stored with bounds goes. As stored while it fits on some screen
// and lies at least partly on one; otherwise moved and cut into the available
// area of the screen it overlaps most, else the primary one. A width or height
// below 1 is taken as designed. The arithmetic cannot overflow, whatever the
// values. available: each screen's available area; primary: the index of the
// primary screen in it.
QRect placeOnScreens(const StoredBounds& bounds, QSize designed, const QList<QRect>& available,
                     int primary);
// The same on this desktop's screens.
QRect placeOnScreens(const StoredBounds& bounds, QSize designed);

} // namespace pellex
