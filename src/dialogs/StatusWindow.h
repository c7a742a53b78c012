// SPDX-License-Identifier: MIT
#pragma once

#include "search/Search.h"

#include <QDialog>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace pellex {

// The progress-and-cancel window of a long operation. The operation shows it
// modeless, writes progress into it, pumps messages and polls cancelRequested().
// The user cannot close it; Esc presses its button. Its parts are the
// "statusLabel" and the "cancelButton".
class StatusWindow : public QDialog, public SearchStatus {
    Q_OBJECT
public:
    explicit StatusWindow(QWidget* owner = nullptr);

    void setCaption(const std::string& caption) override;
    // Only stores the text; the label shows it from the next pump on.
    void setStatusText(std::string_view text) override;
    bool cancelRequested() const override { return cancelRequested_; }
    void pump() override;
    // Passed on as directoryFailed, for the owner to decide what the user sees.
    void listingFailed(std::string_view path, int error, bool inTree) override;

    // The caption of the cancel button ("&Cancel Search" unless set).
    void setCancelText(const QString& text);

signals:
    void directoryFailed(const QByteArray& path, int error, bool inTree);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestCancel();
    void applyText();

    QLabel* statusLabel_;
    QPushButton* cancelButton_;
    bool cancelRequested_ = false;
    std::string text_;          // the latest text, to skip unchanged texts cheaply
    bool labelPending_ = false; // the label has yet to take text_
};

} // namespace pellex
