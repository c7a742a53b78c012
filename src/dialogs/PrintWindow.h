#pragma once

#include "output/PrintRun.h"

#include <QDialog>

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
class QPrinter;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace pellex {

// The print window: orientation, header, footer and column spacing of a
// printout of the last search, its expected page count, and the Print button.
class PrintWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the rows, the column flags and MaxPathLength of options, and the
    // searched folder for the "Contents of " choice; options must outlive the window.
    PrintWindow(QWidget* owner, const Search& options, std::string searchPath);
    ~PrintWindow() override;

    // Runs the print dialog on the window's printer; false when cancelled.
    // Replaceable so a test can answer the dialog.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static PrintDialogRunner& RunPrintDialog();

    void FormCreate();
    void FormShow();
    void rgOrientationClick();
    void cbHeaderChange();
    void cbFooterClick();
    void udColumnSpacingClick(bool up);
    void cbDefaultsClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnPrintClick();
    void ShowPrintStatus(const std::string& text);
    void ComputeLayout();
    void ShowPageAmount();
    // Esc and Cancel: ignored while a run is going on.
    void reject() override;

    QTabWidget* pcPrintForm;
    QWidget* tsPrintOptions;
    QLabel* Label6;
    QLabel* labPageAmount;
    QGroupBox* rgOrientation;
    QButtonGroup* rgOrientationItems; // 0 "Portrait", 1 "Landscape"
    QFrame* Panel2;
    QCheckBox* cbDefaults;
    QLabel* Label5;
    QLineEdit* eColumnSpacing;
    QWidget* udColumnSpacing;
    QToolButton* udColumnSpacingUp;
    QToolButton* udColumnSpacingDown;
    QGroupBox* GroupBox2;
    QLineEdit* eHeader;
    QComboBox* cbHeader;
    QGroupBox* GroupBox3;
    QComboBox* cbFooter;
    QLineEdit* eFooter;
    QFrame* Panel1;
    QPushButton* btnPrint;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QStatusBar* sbPrintHint;

    const Search& MainOptions;
    const std::string SearchPath;
    std::unique_ptr<QPrinter> WindowPrinter;
    int32_t RowCount = 0;
    ColumnSlots ColumnX{};
    int32_t HeaderChoice = 0;
    int32_t FooterChoice = 0;
    PageMetrics Metrics; // LineHeight, LinesPerPage, PageHeight, StartPageWidth/Height
    int32_t PageCount = 0;
    std::array<bool, ColumnCount> ColumnVisible{};
    bool headerOn = false;
    bool footerOn = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void FillChoiceLists();
    PageOrientation ChosenOrientation() const;
    void applyOrientation();
    PrintResult PrintAll();
    void SetPrinting(bool on);

    bool printing_ = false; // a run is going on: the window ignores input
};

} // namespace pellex
