#include "dialogs/StatusWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace pellex {

namespace {

// Progress texts are file names, which may hold line breaks or tabs; the
// label must stay one line.
QString OneLine(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter;
    return s;
}

} // namespace

void centreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

StatusWindow::StatusWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Status"));
    setFixedSize(404, 92);
    setModal(false);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    lbShowStat = new QLabel(this);
    lbShowStat->setTextFormat(Qt::PlainText); // a name like "<b>" is not markup
    lbShowStat->setWordWrap(false);
    // Fixed geometry: a long text is cut at the right edge instead of growing the window.
    lbShowStat->setGeometry(4, 26, width() - 4, lbShowStat->fontMetrics().height() + 2);

    btnCancelSearch = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("&Cancel Search"), this);
    btnCancelSearch->setGeometry(154, 61, 111, 25);
    btnCancelSearch->setFocus();
    connect(btnCancelSearch, &QPushButton::clicked, this, &StatusWindow::btnCancelSearchClick);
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

void StatusWindow::btnCancelSearchClick() {
    cancelRequested_ = true;
    text_.assign("Canceling search, please wait");
    applyText();
}

void StatusWindow::applyText() {
    labelPending_ = false;
    lbShowStat->setText(OneLine(text_));
}

// Esc and other dismiss requests arrive here: they press the button instead.
void StatusWindow::reject() {
    btnCancelSearch->click();
}

// Only the operation that made the window ends it.
void StatusWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void StatusWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(*this);
    btnCancelSearch->setFocus();
}

} // namespace pellex
