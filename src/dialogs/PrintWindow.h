// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"
#include "output/PrinterCanvas.h"

#include <QDialog>
#include <QPrinter>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace pellex {

// The print window: orientation, header, footer and column spacing of a
// printout of the last search, its expected page count, and the Print button.
class PrintWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the column flags and maxPathLength of search, and the searched folder
    // for the "Contents of " choice; search must outlive the window. The window
    // measures and prints with printer, or with a printer of its own. It prints
    // every row of search in walk order.
    PrintWindow(QWidget* parent, const Search& search, std::string searchPath,
                std::unique_ptr<QPrinter> printer = {});
    // Prints the rows of the view instead (sorted or filtered); whatever the view
    // reads must outlive the window.
    PrintWindow(QWidget* parent, const Search& search, std::string searchPath,
                std::unique_ptr<QPrinter> printer, const ListingView& rows);
    // Prints the rows of a change report: options, the ones its rows were made
    // with, choose the columns, the status column comes first, and the header's
    // Contents choice, chosen at first, is heading.
    PrintWindow(QWidget* parent, const Search& search, std::unique_ptr<QPrinter> printer,
                const ListingView& rows, const FormatOptions& options, std::string heading);
    ~PrintWindow() override;

    // Runs the print dialog on the window's printer; false when cancelled.
    // Replaceable so a test can answer the dialog.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static PrintDialogRunner& printDialogRunner();

    // What a print would print with now: page metrics, slots, choices, page count.
    const PrintSettings& printSettings() const { return settings_; }
    const QPrinter& printer() const { return *printer_; }

    // Esc and Cancel: while a run is going on, stop it before its next page.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void fitToContents();
    QWidget* buildOptionsPage();
    QWidget* buildSpacingPanel();
    QWidget* buildButtonPanel();
    void fillChoiceLists();
    void measurePage();
    void changeOrientation();
    void followPrinter();
    void chooseHeader();
    void chooseFooter();
    void changeSpacing(bool up);
    void toggleDefaults();
    void showHelp();
    void print();
    void preview();
    PrintResult printAll(std::string& failure);
    void showPrintStatus(const std::string& text);
    PrintRequest request() const;
    void layOut();
    void setPrinting(bool on);

    QTabWidget* tabs_ = nullptr;
    QLabel* pageAmountLabel_ = nullptr;
    QButtonGroup* orientationButtons_ = nullptr; // 0 "Portrait", 1 "Landscape"
    QCheckBox* useDefaultsBox_ = nullptr;
    QLineEdit* spacingEdit_ = nullptr;
    QToolButton* spacingUpButton_ = nullptr;
    QToolButton* spacingDownButton_ = nullptr;
    QLineEdit* headerEdit_ = nullptr;
    QComboBox* headerCombo_ = nullptr;
    QComboBox* footerCombo_ = nullptr;
    QLineEdit* footerEdit_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QStatusBar* statusBar_ = nullptr;

    const Search& search_;
    const ListingView rows_;
    const std::string searchPath_;
    const FormatOptions options_;    // the columns printed
    const std::string contentsLine_; // a report's heading; empty: "Contents of " the folder
    std::unique_ptr<QPrinter> printer_;
    int32_t rowCount_ = 0; // rows in the store when the window was built
    ColumnTexts texts_;    // the widest texts of the columns
    PrintSettings settings_;
    int32_t headerChoice_ = 0;
    int32_t footerChoice_ = 0;
    std::array<bool, ColumnCount> visible_{};
    bool headerOn_ = false;
    bool footerOn_ = false;
    bool printing_ = false; // a run is going on: the window ignores input but Cancel
    bool stopRequested_ = false;
};

} // namespace pellex
