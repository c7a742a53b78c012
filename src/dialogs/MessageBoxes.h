// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <string>

class QMessageBox;

namespace pellex {

// Every message box of the program is built and run here: tests replace the
// runner to record a box instead of blocking on it.
namespace MessageBoxes {

// A box with the text, the caption and one OK button, over the active window.
void show(const std::string& text, const std::string& caption);

// The standard error box: the program's title as caption, the message as text.
void showError(const QString& message);
// The caption of the error box; empty (the default) takes the application's
// display name. The program sets its title here rather than as the display
// name, which Qt would append to every window title.
void setErrorCaption(const QString& caption);

using Runner = std::function<void(QMessageBox& box)>;
// Returns the previous runner; an empty runner restores the modal exec().
Runner setRunner(Runner runner);
void run(QMessageBox& box);

} // namespace MessageBoxes

} // namespace pellex
