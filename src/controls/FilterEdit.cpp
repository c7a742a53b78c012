#include "controls/FilterEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace pellex {

FilterEdit::FilterEdit(QWidget* owner) : QLineEdit(owner) {}

QString FilterEdit::typedText(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    const int key = e.key();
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
        return e.text();
    }
}

void FilterEdit::filterKey(char32_t& key) {
    if (!include_)
        return;
    if (allow_.contains(QString::fromUcs4(&key, 1)))
        return;
    key = 0;
}

QString FilterEdit::filtered(const QString& text) {
    QString out;
    for (char32_t c : text.toUcs4()) {
        filterKey(c);
        if (c != 0)
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

void FilterEdit::keyPressEvent(QKeyEvent* e) {
    const QString typed = typedText(*e);
    if (typed.isEmpty())
        return QLineEdit::keyPressEvent(e);
    const QString kept = filtered(typed);
    if (kept == typed)
        return QLineEdit::keyPressEvent(e);
    if (!kept.isEmpty()) {
        // Part of a key text of several characters passes.
        insert(kept);
        return e->accept();
    }
    // Ignored keys still reach the window, so Enter and Esc keep working
    // on its buttons.
    e->ignore();
}

void FilterEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Text committed by an input method is typed text too.
    const QString kept = filtered(e->commitString());
    if (kept == e->commitString())
        return QLineEdit::inputMethodEvent(e);
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

} // namespace pellex
