// SPDX-License-Identifier: MIT
#include "controls/LinkLabel.h"

#include <QMouseEvent>

namespace pellex {

LinkLabel::LinkLabel(QWidget* owner) : QLabel(owner) {}

void LinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit mouseEntered(this);
}

void LinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit mouseLeft(this);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // Taking the press makes the release come here too.
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    pressed_ = true;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QLabel::mouseReleaseEvent(event);
    event->accept();
    // Like a button: the click counts only when the pointer is still on the label.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(this);
}

} // namespace pellex
