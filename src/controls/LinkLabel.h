// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace pellex {

// A label used as a web link. It tells its owner when the mouse pointer comes
// over it and when it leaves, and when it is clicked or, holding the focus,
// Enter or Space is pressed on it, each time with itself as the sender. Tab
// reaches it, the style's focus frame shows that it holds the focus, and
// screen readers see a link they can press. Colours, cursor and what a click
// does belong to the window that uses it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* owner = nullptr);

public slots:
    // Emits clicked(), as a click on the label would.
    void click();

signals:
    void mouseEntered(QObject* sender);
    void mouseLeft(QObject* sender);
    // A left-button press and release both on the label, Enter or Space while it
    // holds the focus, or a screen reader's press.
    void clicked(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace pellex
