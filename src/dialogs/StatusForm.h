#pragma once

#include "search/Dodirsearch.h"

#include <QDialog>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace pellex {

// Moves a top-level window to the middle of its screen (clamped at the
// screen's top left corner); both dialogs open this way.
void CentreOnScreen(QWidget& window);

// The progress-and-cancel window of a long operation. The operation shows it
// modeless, writes progress into it, pumps messages and polls CancelRequested.
// The user cannot close it; Esc presses its button.
class TfrmShowStatus : public QDialog, public TrelmStatus {
    Q_OBJECT
public:
    explicit TfrmShowStatus(QWidget* owner = nullptr);

    void SetCaption(const std::string& caption) override;
    // Only stores the text; the label shows it from the next pump on.
    void SetStatusText(std::string_view text) override;
    bool CancelRequested() const override { return cancelRequested_; }

    void btnCancelSearchClick();

    QLabel* lbShowStat;
    QPushButton* btnCancelSearch;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyText();

    bool cancelRequested_ = false;
    std::string text_;          // the latest text, to skip unchanged texts cheaply
    bool labelPending_ = false; // the label has yet to take text_
};

} // namespace pellex
