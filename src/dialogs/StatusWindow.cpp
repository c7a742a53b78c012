// SPDX-License-Identifier: MIT
#include "dialogs/StatusWindow.h"

#include "dialogs/MessagePump.h"
#include "dialogs/Plural.h"
#include "dialogs/WindowGeometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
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
    const QString number = locale.toString(qulonglong(count));
    // The count picks the plural form; the number shown is the grouped one.
    return count == 1
               ? StatusWindow::tr("%1 entry read").arg(number)
               : StatusWindow::tr("%1 entries read", nullptr, pluralCount(count)).arg(number);
}

// The captions the engine gives, in the window's language.
[[maybe_unused]] constexpr const char* kEngineCaptions[] = {
    QT_TRANSLATE_NOOP("pellex::StatusWindow", "Performing search, please wait..."),
    QT_TRANSLATE_NOOP("pellex::StatusWindow", "Writing to the file, please wait..."),
};

} // namespace

StatusWindow::StatusWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(tr("Status"));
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
    entriesReadLabel_->setAccessibleName(tr("Entries read"));
    entriesReadLabel_->setTextFormat(Qt::PlainText);
    entriesReadLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    cancelButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("&Cancel Search"));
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
    // The engine's captions are English; the window's own come translated already
    // and find no other translation.
    setWindowTitle(QCoreApplication::translate("pellex::StatusWindow", caption.c_str()));
}

// Called for every file of a walk: only the text is kept here, and the label
// takes the latest one when the next pump handles the queued call, which is
// when it would be drawn anyway.
void StatusWindow::setStatusText(std::string_view text) {
    if (text == text_ && !rowsLeft_)
        return;
    text_.assign(text);
    rowsLeft_.reset();
    showTextLater();
}

// Called for every row a writer writes: as the status text, only kept here.
void StatusWindow::rowsLeft(size_t left, std::string_view path) {
    text_.assign(path);
    rowsLeft_ = left;
    showTextLater();
}

void StatusWindow::showTextLater() {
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
    text_ = tr("Canceling search, please wait").toStdString();
    rowsLeft_.reset();
    applyText();
}

void StatusWindow::applyText() {
    labelPending_ = false;
    statusLabel_->setText(
        rowsLeft_
            ? tr("Files left: %n File: %1", nullptr, pluralCount(*rowsLeft_)).arg(oneLine(text_))
            : oneLine(text_));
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
