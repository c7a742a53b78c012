// SPDX-License-Identifier: MIT
#pragma once

#include "search/Search.h"

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace pellex {

// The progress-and-cancel window of a long operation. The operation shows it
// modeless, writes progress into it, pumps messages and polls cancelRequested().
// The user cannot close it; Esc presses its button. Its parts are the
// "statusLabel", the "entriesReadLabel" below it and the "cancelButton".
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
    // Passed on as checksumNotMade, for the owner to collect.
    void checksumFailed(std::string_view path, int error, bool changed) override;
    // Without waiting, only stores the count, as setStatusText does. While the
    // walk waits, shows it at once and pumps, since the walk does not pump then.
    void entriesRead(uint64_t count, bool waiting) override;
    // Only stores the count and the path, as setStatusText does.
    void rowsLeft(size_t left, std::string_view path) override;

    // The caption of the cancel button ("&Cancel Search" unless set).
    void setCancelText(const QString& text);

signals:
    void directoryFailed(const QByteArray& path, int error, bool inTree);
    void checksumNotMade(const QByteArray& path, int error, bool changed);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestCancel();
    void showTextLater();
    void applyText();
    void applyCount();

    QLabel* statusLabel_;
    QLabel* entriesReadLabel_;
    QPushButton* cancelButton_;
    bool cancelRequested_ = false;
    std::string text_; // the latest text, to skip unchanged texts cheaply, or the path of rowsLeft_
    std::optional<size_t> rowsLeft_; // set: text_ is the next row a writer writes
    bool labelPending_ = false;      // the label has yet to take text_
    uint64_t entriesRead_ = 0;
    bool countPending_ = false; // the count label has yet to take entriesRead_
};

} // namespace pellex
