// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <stdexcept>
#include <string>

namespace pellex::test {

// A part of a window found by its object name, as the window names it; throws
// (and so fails the test) when there is no such part of that type.
template <class T> T* part(const QObject& window, const char* name) {
    if (T* found = window.findChild<T*>(QLatin1String(name)))
        return found;
    throw std::runtime_error(std::string("no part named ") + name);
}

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
