// SPDX-License-Identifier: MIT
#pragma once

// Drives the print window in tests: its parts by object name, the print dialog
// answered, modal windows answered, message boxes recorded.
#include "TestSupport.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/PrintWindow.h"
#include "output/PrintTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellex::test {

// Message boxes recorded instead of shown, as "caption: text".
class MessageRecorder {
public:
    MessageRecorder()
        : old_(MessageBoxes::setRunner([this](QMessageBox& box) {
              boxes.push_back((box.windowTitle() + ": " + box.text()).toStdString());
          })) {}
    ~MessageRecorder() { MessageBoxes::setRunner(std::move(old_)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    std::vector<std::string> boxes;

private:
    MessageBoxes::Runner old_;
};

// Answers the next modal window with f once it is up.
template <class F> void whenModal(F f) {
    QTimer::singleShot(0, qApp, [f] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// Presses a button of a window shown with exec(), answering the modal window
// the press opens with f.
template <class F> void pressInModal(QAbstractButton* button, F f) {
    QTimer::singleShot(0, button, [button, f] {
        whenModal(f);
        button->click();
    });
}

// The window's child of that name; fails the test when there is none.
template <class T> T* part(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Answers the print dialog from a test for as long as it lives.
struct DialogAnswer {
    explicit DialogAnswer(PrintWindow::PrintDialogRunner answer)
        : saved(PrintWindow::printDialogRunner()) {
        PrintWindow::printDialogRunner() = std::move(answer);
    }
    ~DialogAnswer() { PrintWindow::printDialogRunner() = saved; }
    PrintWindow::PrintDialogRunner saved;
};

inline std::unique_ptr<QPrinter> pdfPrinter(const std::string& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    test::setUpPdfPrinter(*printer, file);
    return printer;
}

// A window on fixture rows, measured on the test printer (51 landscape lines).
struct WindowFixture {
    explicit WindowFixture(int rows, std::string searchPath = "/data/",
                           std::string file = "out.pdf") {
        test::fillRows(options, rows);
        window =
            std::make_unique<PrintWindow>(nullptr, options, searchPath, pdfPrinter(dir / file));
    }
    std::string pdf() const { return dir / "out.pdf"; }
    std::string pageAmount() const {
        return part<QLabel>(*window, "pageAmount")->text().toStdString();
    }
    template <class T> T* get(const char* name) const { return part<T>(*window, name); }

    test::TempDir dir;
    Search options;
    std::unique_ptr<PrintWindow> window;
};

} // namespace pellex::test
