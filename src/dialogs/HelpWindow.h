// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <string>

class QPlainTextEdit;

namespace pellex {

// Shows one of the two installed help texts in an editable, word-wrapped text box
// (the "helpText"); what the user types there is never saved.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Topic 0 is the directory help; any other topic the print help.
    void loadHelpFile(int topic);
    // The same, from the help files in folder instead of the installed ones.
    void loadHelpFileFrom(int topic, const std::string& folder);

    static const char* helpFileName(int topic);
    // The text shown in place of a help file that cannot be read.
    static QString missingHelpText(int topic);

private:
    void loadHelpFileAt(int topic, const std::string& path);

    QPlainTextEdit* helpText_;
};

} // namespace pellex
