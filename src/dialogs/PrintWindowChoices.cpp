// SPDX-License-Identifier: MIT
// The print window's choices: orientation, header, footer, spacing, and the
// page count and column slots that follow from them.
#include "dialogs/HelpWindow.h"
#include "dialogs/PrintWindow.h"
#include "output/PrinterCanvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace pellex {

namespace {

QString fromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

void PrintWindow::fillChoiceLists() {
    // The lines as the printout has them, which stays English as its column titles
    // and dates do; only "no line" is a word of the window's.
    const QString items[] = {tr("(none)"),
                             contentsLine_.empty()
                                 ? QStringLiteral("Contents of ") + fromBytes(searchPath_)
                                 : fromBytes(contentsLine_),
                             QStringLiteral("Page 1"), QStringLiteral("Page 1 of ?")};
    for (const QString& item : items) {
        headerCombo_->addItem(item);
        footerCombo_->addItem(item);
    }
    headerCombo_->setCurrentIndex(0);
    footerCombo_->setCurrentIndex(0);
    headerEdit_->setText(items[0]);
    footerEdit_->setText(items[0]);
    // Typing is held to 30 characters; a chosen item shows whole.
    for (QLineEdit* edit : {headerEdit_, footerEdit_})
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,30}")), edit));
    spacingEdit_->setText(fromBytes(kDefaultSpacing));
    // Connected only now, so filling the lists runs no handler.
    connect(headerCombo_, &QComboBox::currentIndexChanged, this, [this](int) { chooseHeader(); });
    connect(footerCombo_, &QComboBox::activated, this, [this](int) { chooseFooter(); });
}

void PrintWindow::measurePage() {
    if (rowCount_ == 0)
        return;
    printer_->setPageOrientation(QPageLayout::Landscape);
    orientationButtons_->button(1)->setChecked(true);
    texts_ = ColumnTexts(rows_, search_.totals.maxPathLength, *printer_, options_.checksum);
    layOut();
}

void PrintWindow::changeOrientation() {
    if (rowCount_ == 0)
        return;
    printer_->setPageOrientation(orientationButtons_->checkedId() == 0 ? QPageLayout::Portrait
                                                                       : QPageLayout::Landscape);
    layOut();
}

void PrintWindow::followPrinter() {
    // The print dialog and the preview may have turned or changed the paper.
    const bool portrait = printer_->pageLayout().orientation() == QPageLayout::Portrait;
    orientationButtons_->button(portrait ? 0 : 1)->setChecked(true);
    layOut();
}

void PrintWindow::chooseHeader() {
    const int index = headerCombo_->currentIndex();
    if (index < 0)
        return;
    headerEdit_->setText(headerCombo_->itemText(index));
    headerOn_ = index != 0 && rowCount_ != 0;
    headerChoice_ = index;
    // The count follows the header both ways: it is exact, not an estimate.
    layOut();
}

void PrintWindow::chooseFooter() {
    const int index = footerCombo_->currentIndex();
    if (index < 0)
        return;
    footerEdit_->setText(footerCombo_->itemText(index));
    footerOn_ = index != 0 && rowCount_ != 0;
    footerChoice_ = index;
    layOut();
}

void PrintWindow::changeSpacing(bool up) {
    if (spacingEdit_->text() == fromBytes(kDefaultSpacing)) {
        useDefaultsBox_->setChecked(false);
        spacingEdit_->setText(QStringLiteral("0.0"));
    }
    spacingEdit_->setText(
        QString::fromStdString(pellex::stepSpacing(spacingEdit_->text().toStdString(), up)));
    layOut();
}

void PrintWindow::toggleDefaults() {
    // The text decides, not the tick.
    if (spacingEdit_->text() == fromBytes(kDefaultSpacing))
        spacingEdit_->setText(QStringLiteral("0.0"));
    else
        spacingEdit_->setText(fromBytes(kDefaultSpacing));
    layOut();
}

void PrintWindow::showHelp() {
    HelpWindow help(this);
    help.loadHelpFile(1);
    help.exec();
}

PrintRequest PrintWindow::request() const {
    PrintRequest request;
    request.headerChoice = headerOn_ ? headerChoice_ : 0;
    request.footerChoice = footerOn_ ? footerChoice_ : 0;
    request.spacing = spacingEdit_->text().toStdString();
    request.searchPath = searchPath_;
    request.contentsLine = contentsLine_;
    return request;
}

void PrintWindow::layOut() {
    if (rowCount_ == 0)
        return;
    settings_ = layOutPrintout(*printer_, texts_, visible_, request(), rows_);
    pageAmountLabel_->setText(QString::number(settings_.pageCount));
}

} // namespace pellex
