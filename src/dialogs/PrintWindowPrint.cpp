// SPDX-License-Identifier: MIT
// The print window's Print button: the print dialog and the run.
#include "dialogs/MessageBoxes.h"
#include "dialogs/MessagePump.h"
#include "dialogs/PrintPreview.h"
#include "dialogs/PrintWindow.h"
#include "output/PrinterCanvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <new>
#include <string_view>

namespace pellex {

namespace {

// Restores the cursor however the run ends.
struct HourglassCursor {
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

PrintWindow::PrintDialogRunner& PrintWindow::printDialogRunner() {
    static PrintDialogRunner runner = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

namespace {

// Why the print code stopped, in English, and the same words in the window's
// language; the system's error texts come in its language already.
[[maybe_unused]] constexpr const char* kFailures[] = {
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "no file name was given"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the file could not be written"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the printer could not be opened"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the print font cannot be loaded"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the printer could not start a new page"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the printer reported an error"),
    QT_TRANSLATE_NOOP("pellex::PrintWindow", "the document was not finished"),
};

void showPrintFailure(const std::string& failure) {
    MessageBoxes::show(PrintWindow::tr("Could not print: %1")
                           .arg(QCoreApplication::translate("pellex::PrintWindow", failure.c_str()))
                           .toStdString(),
                       PrintWindow::tr("Failure").toStdString());
}

void showNothingToPrint() {
    MessageBoxes::show(PrintWindow::tr("There is nothing to print").toStdString(),
                       PrintWindow::tr("Print???").toStdString());
}

} // namespace

void PrintWindow::print() {
    if (printing_)
        return;
    printer_->setFromTo(0, 0);
    if (!printDialogRunner()(*printer_, this))
        return;
    if (rowCount_ == 0) {
        showNothingToPrint();
        return;
    }
    std::string failure;
    PrintResult result = PrintResult::Failed;
    try {
        result = printAll(failure);
    } catch (const std::bad_alloc&) {
        // Nothing may escape into the event loop; the canvas has aborted the document.
        failure = QT_TRANSLATE_NOOP("pellex::PrintWindow", "not enough memory");
    }
    if (result == PrintResult::Failed)
        showPrintFailure(failure);
}

PrintResult PrintWindow::printAll(std::string& failure) {
    // What the user chose in the dialog is what prints: lay out for it.
    followPrinter();
    const PrintSettings settings = settings_;

    // Input waits until the run is over, but Cancel, which stops it before the
    // next page; the pump repaints the progress.
    stopRequested_ = false;
    setPrinting(true);
    struct Done {
        PrintWindow* w;
        ~Done() { w->setPrinting(false); }
    } done{this};
    HourglassCursor hourglass;

    PrintControl control;
    control.stopRequested = [this] { return stopRequested_; };
    return printOn(
        *printer_, settings, rows_,
        [this](const std::string& text) {
            showPrintStatus(text);
            MessagePump::pump();
        },
        &failure, &control);
}

void PrintWindow::preview() {
    if (printing_)
        return;
    if (rowCount_ == 0) {
        showNothingToPrint();
        return;
    }
    printer_->setFromTo(0, 0);
    // The preview draws the same run as Print; turning its pages turns the printer.
    PrintPreview preview(this, *printer_, rows_, settings_, [this] {
        return layOutPrintout(*printer_, texts_, visible_, request(), rows_);
    });
    const bool printChosen = preview.exec() == QDialog::Accepted;
    followPrinter();
    if (printChosen) {
        print();
        accept();
    }
}

void PrintWindow::showPrintStatus(const std::string& text) {
    // The print code's progress is "Rendered: " and a percentage.
    constexpr std::string_view kRendered = "Rendered: ";
    statusBar_->showMessage(
        text.starts_with(kRendered)
            ? tr("Rendered: %1").arg(QString::fromStdString(text.substr(kRendered.size())))
            : QString::fromStdString(text));
}

void PrintWindow::setPrinting(bool on) {
    printing_ = on;
    for (QWidget* w :
         std::initializer_list<QWidget*>{tabs_, printButton_, previewButton_, helpButton_})
        w->setEnabled(!on);
}

void PrintWindow::closeEvent(QCloseEvent* event) {
    if (printing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PrintWindow::reject() {
    if (printing_)
        stopRequested_ = true;
    else
        QDialog::reject();
}

} // namespace pellex
