// SPDX-License-Identifier: MIT
#include "controls/FilterEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace pellex {

FilterEdit::FilterEdit(QWidget* owner) : QLineEdit(owner) {}

QString FilterEdit::typedText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // Not every platform puts the control code into the event's text, so it is
    // made from the key itself.
    if ((mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        if (key == Qt::Key_Backspace)
            return QString(QChar(char16_t(0x7f)));
        return {};
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        return event.text();
    }
}

bool FilterEdit::allows(char32_t typed) const {
    return !include_ || allow_.contains(QString::fromUcs4(&typed, 1));
}

QString FilterEdit::filtered(const QString& text) const {
    QString out;
    for (char32_t c : text.toUcs4())
        if (allows(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

void FilterEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = typedText(*event);
    if (typed.isEmpty())
        return QLineEdit::keyPressEvent(event);
    const QString kept = filtered(typed);
    if (kept == typed)
        return QLineEdit::keyPressEvent(event);
    if (!kept.isEmpty()) {
        // Part of a key text of several characters passes.
        insert(kept);
        return event->accept();
    }
    // Ignored keys still reach the window, so Enter and Esc keep working
    // on its buttons.
    event->ignore();
}

void FilterEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text committed by an input method is typed text too.
    const QString kept = filtered(event->commitString());
    if (kept == event->commitString())
        return QLineEdit::inputMethodEvent(event);
    QInputMethodEvent allowed(event->preeditString(), event->attributes());
    allowed.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&allowed);
}

} // namespace pellex
