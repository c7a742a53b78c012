// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace pellex {

// A plain label that tells its owner when the mouse pointer comes over it and
// when it leaves, with itself as the sender; used as a web link. Colours, cursor
// and what a click does belong to the window that uses it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* owner = nullptr);

signals:
    void mouseEntered(QObject* sender);
    void mouseLeft(QObject* sender);
    // A left-button press and release both on the label.
    void clicked(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace pellex
