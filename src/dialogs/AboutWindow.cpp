#include "dialogs/AboutWindow.h"

#include "controls/LinkLabel.h"
#include "platform/InstallDir.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace pellex {

namespace {

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

} // namespace

UrlOpener setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAboutTrelm"));
    setWindowTitle(QStringLiteral("About Trelm"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // The client area of a 315 x 365 window with its frame.
    setFixedSize(307, 331);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 289, 273);

    imTrelm = new QLabel(Panel1);
    imTrelm->setObjectName(QStringLiteral("imTrelm"));
    imTrelm->setGeometry(51, 13, 185, 185);
    imTrelm->setPixmap(QPixmap(QString::fromStdString(dataFile("logo.png"))));

    Label1 = new QLabel(QStringLiteral("Trelm Pellex Ver 3.1"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(49, 204, 188, 16);

    lbMailMe = new LinkLabel(Panel1);
    lbMailMe->setObjectName(QStringLiteral("lbMailMe"));
    lbMailMe->setText(QString::fromLatin1(kWebAddress));
    QFont link = font;
    link.setUnderline(true);
    lbMailMe->setFont(link);
    SetTextColour(lbMailMe, Qt::blue);
    lbMailMe->setAlignment(Qt::AlignCenter);
    lbMailMe->setGeometry(66, 229, 161, 16);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btOK->setDefault(true);
    btOK->setGeometry(113, 299, 75, 25);

    connect(btOK, &QPushButton::clicked, this, &AboutWindow::btOKClick);
    connect(lbMailMe, &LinkLabel::clicked, this, &AboutWindow::lbMailMeClick);
    connect(lbMailMe, &LinkLabel::mouseEntered, this, &AboutWindow::lbMailMeMouseEnter);
    connect(lbMailMe, &LinkLabel::mouseLeft, this, &AboutWindow::lbMailMeMouseLeave);
}

AboutWindow::~AboutWindow() {
    // Closed with the pointer still on the link: the hand must not outlive the window.
    if (handCursor_)
        QGuiApplication::restoreOverrideCursor();
}

void AboutWindow::btOKClick() {
    accept();
}

void AboutWindow::lbMailMeClick(QObject*) {
    // The caption is what opens; an empty caption gives an empty address.
    const QString caption = lbMailMe->text();
    const QUrl url = caption.isEmpty() ? QUrl() : QUrl::fromUserInput(caption);
    // Nothing is reported when the address cannot be opened.
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void AboutWindow::lbMailMeMouseEnter(QObject* sender) {
    auto* label = qobject_cast<LinkLabel*>(sender);
    if (!label)
        return;
    if (handCursor_)
        QGuiApplication::changeOverrideCursor(Qt::PointingHandCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    handCursor_ = true;
    SetTextColour(label, Qt::red);
}

void AboutWindow::lbMailMeMouseLeave(QObject* sender) {
    auto* label = qobject_cast<LinkLabel*>(sender);
    if (!label)
        return;
    if (handCursor_)
        QGuiApplication::restoreOverrideCursor();
    handCursor_ = false;
    SetTextColour(label, Qt::blue);
}

} // namespace pellex
