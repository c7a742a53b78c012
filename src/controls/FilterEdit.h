// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QString>

namespace pellex {

// A one-line edit that takes only the typed characters found in allow. Every
// typed character is checked, control characters too: Backspace, Enter, Esc and
// the Ctrl+letter codes (3 copy, 22 paste, 24 cut, 26 undo) pass only when allow
// holds them. Keys that type nothing (Delete, arrows, Home, End, Shift+Insert)
// and text that arrives without typing (setText(), paste) are not checked.
class FilterEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString allow READ allow WRITE setAllow)
    Q_PROPERTY(bool include READ include WRITE setInclude)
public:
    explicit FilterEdit(QWidget* owner = nullptr);

    // The characters that may be typed, compared exactly (case matters).
    QString allow() const { return allow_; }
    void setAllow(const QString& allow) { allow_ = allow; }
    // false switches the filter off.
    bool include() const { return include_; }
    void setInclude(bool include) { include_ = include; }

    // The character a key event types, as the typing keyboard would send it:
    // Ctrl+letter as its control code, Backspace 8, Enter 13, Esc 27. Empty when
    // the key types nothing.
    static QString typedText(const QKeyEvent& event);

protected:
    // Whether the typed character may go into the text.
    virtual bool allows(char32_t typed) const;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The characters of text that pass allows().
    QString filtered(const QString& text) const;

    QString allow_;
    bool include_ = true;
};

} // namespace pellex
