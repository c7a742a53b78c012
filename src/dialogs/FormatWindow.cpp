// SPDX-License-Identifier: MIT
#include "dialogs/FormatWindow.h"

#include "dialogs/WindowGeometry.h"
#include "search/ColumnTable.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace pellex {

namespace {

// Builds a window of check boxes from one table and converts between those boxes and a
// FormatOptions value. The constructor walks kPlaces, puts a box for each entry into the grid of
// its group, and keeps option, box and column together in boxes_. setOptions and options both go
// through boxes_ by member pointer, so an option takes part only if it has a table entry. Boxes
// tied to a column emit columnShown whenever their state changes, by a click or from setOptions.
// The first showing also centres the window on its screen.
constexpr QSize kDesignedSize(297, 463);

// Where each box sits: its group, its row, and its column in a grid of two
// (kAcross: centred across both).
constexpr int kAcross = -1;
// The group is an index into kGroupTitles, kGroupNames and the constructor's grids, so it must
// stay below their common length. The caption is the untranslated text, which the constructor
// passes to tr().
struct BoxPlace {
    bool FormatOptions::*option;
    const char* objectName;
    const char* caption;
    int group, row, column;
};
// QT_TRANSLATE_NOOP only marks a caption for extraction, and its context must match the class
// whose tr() looks it up. The letters after "&" are all different here, and none is the C of the
// Close button; a new caption needs a free letter, or Alt with that letter no longer picks out a
// single box.
const BoxPlace kPlaces[] = {
    {&FormatOptions::includeSubDirs, "includeSubDirsBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "&Include Sub-Directories"), 0, 0, 0},
    {&FormatOptions::showFullPath, "showFullPathBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "&Full Path Name"), 0, 0, 1},
    {&FormatOptions::showSystemFiles, "showSystemFilesBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show &System Files"), 0, 1, 0},
    {&FormatOptions::showHiddenFiles, "showHiddenFilesBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show &Hidden Files"), 0, 1, 1},
    {&FormatOptions::showArchivedFiles, "showArchivedFilesBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show &Archived Files"), 0, 2, 0},
    {&FormatOptions::showAttributes, "showAttributesBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show File &Type"), 0, 2, 1},
    {&FormatOptions::showCreationTime, "showCreationTimeBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "File C&reation Time"), 1, 0, 0},
    {&FormatOptions::showLastAccess, "showLastAccessBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "&Last Access"), 1, 0, 1},
    {&FormatOptions::showWrittenLast, "showWrittenLastBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "&Written Last"), 1, 1, kAcross},
    {&FormatOptions::showSizeKB, "showSizeKBBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Size &KB/MB"), 2, 0, 0},
    {&FormatOptions::showSizeBytes, "showSizeBytesBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Size &Bytes"), 2, 0, 1},
    {&FormatOptions::showSubTotals, "showSubTotalsBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Sub T&otals"), 2, 1, kAcross},
    // Not one of the fifteen: stored apart from them, and off unless chosen.
    {&FormatOptions::folderTotals, "folderTotalsBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Fold&er Totals"), 2, 2, kAcross},
    // Row 0 of the last group is its note.
    {&FormatOptions::militaryTime, "militaryTimeBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show Militar&y Time"), 3, 1, 0},
    {&FormatOptions::showDayName, "showDayNameBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show &Day Name"), 3, 1, 1},
    {&FormatOptions::showMonthName, "showMonthNameBox",
     QT_TRANSLATE_NOOP("pellex::FormatWindow", "Show &Month Name ex. 2 Feb 99"), 3, 2, kAcross},
};

// Runs parallel to kGroupNames: a new group needs an entry at the same index in both, since the
// constructor loops over the length of this array and reads the other with the same index.
const char* const kGroupTitles[] = {QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Options"),
                                    QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Times"),
                                    QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Sizes"),
                                    QT_TRANSLATE_NOOP("pellex::FormatWindow", "File Formatting")};
const char* const kGroupNames[] = {"fileOptionsGroup", "fileTimesGroup", "fileSizesGroup",
                                   "fileFormattingGroup"};

// The label comes back without a parent, so the caller has to add it to a layout, whose widget
// then owns it.
QLabel* boldLabel(const QString& text, const char* objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

FormatWindow::FormatWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("Trelm Format"));

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 10, 8, 8);
    panelLayout->setSpacing(6);

    QLabel* heading = boldLabel(tr("Choose the format that best suits your needs."), "heading");
    heading->setContentsMargins(7, 0, 0, 0);
    panelLayout->addWidget(heading);

    QGridLayout* grids[std::size(kGroupTitles)];
    for (size_t g = 0; g < std::size(kGroupTitles); ++g) {
        auto* group = new QGroupBox(tr(kGroupTitles[g]));
        group->setObjectName(QString::fromLatin1(kGroupNames[g]));
        grids[g] = new QGridLayout(group);
        // Equal stretch keeps the two columns sharing spare width evenly.
        grids[g]->setColumnStretch(0, 1);
        grids[g]->setColumnStretch(1, 1);
        grids[g]->setVerticalSpacing(4);
        panelLayout->addWidget(group, 1);
    }
    // Group 3 is "File Formatting". The note spans both columns of row 0, which is why the table
    // entries of that group start at row 1.
    grids[3]->addWidget(boldLabel(tr("This is for the output"), "outputNote"), 0, 0, 1, 2);

    for (const BoxPlace& place : kPlaces) {
        auto* box = new QCheckBox(tr(place.caption));
        box->setObjectName(QString::fromLatin1(place.objectName));
        // The default comes from a fresh FormatOptions, so it is not repeated in the table. It is
        // set before toggled is connected below, so building the window emits no columnShown.
        box->setChecked(FormatOptions{}.*place.option);
        // kAcross is -1 and no real grid column, so it must be caught here: "Written Last" goes to
        // row 1, column 0, spanning one row and two columns.
        if (place.column == kAcross)
            grids[place.group]->addWidget(box, place.row, 0, 1, 2, Qt::AlignHCenter);
        else
            grids[place.group]->addWidget(box, place.row, place.column);
        // A box whose option shows a column shows and hides it in the list too.
        const std::optional<Column> column = columnOfOption(place.option);
        // The box pointer does not own: the box belongs to its group and lives as long as the
        // window does.
        boxes_.push_back({place.option, box, column});
        if (column)
            // toggled, not clicked: the column follows a box set from code too.
            connect(box, &QCheckBox::toggled, this,
                    [this, column](bool ticked) { emit columnShown(*column, ticked); });
    }

    auto* closeButton = new QPushButton(tr("&Close"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Unless the window is set to delete itself on close, closing only hides it, and options() can
    // still be read afterwards.
    connect(closeButton, &QPushButton::clicked, this, &FormatWindow::close);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(5, 3, 8, 10);
    content->setSpacing(11);
    content->addWidget(panel, 1);
    content->addWidget(closeButton, 0, Qt::AlignHCenter);
    setDesignedLayout(*this, content, kDesignedSize);
    // A button registers as the default with the dialog it sits in, so this follows the call that
    // hands the content to the window.
    closeButton->setDefault(true);
}

void FormatWindow::setOptions(const FormatOptions& options) {
    // setChecked emits toggled only on a real change, so boxes already in the wanted state stay
    // silent. This pass takes the boxes without a column, whose order does not matter. The later
    // pass skips them, because an empty optional equals no Column.
    for (const OptionBox& b : boxes_)
        if (!b.column)
            b.box->setChecked(options.*b.option);
    // The column boxes in column order: each one that changes moves width between
    // its column and the path column, whose lower limit makes the order count.
    for (int c = 0; c < ColumnCount; ++c)
        for (const OptionBox& b : boxes_)
            if (b.column == Column(c))
                b.box->setChecked(options.*b.option);
}

FormatOptions FormatWindow::options() const {
    // Starts from the defaults, so a field without a box in the table keeps its default value.
    FormatOptions options;
    for (const OptionBox& b : boxes_)
        options.*b.option = b.box->isChecked();
    return options;
}

// Centring waits for the first showing, when the window has its size. Later showings leave it
// where the user moved it.
void FormatWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_)
        return;
    // Set before the screen is looked up, so the one attempt counts even when there is no screen.
    centred_ = true;
    if (QScreen* screen = this->screen()) {
        // Uses the frame, title bar and borders included, because move() also places the frame's
        // corner. A 300 by 500 frame on a free area of 1920 by 1040 at the origin goes to (810,
        // 270).
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace pellex
