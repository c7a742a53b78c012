// SPDX-License-Identifier: MIT
// Every window at every font the format window's test uses: never smaller than
// designed, and no caption cut.
#include "TestSupport.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "dialogs/FormatWindow.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/StatusWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pellex {
namespace {

// The caption a widget shows, if it is one whose text must never be cut.
QString Caption(const QWidget& w) {
    if (auto* button = qobject_cast<const QAbstractButton*>(&w))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title();
    // A label that may cut its text says so with an ignored width.
    if (auto* label = qobject_cast<const QLabel*>(&w))
        return label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? QString()
                                                                              : label->text();
    return {};
}

void ExpectCaptionsFit(const QWidget& window) {
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString caption = Caption(*w);
        if (caption.isEmpty() || !w->isVisible())
            continue;
        SCOPED_TRACE(caption.toStdString());
        // A group box's size hint is its contents'; its title needs the minimum.
        const QSize need = qobject_cast<const QGroupBox*>(w) ? w->minimumSizeHint() : w->sizeHint();
        EXPECT_GE(w->width(), need.width());
        EXPECT_GE(w->height(), need.height());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
    }
}

struct WindowCase {
    const char* name;
    QSize designed;
    std::function<std::unique_ptr<QWidget>()> make;
};

TEST(WindowLayout, NeverSmallerThanDesignedAndNoCaptionCut) {
    test::TempSettings settings;
    const WindowCase windows[] = {
        {"format", {297, 463}, [] { return std::make_unique<FormatWindow>(); }},
        {"chooser", {187, 365}, [] { return std::make_unique<DirectoryChooser>(); }},
        {"status", {404, 92}, [] { return std::make_unique<StatusWindow>(); }},
        {"help", {418, 446}, [] { return std::make_unique<HelpWindow>(); }},
        {"about", {307, 331}, [] { return std::make_unique<AboutWindow>(); }},
    };
    const QFont original = QApplication::font();
    const QFont fonts[] = {original, QFont("DejaVu Sans", 11), QFont("DejaVu Sans", 14),
                           QFont("DejaVu Sans", 9, QFont::Bold)};
    for (const QFont& font : fonts) {
        QApplication::setFont(font);
        for (const WindowCase& c : windows) {
            SCOPED_TRACE(std::string(c.name) + " at " + font.toString().toStdString());
            std::unique_ptr<QWidget> window = c.make();
            window->show();
            QApplication::processEvents();
            EXPECT_GE(window->width(), c.designed.width());
            EXPECT_GE(window->height(), c.designed.height());
            ExpectCaptionsFit(*window);
            // Made as small as the user can make it.
            window->resize(1, 1);
            QApplication::processEvents();
            EXPECT_GE(window->width(), c.designed.width());
            EXPECT_GE(window->height(), c.designed.height());
            ExpectCaptionsFit(*window);
        }
    }
    QApplication::setFont(original);
}

} // namespace
} // namespace pellex
