#include "controls/TrelmToLabel.h"

#include <QMouseEvent>

namespace pellex {

TTrelmToLabel::TTrelmToLabel(QWidget* owner) : QLabel(owner) {}

bool TTrelmToLabel::Dispatch(QEvent* message) {
    switch (message->type()) {
    case QEvent::Enter:
        CMMouseEnter(message);
        return true;
    case QEvent::Leave:
        CMMouseLeave(message);
        return true;
    default:
        return QLabel::event(message);
    }
}

void TTrelmToLabel::CMMouseEnter(QEvent*) {
    emit OnMouseEnter(this);
}

void TTrelmToLabel::CMMouseLeave(QEvent*) {
    emit OnMouseLeave(this);
}

void TTrelmToLabel::mousePressEvent(QMouseEvent* e) {
    // Taking the press makes the release come here too.
    if (e->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(e);
    pressed_ = true;
    e->accept();
}

void TTrelmToLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QLabel::mouseReleaseEvent(e);
    e->accept();
    // Like a button: the click counts only when the pointer is still on the label.
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit OnClick(this);
}

} // namespace pellex
