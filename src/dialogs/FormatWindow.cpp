#include "dialogs/FormatWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <vector>

namespace pellex {

namespace {

constexpr int kHorizontalGap = 4;
constexpr int kVerticalGap = 3;
constexpr int kRightMargin = 8;
constexpr int kBottomMargin = 6;

// One control with the place it was designed for and the size its text needs.
struct Placed {
    QWidget* Widget;
    QRect Design;
    QSize Need;
    QRect Place;
};

bool RowsMeet(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool ColumnsMeet(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right();
}

// Keeps each control at its designed place and size unless its content needs more;
// then it grows, and whatever lies to its right in the same row, or below it, moves
// on just far enough. Returns the size the container needs.
QSize Flow(std::vector<Placed>& items, QSize designSize, int topShift) {
    for (Placed& p : items)
        p.Place = QRect(p.Design.left(), p.Design.top() + topShift,
                        std::max(p.Design.width(), p.Need.width()),
                        std::max(p.Design.height(), p.Need.height()));

    std::vector<Placed*> byLeft;
    for (Placed& p : items)
        byLeft.push_back(&p);
    std::sort(byLeft.begin(), byLeft.end(),
              [](const Placed* a, const Placed* b) { return a->Design.left() < b->Design.left(); });
    for (size_t i = 0; i < byLeft.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (RowsMeet(byLeft[j]->Design, byLeft[i]->Design) &&
                byLeft[j]->Design.left() < byLeft[i]->Design.left())
                byLeft[i]->Place.moveLeft(
                    std::max(byLeft[i]->Place.left(),
                             byLeft[j]->Place.left() + byLeft[j]->Need.width() + kHorizontalGap));
    // A control wider than its text gives way to its right-hand neighbour.
    for (Placed* left : byLeft)
        for (Placed* right : byLeft)
            if (RowsMeet(left->Design, right->Design) && left->Design.left() < right->Design.left())
                left->Place.setWidth(std::max(
                    left->Need.width(),
                    std::min(left->Place.width(), right->Place.left() - left->Place.left())));

    std::vector<Placed*> byTop = byLeft;
    std::sort(byTop.begin(), byTop.end(),
              [](const Placed* a, const Placed* b) { return a->Design.top() < b->Design.top(); });
    for (size_t i = 0; i < byTop.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (byTop[j]->Design.top() < byTop[i]->Design.top() &&
                ColumnsMeet(byTop[j]->Place, byTop[i]->Place))
                byTop[i]->Place.moveTop(
                    std::max(byTop[i]->Place.top(), byTop[j]->Place.bottom() + 1 + kVerticalGap));

    QSize size = designSize;
    for (const Placed& p : items) {
        p.Widget->setGeometry(p.Place);
        size = size.expandedTo(
            QSize(p.Place.right() + 1 + kRightMargin, p.Place.bottom() + 1 + kBottomMargin));
    }
    return size;
}

// Where a group box's frame leaves room for its contents, below the title.
int GroupContentsTop(QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group)
        .top();
}

QFont BoldFont() {
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

FormatWindow::FormatWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Trelm Format"));

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Label1 = new QLabel(QStringLiteral("Choose the format that best suits your needs."), Panel1);
    Label1->setFont(BoldFont());
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBox1 = new QGroupBox(QStringLiteral("File Options"), Panel1);
    GroupBox2 = new QGroupBox(QStringLiteral("File Times"), Panel1);
    GroupBox3 = new QGroupBox(QStringLiteral("File Sizes"), Panel1);
    GroupBox4 = new QGroupBox(QStringLiteral("File Formatting"), Panel1);

    Label3 = new QLabel(QStringLiteral("This is for the output"), GroupBox4);
    Label3->setFont(BoldFont());
    design_.emplace_back(Label3, QRect(8, 16, 0, 0));

    cbIncSubDirs = addBox(GroupBox1, "Include Sub-Directories", 8, 24, 145);
    cbShowFullPath = addBox(GroupBox1, "Full Path Name", 152, 24, 97);
    cbShowSystem = addBox(GroupBox1, "Show System Files", 8, 51, 121);
    cbShowHidden = addBox(GroupBox1, "Show Hidden Files", 152, 51, 109);
    cbShowArchived = addBox(GroupBox1, "Show Archived Files", 8, 77, 121);
    cbFileType = addBox(GroupBox1, "Show File Type", 153, 77, 104);
    cbFileCreate = addBox(GroupBox2, "File Creation Time", 8, 19, 113);
    cbWrittenLast = addBox(GroupBox2, "Written Last", 84, 42, 96);
    cbLastAccess = addBox(GroupBox2, "Last Access", 152, 19, 97);
    cbFileSizeKB = addBox(GroupBox3, "File Size KB/MB", 8, 16, 98);
    cbFileSizeB = addBox(GroupBox3, "File Size Bytes", 152, 16, 97);
    cbSubTotals = addBox(GroupBox3, "Sub Totals", 85, 40, 97);
    cbMonthName = addBox(GroupBox4, "Show Month Name ex. 2 Feb 99", 54, 64, 185);
    cbDayName = addBox(GroupBox4, "Show Day Name", 152, 35, 105);
    cbMilitaryTime = addBox(GroupBox4, "Show Military Time", 8, 35, 121);

    btClose = new QPushButton(QStringLiteral("&Close"), this);
    btClose->setAutoDefault(true);
    btClose->setDefault(true);

    connect(btClose, &QPushButton::clicked, this, &FormatWindow::btCloseClick);
    // toggled, not clicked: the columns must follow a box set from code too.
    connect(cbFileCreate, &QCheckBox::toggled, this, &FormatWindow::cbFileCreateClick);
    connect(cbLastAccess, &QCheckBox::toggled, this, &FormatWindow::cbLastAccessClick);
    connect(cbWrittenLast, &QCheckBox::toggled, this, &FormatWindow::cbWrittenLastClick);
    connect(cbFileType, &QCheckBox::toggled, this, &FormatWindow::cbFileTypeClick);
    connect(cbFileSizeKB, &QCheckBox::toggled, this, &FormatWindow::cbFileSizeKBClick);
    connect(cbFileSizeB, &QCheckBox::toggled, this, &FormatWindow::cbFileSizeBClick);

    arrange();
}

QCheckBox* FormatWindow::addBox(QGroupBox* group, const char* caption, int left, int top,
                                int width) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), group);
    box->setChecked(true);
    design_.emplace_back(box, QRect(left, top, width, 17));
    return box;
}

void FormatWindow::arrange() {
    if (!btClose)
        return; // still being built
    const QRect labelDesign(15, 16, 258, 26);
    const QRect groupDesign[] = {
        {8, 36, 265, 105}, {8, 144, 265, 68}, {8, 217, 265, 65}, {8, 294, 265, 88}};
    QGroupBox* const groups[] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4};

    // Each group's boxes keep their designed places where the text fits.
    QSize groupNeeds[4];
    int groupWidth = 0;
    for (int g = 0; g < 4; ++g) {
        std::vector<Placed> items;
        for (const auto& [widget, design] : design_)
            if (widget->parentWidget() == groups[g])
                items.push_back({widget, design, widget->sizeHint(), {}});
        int firstTop = 1000;
        for (const Placed& p : items)
            firstTop = std::min(firstTop, p.Design.top());
        const int shift = std::max(0, GroupContentsTop(groups[g]) + 1 - firstTop);
        groupNeeds[g] = Flow(items, groupDesign[g].size(), shift);
        groupWidth = std::max(groupWidth, groupNeeds[g].width());
    }

    // The heading wraps, over the width the groups grew to if they did; the text's
    // own height decides what lies below it.
    const int labelWidth =
        std::max(labelDesign.width(), groupDesign[0].left() + groupWidth - labelDesign.left());
    std::vector<Placed> panelItems;
    panelItems.push_back({Label1,
                          QRect(labelDesign.topLeft(), QSize(labelWidth, 1)),
                          QSize(labelWidth, Label1->heightForWidth(labelWidth)),
                          {}});
    for (int g = 0; g < 4; ++g)
        panelItems.push_back(
            {groups[g], groupDesign[g], QSize(groupWidth, groupNeeds[g].height()), {}});
    const QSize panelSize = Flow(panelItems, QSize(284, 414), 0);

    Panel1->setGeometry(QRect(QPoint(5, 3), panelSize));
    const QSize closeSize = QSize(75, 25).expandedTo(btClose->sizeHint());
    const int closeLeft = 118 + (panelSize.width() - 284) / 2;
    const int closeTop = std::max(428, Panel1->geometry().bottom() + 1 + 11);
    btClose->setGeometry(closeLeft, closeTop, closeSize.width(), closeSize.height());

    const QSize needed(Panel1->geometry().right() + 1 + 8, btClose->geometry().bottom() + 1 + 10);
    setMinimumSize(needed);
    resize((isVisible() ? size() : QSize(297, 463)).expandedTo(needed));
}

void FormatWindow::btCloseClick() {
    close();
}

void FormatWindow::cbFileCreateClick() {
    emit columnShown(Column::Created, cbFileCreate->isChecked());
}

void FormatWindow::cbLastAccessClick() {
    emit columnShown(Column::Access, cbLastAccess->isChecked());
}

void FormatWindow::cbWrittenLastClick() {
    emit columnShown(Column::Written, cbWrittenLast->isChecked());
}

void FormatWindow::cbFileTypeClick() {
    emit columnShown(Column::Attribute, cbFileType->isChecked());
}

void FormatWindow::cbFileSizeKBClick() {
    emit columnShown(Column::SizeKB, cbFileSizeKB->isChecked());
}

void FormatWindow::cbFileSizeBClick() {
    emit columnShown(Column::SizeByte, cbFileSizeB->isChecked());
}

void FormatWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void FormatWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
}

} // namespace pellex
