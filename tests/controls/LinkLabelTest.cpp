// SPDX-License-Identifier: MIT
#include "controls/LinkLabel.h"
#include "controls/UiDriver.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellex {
namespace {

using test::Click;
using test::MovePointer;

// A shown window with the label at (50, 40), 80 x 20, recording its events as
// letters: E enter, L leave, C click, each checked to come from the label.
struct LabelWindow {
    QWidget window;
    LinkLabel* label = new LinkLabel(&window);
    std::string events;
    std::vector<QObject*> senders;

    LabelWindow() {
        window.resize(200, 100);
        label->setText("www.example.org");
        label->setGeometry(50, 40, 80, 20);
        const auto record = [this](char what) {
            return [this, what](QObject* sender) {
                events += what;
                senders.push_back(sender);
            };
        };
        QObject::connect(label, &LinkLabel::mouseEntered, &window, record('E'));
        QObject::connect(label, &LinkLabel::mouseLeft, &window, record('L'));
        QObject::connect(label, &LinkLabel::clicked, &window, record('C'));
        window.show();
        MovePointer(window, {5, 5});
    }
    bool AllFromLabel() const {
        for (QObject* s : senders)
            if (s != label)
                return false;
        return true;
    }
};

TEST(LinkLabel, ReportsEachEntryAndExitOnceWithItselfAsSender) {
    LabelWindow w;
    ASSERT_NE(w.window.windowHandle(), nullptr);
    MovePointer(w.window, {60, 50}); // onto the label
    MovePointer(w.window, {70, 45}); // moving on it
    MovePointer(w.window, {120, 58});
    MovePointer(w.window, {5, 5}); // off
    MovePointer(w.window, {10, 90});
    MovePointer(w.window, {100, 45}); // on again
    MovePointer(w.window, {195, 95}); // off
    EXPECT_EQ(w.events, "ELEL");
    EXPECT_TRUE(w.AllFromLabel());
}

TEST(LinkLabel, LeftClickOnTheLabelIsReported) {
    LabelWindow w;
    Click(w.window, {60, 50}, {65, 52});
    Click(w.window, {60, 50}, {5, 5}); // released elsewhere: no click
    Click(w.window, {60, 50}, {60, 50}, Qt::RightButton);
    Click(w.window, {5, 5}, {60, 50}); // pressed elsewhere
    w.events.erase(
        std::remove_if(w.events.begin(), w.events.end(), [](char c) { return c != 'C'; }),
        w.events.end());
    EXPECT_EQ(w.events, "C");
    EXPECT_TRUE(w.AllFromLabel());
}

} // namespace
} // namespace pellex
