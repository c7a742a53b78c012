// SPDX-License-Identifier: MIT
#include "dialogs/HelpWindow.h"

#include "dialogs/WindowGeometry.h"
#include "platform/InstallDir.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pellex {

namespace {
constexpr QSize kDesignedSize(418, 446);
} // namespace

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Trelm Help"));
    setSizeGripEnabled(true);

    helpText_ = new QPlainTextEdit;
    helpText_->setObjectName(QStringLiteral("helpText"));
    helpText_->setAccessibleName(tr("Help text"));
    helpText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"));
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QPushButton::clicked, this, &HelpWindow::accept);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 7);
    content->setSpacing(9);
    content->addWidget(helpText_, 1);
    // Centred, so the button keeps its place as the window is resized.
    content->addWidget(okButton, 0, Qt::AlignHCenter);
    setDesignedLayout(*this, content, kDesignedSize);
    okButton->setDefault(true);
}

const char* HelpWindow::helpFileName(int topic) {
    return topic != 0 ? "PrintHelp.txt" : "DirectoryHelp.txt";
}

QString HelpWindow::missingHelpText(int topic) {
    QString text = tr("Help file, %1, could not be found.").arg(QLatin1String(helpFileName(topic)));
    // The directory text has a blank before the second sentence, the print text none.
    if (topic == 0)
        text += QLatin1Char(' ');
    return text + tr("Reinstall program again");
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
        helpText_->setPlainText(missingHelpText(topic));
        return;
    }
    // One line of the box per line of the file, whatever the file's line ends.
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    helpText_->setPlainText(text);
}

} // namespace pellex
