// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;

namespace pellex {

class PreviewPages;

// The print preview: the pages of a printout at a zoom, drawn as they come into
// view. Where each page starts is found first, a slice of rows at a time from
// the event loop, with its progress and a Cancel. Accepted when the user chose
// Print.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the printout out for the printer as it is set now.
    using LayOut = std::function<PrintSettings()>;

    // printer and rows must outlive the window; settings are those of the
    // printer as it is set now. Turning the page sets the printer's orientation.
    PrintPreview(QWidget* parent, QPrinter& printer, const ListingView& rows,
                 const PrintSettings& settings, LayOut layOut);
    ~PrintPreview() override;

    // Rows the page breaks are looked for in per turn of the event loop.
    static size_t& rowsPerSlice();

private:
    void buildControls();
    void findPages();
    void findMorePages();
    void setFinding(bool on);
    void turnPage(bool portrait);
    void showPageNumber(int32_t page);
    void goToTypedPage();

    QPrinter& printer_;
    const ListingView rows_;
    PrintSettings settings_;
    LayOut layOut_;
    std::optional<PageIndex> index_;
    QTimer* sliceTimer_ = nullptr;

    PreviewPages* pages_ = nullptr;
    QWidget* toolBar_ = nullptr;
    QLineEdit* pageEdit_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QAction* firstPageAction_ = nullptr;
    QAction* previousPageAction_ = nullptr;
    QAction* nextPageAction_ = nullptr;
    QAction* lastPageAction_ = nullptr;
    QAction* portraitAction_ = nullptr;
    QAction* landscapeAction_ = nullptr;
};

} // namespace pellex
