#include "controls/LinkLabel.h"

#include <QMouseEvent>

namespace pellex {

LinkLabel::LinkLabel(QWidget* owner) : QLabel(owner) {}

bool LinkLabel::dispatch(QEvent* message) {
    switch (message->type()) {
    case QEvent::Enter:
        handleMouseEnter(message);
        return true;
    case QEvent::Leave:
        handleMouseLeave(message);
        return true;
    default:
        return QLabel::event(message);
    }
}

void LinkLabel::handleMouseEnter(QEvent*) {
    emit mouseEntered(this);
}

void LinkLabel::handleMouseLeave(QEvent*) {
    emit mouseLeft(this);
}

void LinkLabel::mousePressEvent(QMouseEvent* e) {
    // Taking the press makes the release come here too.
    if (e->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(e);
    pressed_ = true;
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QLabel::mouseReleaseEvent(e);
    e->accept();
    // Like a button: the click counts only when the pointer is still on the label.
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(this);
}

} // namespace pellex
