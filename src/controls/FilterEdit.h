#pragma once

#include <QLineEdit>
#include <QString>

namespace pellex {

// A one-line edit that takes only the typed characters found in Allow. Every
// typed character is checked, control characters too: Backspace, Enter, Esc and
// the Ctrl+letter codes (3 copy, 22 paste, 24 cut, 26 undo) pass only when Allow
// holds them. Keys that type nothing (Delete, arrows, Home, End, Shift+Insert)
// and text that arrives without typing (Text, paste) are not checked.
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
    static QString typedText(const QKeyEvent& e);

protected:
    // Sets key to 0 when it may not be typed.
    virtual void filterKey(char32_t& key);

    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    // The characters of text that pass KeyPress.
    QString filtered(const QString& text);

    QString allow_;
    bool include_ = true;
};

} // namespace pellex
