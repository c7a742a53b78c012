#pragma once

#include "platform/AppServices.h"

#include <QString>
#include <functional>

class QMessageBox;

namespace pellex {

// The running application's services: the message pump and message boxes.
class QtAppServices : public AppServices {
public:
    // Pumps pending events, but at most about once per kPumpInterval: long loops
    // call this after every unit of work, and a real pump each time would cost
    // more than the work itself.
    void processMessages() override;
    // A modal box with the text, the caption and one OK button.
    void messageBox(const std::string& text, const std::string& caption) override;

    static constexpr int kPumpIntervalMs = 15;
    // Makes the next ProcessMessages pump for sure; called when an operation starts.
    static void resetPumpClock();

    // Every box of the program is built here and then run through this seam;
    // tests replace the runner to record the box instead of blocking on it.
    using BoxRunner = std::function<void(QMessageBox& box)>;
    // Returns the previous runner; an empty runner restores the modal exec().
    static BoxRunner setBoxRunner(BoxRunner runner);
    static void runBox(QMessageBox& box);

    // The standard error box: the program's title as caption, the message as text.
    static void showError(const QString& message);
    // The caption of the error box; empty (the default) takes the application's
    // display name. The program sets its title here rather than as the display
    // name, which Qt would append to every window title.
    static void setErrorCaption(const QString& caption);
};

} // namespace pellex
