// SPDX-License-Identifier: MIT
#include "controls/FilterEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace pellex {
namespace {

// One key as the keyboard sends it: the key, its modifiers and the text it types.
struct Key {
    int code;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // What the key types, which can be a control character or nothing.
    QString text;
};

// Qt's key code for a letter is its upper case form, so "a" and "A" share Key_A and differ in
// Shift and text. Other ASCII characters have their own value as the code, and no Shift is set for
// them, even for "!".
Key Char(char c) {
    const QChar ch = QLatin1Char(c);
    return {ch.isLetter() ? int(ch.toUpper().unicode()) : int(ch.unicode()),
            ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(ch)};
}
// X11 puts the control code into the text; other platforms leave it out.
Key Ctrl(char letter, bool codeInText = true) {
    // Control codes count from 1 at "A": "V" gives 22, which is "\x16", and "Z" gives 26, "\x1a".
    // The allow strings below use these values.
    const QChar code(char16_t(letter - 'A' + 1));
    return {Qt::Key_A + (letter - 'A'), Qt::ControlModifier, codeInText ? QString(code) : ""};
}
// Backspace, Enter and Delete carry a control character as their text, while the arrow, Home and
// Insert keys below carry none.
const Key kBackspace{Qt::Key_Backspace, Qt::NoModifier, "\b"};
const Key kEnter{Qt::Key_Return, Qt::NoModifier, "\r"};
const Key kDelete{Qt::Key_Delete, Qt::NoModifier, "\x7f"};
const Key kLeft{Qt::Key_Left, Qt::NoModifier, ""};
const Key kHome{Qt::Key_Home, Qt::NoModifier, ""};
const Key kShiftInsert{Qt::Key_Insert, Qt::ShiftModifier, ""};

// sendEvent delivers at once, so the edit has already changed on return. The events go straight to
// the widget, which therefore needs neither focus nor a shown window.
void Type(FilterEdit& edit, const Key& k) {
    QKeyEvent press(QEvent::KeyPress, k.code, k.mods, k.text);
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, k.code, k.mods, k.text);
    QApplication::sendEvent(&edit, &release);
}

std::vector<Key> Chars(const char* s) {
    std::vector<Key> keys;
    for (; *s; ++s)
        keys.push_back(Char(*s));
    return keys;
}

// Joins runs of keys, so a case can mix typed text with single special keys.
std::vector<Key> Keys(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const auto& p : parts)
        keys.insert(keys.end(), p.begin(), p.end());
    return keys;
}

struct Case {
    const char* name;
    QString allow;
    bool include;
    QString start;
    std::vector<Key> keys;
    QString expected;
};

const QString kDigits = "0123456789";

TEST(FilterEdit, StartsWithNothingAllowedAndTheFilterOn) {
    FilterEdit edit;
    EXPECT_EQ(edit.allow(), "");
    EXPECT_TRUE(edit.include());
    EXPECT_EQ(edit.property("allow").toString(), "");
    EXPECT_TRUE(edit.property("include").toBool());
}

TEST(FilterEdit, TypedCharactersPassOnlyWhenAllowed) {
    // Text that no case types, so a paste shows up in the result.
    QGuiApplication::clipboard()->setText("zz");
    // A held back Ctrl+A selects nothing, so the "x" is appended to give "abx"; with a selection
    // it would have replaced "ab". In the arrow case the cursor goes from the end of "abc" to
    // before "c", Delete leaves "ab", and Home puts the "x" in front: "xab". Shift+Insert has no
    // text to filter and so pastes even with nothing allowed.
    const Case cases[] = {
        {"defaults type nothing", "", true, "", Chars("a1 "), ""},
        {"digits only", kDigits, true, "", Chars("a1b2"), "12"},
        {"backspace not allowed", kDigits, true, "12", {kBackspace}, "12"},
        {"backspace allowed", kDigits + "\b", true, "12", {kBackspace}, "1"},
        {"case matters", "abc", true, "", Chars("AbC"), "b"},
        {"repeated character", "1123", true, "", Chars("1321"), "1321"},
        {"filter off", "0", false, "", Keys({Chars("xY!"), {kBackspace}}), "xY"},
        {"enter held back", kDigits, true, "1", {kEnter}, "1"},
        {"copy/paste codes held back", kDigits, true, "1", {Ctrl('V'), Ctrl('V', false)}, "1"},
        {"paste code allowed pastes unfiltered", "\x16", true, "1", {Ctrl('V')}, "1zz"},
        {"undo held back", kDigits, true, "", Keys({Chars("12"), {Ctrl('Z')}}), "12"},
        {"undo allowed", kDigits + "\x1a", true, "", Keys({Chars("12"), {Ctrl('Z')}}), ""},
        {"select-all code held back", "x", true, "ab", {Ctrl('A'), Char('x')}, "abx"},
        {"delete and arrows not filtered",
         "x",
         true,
         "abc",
         {kLeft, kDelete, kHome, Char('x')},
         "xab"},
        {"shift+insert pastes unfiltered", "", true, "1", {kShiftInsert}, "1zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterEdit edit;
        edit.setAllow(c.allow);
        edit.setInclude(c.include);
        // setText is not filtered, leaves the cursor at the end and clears the undo history, so an
        // undo reaches back to the typed keys only.
        edit.setText(c.start);
        for (const Key& k : c.keys)
            Type(edit, k);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(edit.text().toStdString(), c.expected.toStdString());
    }
}

TEST(FilterEdit, TextThatIsNotTypedIsNotFiltered) {
    FilterEdit edit;
    edit.setAllow(kDigits);
    edit.setText("abc");
    EXPECT_EQ(edit.text(), "abc");
    // The context menu's Paste.
    QGuiApplication::clipboard()->setText("xy");
    // Calls the slot directly, without a key event that the filter could see.
    edit.paste();
    EXPECT_EQ(edit.text(), "abcxy");
}

TEST(FilterEdit, HeldBackEnterLeavesTheKeyToTheWindow) {
    FilterEdit edit;
    edit.setAllow(kDigits);
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, &edit, [&returns] { ++returns; });
    // Kept in a variable, because the accepted flag is read after delivery.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(enter.isAccepted()); // so a dialog's default button still works

    edit.setAllow(kDigits + "\r");
    // A fresh event, as the first one has been marked ignored.
    QKeyEvent enterAgain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&edit, &enterAgain);
    EXPECT_EQ(returns, 1);
}

TEST(FilterEdit, InputMethodTextIsTypedTextToo) {
    FilterEdit edit;
    edit.setAllow("ae");
    QInputMethodEvent composed;
    // The literal is split because the "e" would otherwise be read as a further hex digit of \xa9.
    // The commit is "aée" in one event, and just the middle character is dropped.
    composed.setCommitString(QString::fromUtf8("a\xc3\xa9"
                                               "e"));
    QApplication::sendEvent(&edit, &composed);
    EXPECT_EQ(edit.text(), "ae");
}

} // namespace
} // namespace pellex
