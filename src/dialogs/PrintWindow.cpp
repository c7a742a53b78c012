#include "dialogs/PrintWindow.h"
#include "dialogs/HelpWindow.h"
#include "output/PrinterCanvas.h"
#include "platform/AppServices.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <new>

namespace pellex {

namespace {

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Restores the cursor however the run ends.
struct HourglassCursor {
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

PrintWindow::PrintDialogRunner& PrintWindow::RunPrintDialog() {
    static PrintDialogRunner runner = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

PrintWindow::PrintWindow(QWidget* owner, const Search& options, std::string searchPath)
    : QDialog(owner), MainOptions(options), SearchPath(std::move(searchPath)) {
    BuildControls();
    WindowPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    footerOn = false;
    headerOn = false;
    RowCount = int32_t(std::min<size_t>(MainOptions.rows.size(), INT32_MAX));
    ColumnVisible = visibleColumns(MainOptions.options);
    FillChoiceLists();
    FormCreate();
}

PrintWindow::~PrintWindow() = default;

void PrintWindow::BuildControls() {
    setWindowTitle(QStringLiteral("Trelm Print"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(509, 314);

    pcPrintForm = new QTabWidget(this);
    tsPrintOptions = new QWidget(pcPrintForm);
    pcPrintForm->addTab(tsPrintOptions, QStringLiteral("Print &Options"));
    QWidget* ts = tsPrintOptions;

    Label6 = new QLabel(QStringLiteral("Page Amount:"), ts);
    Label6->move(7, 9);
    labPageAmount = new QLabel(ts);
    labPageAmount->setGeometry(86, 9, 120, 16);

    rgOrientation = new QGroupBox(QStringLiteral("Printer Orientation"), ts);
    rgOrientation->setGeometry(7, 33, 231, 57);
    rgOrientationItems = new QButtonGroup(this);
    auto* portrait = new QRadioButton(QStringLiteral("Portrait"), rgOrientation);
    auto* landscape = new QRadioButton(QStringLiteral("Landscape"), rgOrientation);
    portrait->setGeometry(8, 18, 100, 18);
    landscape->setGeometry(8, 36, 100, 18);
    rgOrientationItems->addButton(portrait, 0);
    rgOrientationItems->addButton(landscape, 1);
    landscape->setChecked(true);
    connect(rgOrientationItems, &QButtonGroup::idClicked, this,
            [this](int) { rgOrientationClick(); });

    Panel2 = new QFrame(ts);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setGeometry(255, 38, 231, 52);
    cbDefaults = new QCheckBox(QStringLiteral("Use Defaults"), Panel2);
    cbDefaults->move(7, 4);
    cbDefaults->setChecked(true);
    Label5 = new QLabel(QStringLiteral("Column Spacing"), Panel2);
    Label5->move(10, 26);
    eColumnSpacing = new QLineEdit(Panel2);
    eColumnSpacing->setGeometry(98, 21, 63, 21);
    eColumnSpacing->setReadOnly(true);
    udColumnSpacing = new QWidget(Panel2);
    udColumnSpacing->setGeometry(160, 20, 16, 24);
    udColumnSpacingUp = new QToolButton(udColumnSpacing);
    udColumnSpacingUp->setArrowType(Qt::UpArrow);
    udColumnSpacingUp->setGeometry(0, 0, 16, 12);
    udColumnSpacingDown = new QToolButton(udColumnSpacing);
    udColumnSpacingDown->setArrowType(Qt::DownArrow);
    udColumnSpacingDown->setGeometry(0, 12, 16, 12);
    for (QToolButton* b : {udColumnSpacingUp, udColumnSpacingDown})
        b->setAutoRepeat(true);
    connect(udColumnSpacingUp, &QToolButton::clicked, this, [this] { udColumnSpacingClick(true); });
    connect(udColumnSpacingDown, &QToolButton::clicked, this,
            [this] { udColumnSpacingClick(false); });
    // toggled, not clicked: unticking it from code runs the handler too.
    connect(cbDefaults, &QCheckBox::toggled, this, [this](bool) { cbDefaultsClick(); });

    GroupBox2 = new QGroupBox(QStringLiteral("Header"), ts);
    GroupBox2->setGeometry(7, 99, 232, 72);
    eHeader = new QLineEdit(GroupBox2);
    eHeader->setGeometry(4, 17, 224, 21);
    eHeader->setReadOnly(true);
    eHeader->setMaxLength(30);
    cbHeader = new QComboBox(GroupBox2);
    cbHeader->setGeometry(4, 45, 225, 21);

    GroupBox3 = new QGroupBox(QStringLiteral("Footer"), ts);
    GroupBox3->setGeometry(255, 99, 232, 72);
    cbFooter = new QComboBox(GroupBox3);
    cbFooter->setGeometry(4, 17, 225, 21);
    eFooter = new QLineEdit(GroupBox3);
    eFooter->setGeometry(4, 45, 224, 21);
    eFooter->setReadOnly(true);
    eFooter->setMaxLength(30);

    Panel1 = new QFrame(this);
    Panel1->setFixedHeight(59);
    btnPrint = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("&Print"), Panel1);
    btnPrint->setGeometry(16, 8, 75, 25);
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("&Cancel"), Panel1);
    btnCancel->setGeometry(216, 8, 75, 25);
    btnHelp = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                              QStringLiteral("&Help"), Panel1);
    btnHelp->setGeometry(415, 8, 75, 25);
    sbPrintHint = new QStatusBar(Panel1);
    sbPrintHint->setSizeGripEnabled(false);
    sbPrintHint->setGeometry(0, 40, 501, 19);
    // The Print button closes the window once its handler returns, whatever happened.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        btnPrintClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcPrintForm);
    layout->addWidget(Panel1);
    btnPrint->setFocus();
}

void PrintWindow::FillChoiceLists() {
    const QString items[] = {QStringLiteral("(none)"),
                             QStringLiteral("Contents of ") + FromBytes(SearchPath),
                             QStringLiteral("Page 1"), QStringLiteral("Page 1 of ?")};
    for (const QString& item : items) {
        cbHeader->addItem(item);
        cbFooter->addItem(item);
    }
    cbHeader->setCurrentIndex(0);
    cbFooter->setCurrentIndex(0);
    eHeader->setText(items[0]);
    eFooter->setText(items[0]);
    eColumnSpacing->setText(FromBytes(kDefaultSpacing));
    // Connected only now, so filling the lists runs no handler.
    connect(cbHeader, &QComboBox::currentIndexChanged, this, [this](int) { cbHeaderChange(); });
    connect(cbFooter, &QComboBox::activated, this, [this](int) { cbFooterClick(); });
}

void PrintWindow::FormCreate() {
    if (RowCount == 0)
        return;
    Metrics = readPageMetrics(*WindowPrinter);
    WindowPrinter->setPageOrientation(QPageLayout::Landscape);
    rgOrientationItems->button(1)->setChecked(true);
    ComputeLayout();
    ShowPageAmount();
}

void PrintWindow::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void PrintWindow::FormShow() {
    if (pcPrintForm->currentIndex() != 0)
        pcPrintForm->setCurrentIndex(0);
}

PageOrientation PrintWindow::ChosenOrientation() const {
    return rgOrientationItems->checkedId() == 0 ? PageOrientation::Portrait
                                                : PageOrientation::Landscape;
}

void PrintWindow::applyOrientation() {
    const PageOrientation o = ChosenOrientation();
    pellex::applyOrientation(Metrics, o);
    WindowPrinter->setPageOrientation(o == PageOrientation::Portrait ? QPageLayout::Portrait
                                                                     : QPageLayout::Landscape);
}

void PrintWindow::rgOrientationClick() {
    if (RowCount == 0)
        return;
    applyOrientation();
    ShowPageAmount();
}

void PrintWindow::cbHeaderChange() {
    const int index = cbHeader->currentIndex();
    if (index < 0)
        return;
    eHeader->setText(cbHeader->itemText(index));
    headerOn = index != 0 && RowCount != 0;
    HeaderChoice = index;
    // The count follows the header both ways: it is exact, not an estimate.
    if (RowCount != 0)
        ShowPageAmount();
}

void PrintWindow::cbFooterClick() {
    const int index = cbFooter->currentIndex();
    if (index < 0)
        return;
    eFooter->setText(cbFooter->itemText(index));
    footerOn = index != 0 && RowCount != 0;
    FooterChoice = index;
    if (RowCount != 0)
        ShowPageAmount();
}

void PrintWindow::udColumnSpacingClick(bool up) {
    if (eColumnSpacing->text() == FromBytes(kDefaultSpacing)) {
        cbDefaults->setChecked(false);
        eColumnSpacing->setText(QStringLiteral("0.0"));
    }
    eColumnSpacing->setText(
        QString::fromStdString(stepSpacing(eColumnSpacing->text().toStdString(), up)));
    ComputeLayout();
}

void PrintWindow::cbDefaultsClick() {
    // The text decides, not the tick.
    if (eColumnSpacing->text() == FromBytes(kDefaultSpacing))
        eColumnSpacing->setText(QStringLiteral("0.0"));
    else
        eColumnSpacing->setText(FromBytes(kDefaultSpacing));
    ComputeLayout();
}

void PrintWindow::btnCancelClick() {
    reject();
}

void PrintWindow::btnHelpClick() {
    HelpWindow help(this);
    help.loadHelpFile(1);
    help.exec();
}

void PrintWindow::ShowPrintStatus(const std::string& text) {
    sbPrintHint->showMessage(QString::fromStdString(text));
}

void PrintWindow::ComputeLayout() {
    if (RowCount == 0)
        return;
    ColumnX = pellex::ComputeLayout(MainOptions.rows, MainOptions.maxPathLength,
                                    eColumnSpacing->text().toStdString(),
                                    [this](std::string_view text, int32_t chars) {
                                        return measurePrinterText(*WindowPrinter, text, chars);
                                    });
}

void PrintWindow::ShowPageAmount() {
    PageCount = countPages(size_t(RowCount), Metrics, headerOn, footerOn);
    labPageAmount->setText(QString::number(PageCount));
}

void PrintWindow::btnPrintClick() {
    if (printing_)
        return;
    QPrinter& printer = *WindowPrinter;
    printer.setFromTo(0, 0);
    if (!RunPrintDialog()(printer, this))
        return;
    if (RowCount == 0) {
        appServices().messageBox("There is nothing to print", "Print???");
        return;
    }
    PrintResult result = PrintResult::Failed;
    try {
        result = PrintAll();
    } catch (const std::bad_alloc&) {
        // Nothing may escape into the event loop; the canvas has aborted the document.
    }
    if (result == PrintResult::Failed)
        appServices().messageBox("Could not print", "Failure");
}

PrintResult PrintWindow::PrintAll() {
    // The dialog may have chosen another printer or page: measure again, in the
    // orientation of this window, so the page count stays what is printed.
    Metrics = readPageMetrics(*WindowPrinter);
    applyOrientation();
    ComputeLayout();
    ShowPageAmount();

    PrintSettings s;
    s.Metrics = Metrics;
    s.ColumnX = ColumnX;
    s.ColumnVisible = ColumnVisible;
    s.HeaderChoice = headerOn ? HeaderChoice : 0;
    s.FooterChoice = footerOn ? FooterChoice : 0;
    s.SearchPath = SearchPath;
    s.PageCount = PageCount;

    // Input waits until the run is over; the pump only repaints the progress.
    SetPrinting(true);
    struct Done {
        PrintWindow* w;
        ~Done() { w->SetPrinting(false); }
    } done{this};
    HourglassCursor hourglass;

    PrinterCanvas canvas(*WindowPrinter);
    PrintRun run(s, canvas);
    return run.print(
        MainOptions.rows,
        [this](const std::string& text) {
            ShowPrintStatus(text);
            appServices().processMessages();
        },
        canvas.copiesToPrint());
}

void PrintWindow::SetPrinting(bool on) {
    printing_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{pcPrintForm, btnPrint, btnCancel, btnHelp})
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
