#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace pellex::test {

// Pointer events as the window system delivers them to a shown top-level
// window, at pos in its coordinates: Qt itself then picks the child under the
// pointer and sends it enter, leave and mouse events.
inline void PointerEvent(QWidget& window, QEvent::Type type, QPoint pos,
                         Qt::MouseButton button = Qt::NoButton,
                         Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, pos, window.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &e);
}

inline void MovePointer(QWidget& window, QPoint pos) {
    PointerEvent(window, QEvent::MouseMove, pos);
}

inline void Click(QWidget& window, QPoint press, QPoint release,
                  Qt::MouseButton button = Qt::LeftButton) {
    PointerEvent(window, QEvent::MouseButtonPress, press, button, button);
    PointerEvent(window, QEvent::MouseButtonRelease, release, button, Qt::NoButton);
}

// Runs command, which opens a modal window, and hands that window to inside once
// it shows, then closes it; returns false when no modal window showed.
inline bool WhenModalShows(const std::function<void()>& command, QObject* context,
                           const std::function<void(QWidget&)>& inside) {
    bool shown = false;
    QTimer::singleShot(0, context, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        shown = true;
        inside(*modal);
        modal->close();
    });
    command();
    QCoreApplication::processEvents(); // the timer of a window that never showed
    return shown;
}

} // namespace pellex::test
