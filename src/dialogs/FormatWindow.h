#pragma once

#include "search/ListingStore.h"

#include <QDialog>
#include <QRect>

#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;

namespace pellex {

// The format options window: fifteen check boxes, one per format flag. The format
// command copies the flags in and out; the six column boxes also show and hide
// their list column at once. Every box starts ticked.
class FormatWindow : public QDialog {
    Q_OBJECT

public:
    explicit FormatWindow(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label3 = nullptr;

    QCheckBox* cbIncSubDirs = nullptr;
    QCheckBox* cbShowFullPath = nullptr;
    QCheckBox* cbShowSystem = nullptr;
    QCheckBox* cbShowHidden = nullptr;
    QCheckBox* cbShowArchived = nullptr;
    QCheckBox* cbFileType = nullptr;
    QCheckBox* cbFileCreate = nullptr;
    QCheckBox* cbWrittenLast = nullptr;
    QCheckBox* cbLastAccess = nullptr;
    QCheckBox* cbFileSizeKB = nullptr;
    QCheckBox* cbFileSizeB = nullptr;
    QCheckBox* cbSubTotals = nullptr;
    QCheckBox* cbMonthName = nullptr;
    QCheckBox* cbDayName = nullptr;
    QCheckBox* cbMilitaryTime = nullptr;

    QPushButton* btClose = nullptr;

    void btCloseClick();
    void cbFileCreateClick();
    void cbLastAccessClick();
    void cbWrittenLastClick();
    void cbFileTypeClick();
    void cbFileSizeKBClick();
    void cbFileSizeBClick();

signals:
    // A column box was ticked or cleared: its list column should show or hide.
    void columnShown(pellex::Column column, bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCheckBox* addBox(QGroupBox* group, const char* caption, int left, int top, int width);
    // Places every control at its designed spot, widening and moving down only what
    // the current font would clip.
    void arrange();

    // Each control's designed place inside its parent.
    std::vector<std::pair<QWidget*, QRect>> design_;
    bool centred_ = false;
};

} // namespace pellex
