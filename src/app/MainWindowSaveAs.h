// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace pellex {

// The two questions Save As asks the user, replaceable by tests.
struct SaveAsPrompts {
    // Runs the save dialog; true when the user confirmed a file name.
    std::function<bool(QFileDialog& dialog)> runDialog;
    // Asks whether an existing file may be replaced; true to replace it.
    std::function<bool(QWidget* owner, const QString& fileName)> confirmReplace;
};
// Installs prompts (empty members keep the real ones); returns the previous.
SaveAsPrompts setSaveAsPrompts(SaveAsPrompts prompts);

} // namespace pellex
