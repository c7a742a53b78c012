// SPDX-License-Identifier: MIT
#include "controls/LinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace pellex {

namespace {

// What a screen reader sees of the label: a link, named by its text, that can
// be pressed.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const LinkLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* accessibleLink(const QString& className, QObject* object) {
    // A copy of this class in another module (the Designer plugin) answers for
    // its own labels only: the cast fails across copies.
    auto* link = qobject_cast<LinkLabel*>(object);
    if (!link || className != QLatin1String(LinkLabel::staticMetaObject.className()))
        return nullptr;
    return new AccessibleLink(link);
}

} // namespace

LinkLabel::LinkLabel(QWidget* owner) : QLabel(owner) {
    static const bool accessible = (QAccessible::installFactory(accessibleLink), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::click() {
    emit clicked(this);
}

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

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        emit clicked(this);
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Around the text, where the eye looks for it, rather than the whole label.
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(backgroundRole());
    const QRect text = QStyle::alignedRect(layoutDirection(), alignment(),
                                           fontMetrics().size(0, this->text()), contentsRect());
    frame.rect = text.adjusted(-2, -1, 2, 1) & rect();
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

} // namespace pellex
