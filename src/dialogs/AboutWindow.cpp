// SPDX-License-Identifier: MIT
#include "dialogs/AboutWindow.h"

#include "controls/LinkLabel.h"
#include "dialogs/WindowGeometry.h"
#include "platform/InstallDir.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pellex {

namespace {

// The client area of a 315 x 365 window with its frame.
constexpr QSize kDesignedSize(307, 331);

UrlOpener& currentOpener() {
    static UrlOpener opener;
    return opener;
}

// The link's text is in the palette's link colour, so it reads on a dark palette
// too, or red while the pointer is on it.
void showHighlighted(QWidget* link, bool highlighted) {
    if (!highlighted) {
        link->setPalette(QPalette()); // the window's palette again, as it changes
        return;
    }
    QPalette p = link->palette();
    p.setColor(QPalette::Link, Qt::red);
    link->setPalette(p);
}

} // namespace

UrlOpener setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("About Trelm"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(QPixmap(QString::fromStdString(dataFile("logo.png"))));
    logo->setMinimumSize(185, 185);
    logo->setAlignment(Qt::AlignCenter);

    auto* productName = new QLabel(tr("Trelm Pellex Ver %1").arg(QStringLiteral(PELLEX_VERSION)));
    productName->setObjectName(QStringLiteral("productName"));
    productName->setAlignment(Qt::AlignCenter);

    webLink_ = new LinkLabel;
    webLink_->setObjectName(QStringLiteral("webLink"));
    webLink_->setText(QString::fromLatin1(kWebAddress));
    QFont link = font;
    link.setUnderline(true);
    webLink_->setFont(link);
    webLink_->setForegroundRole(QPalette::Link);
    webLink_->setAlignment(Qt::AlignCenter);
    webLink_->setMinimumWidth(161);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 13, 8, 13);
    panelLayout->setSpacing(6);
    panelLayout->addWidget(logo, 0, Qt::AlignHCenter);
    panelLayout->addWidget(productName);
    panelLayout->addSpacing(3);
    panelLayout->addWidget(webLink_, 0, Qt::AlignHCenter);
    panelLayout->addStretch(1);

    auto* okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"));
    okButton->setObjectName(QStringLiteral("okButton"));

    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 10, 7);
    content->setSpacing(18);
    content->addWidget(panel, 1);
    content->addWidget(okButton, 0, Qt::AlignHCenter);
    setDesignedLayout(*this, content, kDesignedSize);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    okButton->setDefault(true);
    // Enter on opening closes the window; Tab goes on to the link.
    okButton->setFocus();

    connect(okButton, &QPushButton::clicked, this, &AboutWindow::accept);
    connect(webLink_, &LinkLabel::clicked, this, &AboutWindow::openLink);
    connect(webLink_, &LinkLabel::mouseEntered, this, &AboutWindow::highlightLink);
    connect(webLink_, &LinkLabel::mouseLeft, this, &AboutWindow::unhighlightLink);
}

AboutWindow::~AboutWindow() {
    // The link still reports the pointer leaving as its window takes it down, when
    // this is no longer an AboutWindow to handle that.
    disconnect(webLink_, nullptr, this, nullptr);
    // Closed with the pointer still on the link: the hand must not outlive the window.
    if (handCursor_)
        QGuiApplication::restoreOverrideCursor();
}

void AboutWindow::openLink() {
    // The caption is what opens; an empty caption gives an empty address.
    const QString caption = webLink_->text();
    const QUrl url = caption.isEmpty() ? QUrl() : QUrl::fromUserInput(caption);
    // Nothing is reported when the address cannot be opened.
    if (currentOpener())
        currentOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void AboutWindow::highlightLink(QObject* sender) {
    auto* label = qobject_cast<LinkLabel*>(sender);
    if (!label)
        return;
    if (handCursor_)
        QGuiApplication::changeOverrideCursor(Qt::PointingHandCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    handCursor_ = true;
    showHighlighted(label, true);
}

void AboutWindow::unhighlightLink(QObject* sender) {
    auto* label = qobject_cast<LinkLabel*>(sender);
    if (!label)
        return;
    if (handCursor_)
        QGuiApplication::restoreOverrideCursor();
    handCursor_ = false;
    showHighlighted(label, false);
}

} // namespace pellex
