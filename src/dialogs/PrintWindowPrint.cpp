// The print window's Print button: the print dialog and the run.
#include "dialogs/PrintWindow.h"
#include "output/PrinterCanvas.h"
#include "platform/AppServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <new>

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

void PrintWindow::print() {
    if (printing_)
        return;
    printer_->setFromTo(0, 0);
    if (!printDialogRunner()(*printer_, this))
        return;
    if (rowCount_ == 0) {
        appServices().messageBox("There is nothing to print", "Print???");
        return;
    }
    PrintResult result = PrintResult::Failed;
    try {
        result = printAll();
    } catch (const std::bad_alloc&) {
        // Nothing may escape into the event loop; the canvas has aborted the document.
    }
    if (result == PrintResult::Failed)
        appServices().messageBox("Could not print", "Failure");
}

PrintResult PrintWindow::printAll() {
    // The dialog may have chosen another printer or page: measure again, in the
    // orientation of this window, so the page count stays what is printed.
    metrics_ = readPageMetrics(*printer_);
    applyOrientation();
    layOutColumns();
    showPageAmount();
    const PrintSettings settings = printSettings();

    // Input waits until the run is over; the pump only repaints the progress.
    setPrinting(true);
    struct Done {
        PrintWindow* w;
        ~Done() { w->setPrinting(false); }
    } done{this};
    HourglassCursor hourglass;

    PrinterCanvas canvas(*printer_);
    PrintRun run(settings, canvas);
    return run.print(
        search_.rows,
        [this](const std::string& text) {
            showPrintStatus(text);
            appServices().processMessages();
        },
        canvas.copiesToPrint());
}

void PrintWindow::showPrintStatus(const std::string& text) {
    statusBar_->showMessage(QString::fromStdString(text));
}

void PrintWindow::setPrinting(bool on) {
    printing_ = on;
    for (QWidget* w :
         std::initializer_list<QWidget*>{tabs_, printButton_, cancelButton_, helpButton_})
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
    if (!printing_)
        QDialog::reject();
}

} // namespace pellex
