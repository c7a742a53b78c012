// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/MessageBoxes.h"

#include <QMessageBox>
#include <vector>

namespace pellex::test {

// Records every box the program shows instead of running it.
class BoxRecorder {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
    };
    BoxRecorder() {
        old_ = MessageBoxes::setRunner([this](QMessageBox& box) {
            // Notes the box and returns without exec(), so no test waits for a click.
            boxes.push_back({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
        });
    }
    // Nested recorders must end in reverse order, or the runner of a destroyed one is put back.
    ~BoxRecorder() { MessageBoxes::setRunner(std::move(old_)); }
    // The runner holds this object's address, so the recorder can be neither copied nor moved.
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<Box> boxes;

private:
    MessageBoxes::Runner old_;
};

} // namespace pellex::test
