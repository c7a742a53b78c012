// SPDX-License-Identifier: MIT
#include "dialogs/StatusWindow.h"

#include "dialogs/MessagePump.h"
#include "dialogs/WindowGeometry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pellex {

namespace {

constexpr QSize kDesignedSize(404, 92);

// Progress texts are file names, which may hold line breaks or tabs; the
// label must stay one line.
QString oneLine(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter;
    return s;
}

// Grouped even where the locale leaves groups out by default (as "C" does): a
// count of millions must read at a glance.
QString entriesReadText(uint64_t count) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(qulonglong(count)) +
           (count == 1 ? QStringLiteral(" entry read") : QStringLiteral(" entries read"));
}

} // namespace

StatusWindow::StatusWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Status"));
    setModal(false);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    statusLabel_ = new QLabel;
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setTextFormat(Qt::PlainText); // a name like "<b>" is not markup
    statusLabel_->setWordWrap(false);
    // A long text is cut at the right edge instead of growing the window.
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // A line of its own, so the path above is not cut shorter by it.
    entriesReadLabel_ = new QLabel;
    entriesReadLabel_->setObjectName(QStringLiteral("entriesReadLabel"));
    entriesReadLabel_->setAccessibleName(QStringLiteral("Entries read"));
    entriesReadLabel_->setTextFormat(Qt::PlainText);
    entriesReadLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                    QStringLiteral("&Cancel Search"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton_, &QPushButton::clicked, this, &StatusWindow::requestCancel);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(4, 26, 0, 6);
    content->setSpacing(6);
    // The count sits right under the path: the window grows by its line only.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(statusLabel_);
    texts->addWidget(entriesReadLabel_);
    content->addLayout(texts);
    content->addStretch(1);
    content->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    setDesignedLayout(*this, content, kDesignedSize);
    // The size the texts need, then fixed: progress texts never change it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    cancelButton_->setFocus();
}

void StatusWindow::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

// Called for every file of a walk: only the text is kept here, and the label
// takes the latest one when the next pump handles the queued call, which is
// when it would be drawn anyway.
void StatusWindow::setStatusText(std::string_view text) {
    if (text == text_)
        return;
    text_.assign(text);
    if (labelPending_)
        return;
    labelPending_ = true;
    QMetaObject::invokeMethod(this, &StatusWindow::applyText, Qt::QueuedConnection);
}

void StatusWindow::pump() {
    MessagePump::pump();
}

void StatusWindow::listingFailed(std::string_view path, int error, bool inTree) {
    emit directoryFailed(QByteArray(path.data(), qsizetype(path.size())), error, inTree);
}

void StatusWindow::checksumFailed(std::string_view path, int error, bool changed) {
    emit checksumNotMade(QByteArray(path.data(), qsizetype(path.size())), error, changed);
}

// Without waiting, the walk pumps next, and the queued call puts the latest
// count on the label then, as for the status text.
void StatusWindow::entriesRead(uint64_t count, bool waiting) {
    entriesRead_ = count;
    if (waiting) {
        applyCount();
        // The walk paces these calls, so this pump needs no throttle of its own.
        MessagePump::pumpNow();
        return;
    }
    if (countPending_)
        return;
    countPending_ = true;
    QMetaObject::invokeMethod(this, &StatusWindow::applyCount, Qt::QueuedConnection);
}

void StatusWindow::setCancelText(const QString& text) {
    cancelButton_->setText(text);
}

void StatusWindow::requestCancel() {
    cancelRequested_ = true;
    text_.assign("Canceling search, please wait");
    applyText();
}

void StatusWindow::applyText() {
    labelPending_ = false;
    statusLabel_->setText(oneLine(text_));
}

void StatusWindow::applyCount() {
    countPending_ = false;
    entriesReadLabel_->setText(entriesReadText(entriesRead_));
}

// Esc and other dismiss requests arrive here: they press the button instead.
void StatusWindow::reject() {
    cancelButton_->click();
}

// Only the operation that made the window ends it.
void StatusWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void StatusWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(*this);
    cancelButton_->setFocus();
}

} // namespace pellex
