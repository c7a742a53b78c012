#pragma once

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

} // namespace pellex
