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

// The part of a window with this object name and type. Throws (which fails
// the test) when there is none.
template <class T> T* Part(const QObject& window, const char* name) {
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part)
        throw std::runtime_error(std::string("no part named ") + name);
    return part;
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
