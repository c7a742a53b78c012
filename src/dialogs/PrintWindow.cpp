// SPDX-License-Identifier: MIT
// The print window's controls, its choices and the page count it shows.
#include "dialogs/PrintWindow.h"
#include "dialogs/HelpWindow.h"
#include "output/PrinterCanvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellex {

namespace {

// The window is never smaller than this, whatever its font.
constexpr QSize kDesignedSize(509, 314);
// QLineEdit's own margin on each side of its text.
constexpr int kLineEditTextMargin = 2;

// A string_view need not end in a zero, so the length is passed along.
QString fromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A group box holding its widgets one under the other.
QGroupBox* stackedGroup(const QString& title, const char* name,
                        std::initializer_list<QWidget*> widgets) {
    // The layout makes the widgets children of the group. The group itself has no parent until the
    // caller puts it into a layout.
    auto* group = new QGroupBox(title);
    group->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(group);
    for (QWidget* w : widgets)
        column->addWidget(w);
    return group;
}

QLineEdit* choiceEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QComboBox* choiceCombo(const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    return combo;
}

} // namespace

// Prints all the rows of the search, through the constructor below.
PrintWindow::PrintWindow(QWidget* parent, const Search& search, std::string searchPath,
                         std::unique_ptr<QPrinter> printer)
    : PrintWindow(parent, search, std::move(searchPath), std::move(printer), search.rows) {}

// For rows chosen by the caller, with the columns and formats of the search's own options. If no
// printer is passed, the window makes a high-resolution one and owns it either way.
PrintWindow::PrintWindow(QWidget* parent, const Search& search, std::string searchPath,
                         std::unique_ptr<QPrinter> printer, const ListingView& rows)
    : QDialog(parent), search_(search), rows_(rows), searchPath_(std::move(searchPath)),
      options_(search.options),
      printer_(printer ? std::move(printer)
                       : std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    buildControls();
    // The count is held in 32 bits, so a longer listing is counted as 2147483647 rows; rows_
    // itself is not cut.
    rowCount_ = int32_t(std::min<size_t>(rows_.size(), INT32_MAX));
    visible_ = visibleColumns(options_);
    fillChoiceLists();
    measurePage();
}

// For a report: the format options and the contents line come from the caller instead of the
// search, and no search path is set.
PrintWindow::PrintWindow(QWidget* parent, const Search& search, std::unique_ptr<QPrinter> printer,
                         const ListingView& rows, const FormatOptions& options, std::string heading)
    : QDialog(parent), search_(search), rows_(rows), options_(options),
      contentsLine_(std::move(heading)),
      printer_(printer ? std::move(printer)
                       : std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    buildControls();
    rowCount_ = int32_t(std::min<size_t>(rows_.size(), INT32_MAX));
    visible_ = visibleColumns(options_);
    // A report shows the status column whatever its options say. This has to follow the assignment
    // above, which replaces all the flags.
    visible_[size_t(Column::Status)] = true;
    // Has to come before the header is chosen below. That choice uses the PageLine value as a list
    // index, so the entries of the list must stand in the order of the enum.
    fillChoiceLists();
    measurePage();
    // A report's pages say what they compare.
    headerCombo_->setCurrentIndex(int(PageLine::Contents));
}

PrintWindow::~PrintWindow() = default;

void PrintWindow::buildControls() {
    setWindowTitle(tr("Trelm Print"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(buildOptionsPage(), tr("Print &Options"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buildButtonPanel());

    // Only now are all the widgets in the layout whose sizes this measures.
    fitToContents();
    // With the focus here, Enter or the space bar prints at once.
    printButton_->setFocus();
}

QWidget* PrintWindow::buildOptionsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("optionsPage"));

    auto* pageAmountCaption = new QLabel(tr("Page Amount:"));
    pageAmountCaption->setObjectName(QStringLiteral("pageAmountCaption"));
    pageAmountLabel_ = new QLabel;
    pageAmountLabel_->setObjectName(QStringLiteral("pageAmount"));
    auto* pageAmountRow = new QHBoxLayout;
    pageAmountRow->addWidget(pageAmountCaption);
    pageAmountRow->addWidget(pageAmountLabel_, 1);

    auto* portrait = new QRadioButton(tr("Portrait"));
    portrait->setObjectName(QStringLiteral("portraitButton"));
    auto* landscape = new QRadioButton(tr("Landscape"));
    landscape->setObjectName(QStringLiteral("landscapeButton"));
    // The group makes the two buttons exclusive, with id 0 for portrait and 1 for landscape. Code
    // that reads the choice by id depends on these numbers.
    orientationButtons_ = new QButtonGroup(this);
    orientationButtons_->addButton(portrait, 0);
    orientationButtons_->addButton(landscape, 1);
    landscape->setChecked(true);
    QGroupBox* orientationBox =
        stackedGroup(tr("Printer Orientation"), "orientationBox", {portrait, landscape});
    // idClicked comes from the user's clicks and not from setChecked(), so ticking landscape above
    // does not run changeOrientation().
    connect(orientationButtons_, &QButtonGroup::idClicked, this,
            [this](int) { changeOrientation(); });

    headerEdit_ = choiceEdit("headerEdit");
    headerCombo_ = choiceCombo("headerCombo");
    footerCombo_ = choiceCombo("footerCombo");
    footerEdit_ = choiceEdit("footerEdit");
    // The header's text stands above its list and the footer's below, so the order of the widgets
    // differs between the two boxes.
    QGroupBox* headerBox = stackedGroup(tr("Header"), "headerBox", {headerEdit_, headerCombo_});
    QGroupBox* footerBox = stackedGroup(tr("Footer"), "footerBox", {footerCombo_, footerEdit_});

    // Two columns as designed: orientation over header, spacing over footer.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(17);
    grid->setVerticalSpacing(9);
    grid->addWidget(orientationBox, 0, 0);
    grid->addWidget(buildSpacingPanel(), 0, 1);
    grid->addWidget(headerBox, 1, 0);
    grid->addWidget(footerBox, 1, 1);
    // Equal stretch makes the two columns share extra width evenly.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(7, 9, 7, 7);
    column->setSpacing(9);
    column->addLayout(pageAmountRow);
    column->addLayout(grid);
    // Takes up the spare height, so the groups stay at the top when the window grows.
    column->addStretch(1);
    return page;
}

QWidget* PrintWindow::buildSpacingPanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("spacingPanel"));
    panel->setFrameShape(QFrame::StyledPanel);

    useDefaultsBox_ = new QCheckBox(tr("Use Defaults"));
    useDefaultsBox_->setObjectName(QStringLiteral("useDefaultsBox"));
    // Ticked before the toggled signal is connected below, so building the panel does not run
    // toggleDefaults().
    useDefaultsBox_->setChecked(true);
    auto* caption = new QLabel(tr("Column Spacing"));
    caption->setObjectName(QStringLiteral("spacingCaption"));
    spacingEdit_ = new QLineEdit;
    spacingEdit_->setObjectName(QStringLiteral("spacingEdit"));
    // The user cannot type here; the arrow buttons ask for a change through changeSpacing().
    spacingEdit_->setReadOnly(true);
    // The caption has no shortcut letter, but as the buddy it names the field for screen readers.
    caption->setBuddy(spacingEdit_);

    spacingUpButton_ = new QToolButton;
    spacingUpButton_->setObjectName(QStringLiteral("spacingUpButton"));
    spacingUpButton_->setArrowType(Qt::UpArrow);
    spacingUpButton_->setAccessibleName(tr("Increase spacing"));
    spacingDownButton_ = new QToolButton;
    spacingDownButton_->setObjectName(QStringLiteral("spacingDownButton"));
    spacingDownButton_->setArrowType(Qt::DownArrow);
    spacingDownButton_->setAccessibleName(tr("Decrease spacing"));
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (QToolButton* b : {spacingUpButton_, spacingDownButton_}) {
        // While a button is held down, clicked is emitted again and again, and each one runs
        // changeSpacing().
        b->setAutoRepeat(true);
        b->setFixedSize(16, 12);
        arrows->addWidget(b);
    }

    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(caption);
    spacingRow->addWidget(spacingEdit_);
    spacingRow->addLayout(arrows);
    spacingRow->addStretch(1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(7, 4, 7, 4);
    column->addWidget(useDefaultsBox_);
    column->addLayout(spacingRow);

    connect(spacingUpButton_, &QToolButton::clicked, this, [this] { changeSpacing(true); });
    connect(spacingDownButton_, &QToolButton::clicked, this, [this] { changeSpacing(false); });
    // toggled, not clicked: unticking it from code runs the handler too.
    connect(useDefaultsBox_, &QCheckBox::toggled, this, [this](bool) { toggleDefaults(); });
    return panel;
}

QWidget* PrintWindow::buildButtonPanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("buttonPanel"));

    // Buttons made here have no parent yet; adding them to the panel's layout gives them one. The
    // least size is set per button, so a longer translated caption can still widen it.
    auto button = [this](QStyle::StandardPixmap icon, const QString& caption, const char* name) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(75, 25);
        return b;
    };
    printButton_ = button(QStyle::SP_DialogOkButton, tr("&Print"), "printButton");
    // Enter presses Print unless another button has the focus: buttons in a dialog become the
    // default while focused, so on Cancel it cancels.
    printButton_->setDefault(true);
    previewButton_ = button(QStyle::SP_FileDialogContentsView, tr("Pre&view"), "previewButton");
    cancelButton_ = button(QStyle::SP_DialogCancelButton, tr("&Cancel"), "cancelButton");
    helpButton_ = button(QStyle::SP_DialogHelpButton, tr("&Help"), "helpButton");
    statusBar_ = new QStatusBar;
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 11, 7);
    buttons->setSpacing(8);
    buttons->addWidget(printButton_);
    buttons->addWidget(previewButton_);
    // This stretch and the one after Cancel share the spare width, which keeps Cancel midway
    // between the left pair and Help.
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    buttons->addWidget(helpButton_);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buttons);
    column->addWidget(statusBar_);

    // The Print button closes the window once its handler returns, whatever happened.
    connect(printButton_, &QPushButton::clicked, this, [this] {
        print();
        accept();
    });
    connect(previewButton_, &QPushButton::clicked, this, &PrintWindow::preview);
    connect(cancelButton_, &QPushButton::clicked, this, &PrintWindow::reject);
    connect(helpButton_, &QPushButton::clicked, this, &PrintWindow::showHelp);
    return panel;
}

void PrintWindow::fitToContents() {
    // The style adds its margins when the widgets are polished: measure after that.
    ensurePolished();
    // The spacing box is as designed, or as wide as its widest text needs.
    const QFontMetrics fm(spacingEdit_->font());
    // Wide enough for the default text or a signed number with two decimals, whichever is wider in
    // this font.
    const int textWidth = std::max(fm.horizontalAdvance(fromBytes(kDefaultSpacing)),
                                   fm.horizontalAdvance(QStringLiteral("-0.00")));
    // What the frame and the style take around the text of a box 100 pixels wide.
    QStyleOptionFrame option;
    // initFrom() also copies the widget's present rectangle, which may not be laid out yet. The
    // rectangle is therefore set afterwards, to a known width of 100.
    option.initFrom(spacingEdit_);
    option.rect = QRect(0, 0, 100, fm.height());
    option.lineWidth = spacingEdit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // If the style leaves 94 of the 100 pixels for text, around is 6. A text 40 wide then needs 40
    // + 4 + 6 + 1 = 51 and the box stays at 63; a text 60 wide makes it 71.
    const int around =
        100 - spacingEdit_->style()
                  ->subElementRect(QStyle::SE_LineEditContents, &option, spacingEdit_)
                  .width();
    // One more pixel for the text cursor.
    spacingEdit_->setFixedWidth(std::max(63, textWidth + 2 * kLineEditTextMargin + around + 1));

    // Widths at their least, so a long folder name in the lists does not widen the
    // window; heights as the widgets ask, so no button is squeezed.
    const QSize least = kDesignedSize.expandedTo(
        QSize(layout()->minimumSize().width(), layout()->sizeHint().height()));
    // Set on every call, so the least size follows the font both up and down, but not below the
    // designed size.
    setMinimumSize(least);
    // A window that is visible or was already given a size only grows: 600 by 400 stays when the
    // least is 509 by 330, while 509 by 314 becomes 509 by 330. resize() itself sets WA_Resized,
    // so only the first call can take the least size outright.
    resize(isVisible() || testAttribute(Qt::WA_Resized) ? size().expandedTo(least) : least);
}

// Each showing starts on the first tab. The fit is repeated before the base class shows the
// window, as the font or style may have changed since it was built.
void PrintWindow::showEvent(QShowEvent* event) {
    tabs_->setCurrentIndex(0);
    fitToContents();
    QDialog::showEvent(event);
}

// Such an event can arrive while the window is still being built. The layout is created after the
// options page, so once it exists spacingEdit_ does too, which fitToContents() needs; an earlier
// change is covered by the fit at the end of buildControls().
void PrintWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A larger font needs more room; the designed size stays the least.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && layout())
        fitToContents();
}

} // namespace pellex
