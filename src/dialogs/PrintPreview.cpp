// SPDX-License-Identifier: MIT
#include "dialogs/PrintPreview.h"

#include "dialogs/PreviewPages.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellex {

namespace {
// About a millisecond of walking a listing's rows.
constexpr size_t kRowsPerSlice = size_t(1) << 18;
// Zooming out divides by the same step, so one step in and one out give the old zoom back, unless
// a limit cut it.
constexpr double kZoomStep = 1.25;
} // namespace

// Returned by reference so that a caller can change the slice size; the next findMorePages() uses
// the new value.
size_t& PrintPreview::rowsPerSlice() {
    static size_t rows = kRowsPerSlice;
    return rows;
}

PrintPreview::PrintPreview(QWidget* parent, QPrinter& printer, const ListingView& rows,
                           const PrintSettings& settings, LayOut layOut)
    : QDialog(parent), printer_(printer), rows_(rows), settings_(settings),
      layOut_(std::move(layOut)) {
    sliceTimer_ = new QTimer(this);
    connect(sliceTimer_, &QTimer::timeout, this, &PrintPreview::findMorePages);
    buildControls();
    // setChecked() does not emit triggered, so ticking the printer's present orientation does not
    // run turnPage().
    const bool portrait = printer_.pageLayout().orientation() == QPageLayout::Portrait;
    (portrait ? portraitAction_ : landscapeAction_)->setChecked(true);
    // Comes last because it uses the controls and the timer. A short listing has its pages before
    // the constructor returns.
    findPages();
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::buildControls() {
    setWindowTitle(tr("Print Preview"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    pages_ = new PreviewPages;

    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("previewToolBar"));
    toolBar_ = bar;
    // Each slot is connected with pages_ as its context, so pages_ must be created before the
    // first action, and the connections end with it.
    auto action = [this, bar](const QString& text, const char* name, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, pages_, slot);
        return a;
    };
    action(tr("Fit &Width"), "fitWidthAction", [this] { pages_->fitWidth(); });
    action(tr("Fit Pa&ge"), "fitPageAction", [this] { pages_->fitPage(); });
    action(tr("Zoom &In"), "zoomInAction", [this] {
        pages_->zoomBy(kZoomStep);
    })->setShortcut(QKeySequence::ZoomIn);
    action(tr("Zoom &Out"), "zoomOutAction", [this] {
        pages_->zoomBy(1 / kZoomStep);
    })->setShortcut(QKeySequence::ZoomOut);
    bar->addSeparator();
    firstPageAction_ = action(tr("First Page"), "firstPageAction", [this] { pages_->showPage(1); });
    firstPageAction_->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    previousPageAction_ = action(tr("Previous Page"), "previousPageAction",
                                 [this] { pages_->showPage(pages_->currentPage() - 1); });
    previousPageAction_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    pageEdit_ = new QLineEdit;
    pageEdit_->setObjectName(QStringLiteral("pageEdit"));
    pageEdit_->setAccessibleName(tr("Page number"));
    pageEdit_->setAlignment(Qt::AlignRight);
    // Room for seven digits and a little margin.
    pageEdit_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    bar->addWidget(pageEdit_);
    pageCountLabel_ = new QLabel;
    pageCountLabel_->setObjectName(QStringLiteral("pageCount"));
    pageCountLabel_->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(pageCountLabel_);
    nextPageAction_ = action(tr("Next Page"), "nextPageAction",
                             [this] { pages_->showPage(pages_->currentPage() + 1); });
    nextPageAction_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    lastPageAction_ = action(tr("Last Page"), "lastPageAction",
                             [this] { pages_->showPage(pages_->pageCount()); });
    lastPageAction_->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    bar->addSeparator();
    // The group is exclusive, so ticking one orientation unticks the other.
    auto* turn = new QActionGroup(this);
    portraitAction_ = action(tr("Portrait"), "portraitAction", [this] { turnPage(true); });
    landscapeAction_ = action(tr("Landscape"), "landscapeAction", [this] { turnPage(false); });
    for (QAction* a : {portraitAction_, landscapeAction_}) {
        a->setCheckable(true);
        turn->addAction(a);
    }
    // Qt's button for the tools a narrow window has no room for has no name of its own.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More tools"));
    // With a validator set, QLineEdit emits returnPressed only for acceptable text, so a number
    // outside the run does not get this far.
    connect(pageEdit_, &QLineEdit::returnPressed, this, &PrintPreview::goToTypedPage);
    connect(pages_, &PreviewPages::currentPageChanged, this, &PrintPreview::showPageNumber);

    progressLabel_ = new QLabel;
    progressLabel_->setObjectName(QStringLiteral("progress"));
    cancelButton_ = new QPushButton(tr("&Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    printButton_ = new QPushButton(tr("&Print"));
    printButton_->setObjectName(QStringLiteral("printButton"));
    closeButton_ = new QPushButton(tr("C&lose"));
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    // Cancel stops the search by closing the window with the same result as Close.
    connect(cancelButton_, &QPushButton::clicked, this, &PrintPreview::reject);
    connect(closeButton_, &QPushButton::clicked, this, &PrintPreview::reject);
    connect(printButton_, &QPushButton::clicked, this, &PrintPreview::accept);
    // Enter in the page field goes to the page, not to a default button.
    for (QPushButton* b : {cancelButton_, printButton_, closeButton_})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(11, 6, 11, 8);
    buttons->addWidget(progressLabel_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    buttons->addWidget(printButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QWidget::screen();
    // 85% of the screen's free area, but at least 480 by 360: 1920 by 1080 gives 1632 by 918,
    // while 500 by 400 would give 425 by 340 and is raised to the minimum.
    const QSize room = screen ? screen->availableSize() * 0.85 : QSize(800, 600);
    resize(room.expandedTo(QSize(480, 360)));
}

void PrintPreview::findPages() {
    // The old pages go first: the view hands the printer to its canvas at each paint, and after a
    // turn their page starts no longer fit the printer's orientation.
    pages_->clearPages();
    // Replaces any earlier index, so the search starts again at the first row with the present
    // settings.
    index_.emplace(settings_);
    setFinding(true);
    // A listing of common size is done here and never shows the progress.
    findMorePages();
    // index_ is still set only if the first slice did not reach the end. A timer of 0 ms then
    // fires whenever the event loop has handled its pending events, so Cancel and repainting keep
    // working.
    if (index_)
        sliceTimer_->start(0);
}

void PrintPreview::findMorePages() {
    // index_ is empty once the pages are found, so a further call does nothing.
    if (!index_)
        return;
    if (!index_->advance(rows_, rowsPerSlice())) {
        // At least 1, to keep an empty listing from dividing by zero. With 300000 of 1200000 rows
        // placed the label says 25%.
        const size_t n = std::max<size_t>(1, rows_.size());
        progressLabel_->setText(
            tr("Finding the pages: %1%").arg(int(index_->rowsPlaced() * 100 / n)));
        return;
    }
    sliceTimer_->stop();
    // The pages are taken out before the index is destroyed. The empty index_ also tells
    // findPages() not to start the timer.
    std::vector<PageStart> pages = index_->takePages();
    index_.reset();
    // Counted before the vector is moved into the view.
    const auto count = int32_t(pages.size());
    pages_->setPages(printer_, settings_, rows_, std::move(pages));
    // QLineEdit does not own its validator, so the field is made its parent.
    pageEdit_->setValidator(new QIntValidator(1, count, pageEdit_));
    pageCountLabel_->setText(tr("of %1").arg(count));
    setFinding(false);
    // setPages() announces no page when the run has none. This call covers that case too: the
    // field stays empty and the four page buttons are disabled.
    showPageNumber(pages_->currentPage());
}

void PrintPreview::setFinding(bool on) {
    // The tool bar holds the page field and the orientation actions, so disabling it keeps a page
    // from being asked for or a second search from starting during this one.
    toolBar_->setEnabled(!on);
    printButton_->setEnabled(!on);
    progressLabel_->setVisible(on);
    cancelButton_->setVisible(on);
    if (on) {
        progressLabel_->setText(tr("Finding the pages: %1%").arg(0));
        pageEdit_->clear();
        pageCountLabel_->clear();
    }
}

void PrintPreview::turnPage(bool portrait) {
    const auto orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    // Clicking the ticked orientation triggers its action again; without this check the pages
    // would be searched anew for nothing.
    if (printer_.pageLayout().orientation() == orientation)
        return;
    // The order matters: layOut_() lays out for the printer as it is set at that moment, and
    // findPages() starts from the settings it returns.
    printer_.setPageOrientation(orientation);
    settings_ = layOut_();
    findPages();
}

void PrintPreview::showPageNumber(int32_t page) {
    // Page 0 means there is none and leaves the field empty.
    pageEdit_->setText(page > 0 ? QString::number(page) : QString());
    const int32_t count = pages_->pageCount();
    // On page 1 of 1 all four buttons are disabled; on page 1 of 3 only the two forward ones work.
    firstPageAction_->setEnabled(page > 1);
    previousPageAction_->setEnabled(page > 1);
    nextPageAction_->setEnabled(page < count);
    lastPageAction_->setEnabled(page < count);
}

void PrintPreview::goToTypedPage() {
    bool ok = false;
    // Text that is no number puts the current page back in the field; a number goes to showPage(),
    // which cuts it to the run.
    const int page = pageEdit_->text().toInt(&ok);
    if (ok)
        pages_->showPage(page);
    else
        showPageNumber(pages_->currentPage());
}

} // namespace pellex
