#include "dialogs/HelpWindow.h"

#include "platform/InstallDir.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pellex {

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Trelm Help"));
    setSizeGripEnabled(true);

    memHelpMe = new QPlainTextEdit(this);
    memHelpMe->setObjectName(QStringLiteral("memHelpMe"));
    memHelpMe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memHelpMe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    btOK = new QPushButton(QStringLiteral("OK"), Panel1);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setFixedSize(75, 25);
    btOK->setDefault(true);
    btOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Centred, so the button keeps its place in the panel as the window is resized.
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 9, 0, 7);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memHelpMe, 1);
    layout->addWidget(Panel1);

    resize(418, 446);
    connect(btOK, &QPushButton::clicked, this, &HelpWindow::btOKClick);
}

const char* HelpWindow::helpFileName(int topic) {
    return topic != 0 ? "PrintHelp.txt" : "DirectoryHelp.txt";
}

QString HelpWindow::missingHelpText(int topic) {
    // The directory text has a blank before the second sentence, the print text none.
    const QString first =
        topic != 0 ? QStringLiteral("Help file, PrintHelp.txt, could not be found.")
                   : QStringLiteral("Help file, DirectoryHelp.txt, could not be found. ");
    return first + QStringLiteral("Reinstall program again");
}

void HelpWindow::loadHelpFile(int topic) {
    loadHelpFileAt(topic, dataFile(helpFileName(topic)));
}

void HelpWindow::loadHelpFileFrom(int topic, const std::string& folder) {
    loadHelpFileAt(topic, folder + "/" + helpFileName(topic));
}

void HelpWindow::loadHelpFileAt(int topic, const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        memHelpMe->setPlainText(missingHelpText(topic));
        return;
    }
    // One line of the box per line of the file, whatever the file's line ends.
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memHelpMe->setPlainText(text);
}

void HelpWindow::btOKClick() {
    accept();
}

} // namespace pellex
