// SPDX-License-Identifier: MIT
#pragma once

#include "app/MainWindow.h"
#include "controls/UiDriver.h"
#include "dialogs/PrintWindow.h"
#include "output/PrintTestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

namespace pellex::test {

// Print, as the Print command and the print window's Print button would, into
// the PDF file pdf.
inline void printToPdf(MainWindow& w, const std::string& pdf) {
    auto& runPrintDialog = PrintWindow::printDialogRunner();
    const auto oldRunner = runPrintDialog;
    runPrintDialog = [&](QPrinter& printer, QWidget*) {
        setUpPdfPrinter(printer, pdf);
        return true;
    };
    QTimer::singleShot(0, &w, [] {
        QWidget* print = QApplication::activeModalWidget();
        if (!print)
            return;
        if (auto* button = print->findChild<QPushButton*>(QStringLiteral("printButton")))
            button->click();
        print->close();
    });
    w.print();
    runPrintDialog = oldRunner;
}

inline QAction* action(const MainWindow& w, const char* name) {
    return part<QAction>(w, name);
}
inline QToolButton* button(const MainWindow& w, const char* name) {
    return part<QToolButton>(w, name);
}
inline QTableView* listView(const MainWindow& w) {
    return part<QTableView>(w, "listView");
}
// The hint on the left of the status bar and the totals on its right.
inline QString statusText(const MainWindow& w) {
    return part<QStatusBar>(w, "statusBar")->currentMessage();
}
inline QString totalsText(const MainWindow& w) {
    return part<QLabel>(w, "totalsLabel")->text();
}

// The cells of the rows first to last whose text their column cuts short, as
// "row, column: text": the text is wider than the column less the margins the
// style draws it between.
inline std::vector<std::string> cutCells(const MainWindow& w, int first, int last) {
    const QTableView* list = listView(w);
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetricsF metrics(list->font());
    const QAbstractItemModel* model = list->model();
    std::vector<std::string> cut;
    for (int c = 0; c < model->columnCount(); ++c) {
        const int width = w.columnWidth(Column(c));
        for (int r = first; width > 0 && r <= last; ++r) {
            const QString text = model->index(r, c).data().toString();
            if (metrics.horizontalAdvance(text) > width - margins)
                cut.push_back(std::to_string(r) + ", " + std::to_string(c) + ": " +
                              text.toStdString());
        }
    }
    return cut;
}

// The commands that start a search or read its results, switched off together
// while a search runs or a file is written; and those that always stay on.
inline constexpr const char* kResultCommands[] = {
    "chooseDirButton",  "chooseDirAction",   "listAgainAction",   "popupChooseDirAction",
    "formatButton",     "formatAction",      "printButton",       "printAction",
    "popupPrintAction", "exportAction",      "popupExportAction", "saveAsButton",
    "saveAsAction",     "popupSaveAsAction", "compareAction"};
inline constexpr const char* kAlwaysOnCommands[] = {"exitButton", "exitAction", "popupExitAction",
                                                    "helpAction", "aboutAction"};

// Makes the window the active one, as after a click on it, so its shortcuts work
// (a modal window that closed leaves no window active offscreen).
inline bool activate(MainWindow& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

inline bool isEnabled(const MainWindow& w, const char* name) {
    QObject* command = part<QObject>(w, name);
    if (auto* widget = qobject_cast<QWidget*>(command))
        return widget->isEnabled();
    if (auto* a = qobject_cast<QAction*>(command))
        return a->isEnabled();
    throw std::runtime_error(std::string(name) + " is no command");
}

} // namespace pellex::test
