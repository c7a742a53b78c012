#include "dialogs/FolderPathEdit.h"

#include "dialogs/FolderList.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStringListModel>

namespace pellex {

namespace {

std::string homeFolder() {
    return QFile::encodeName(QDir::homePath()).toStdString();
}

// "~" and "~/..." name the home folder.
std::string expandHome(const std::string& path) {
    if (path == "~" || path.starts_with("~/"))
        return homeFolder() + path.substr(1);
    return path;
}

} // namespace

FolderPathEdit::FolderPathEdit(QWidget* parent)
    : QLineEdit(parent), completions_(new QStringListModel(this)) {
    auto* completer = new QCompleter(completions_, this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    // Runs before the completer reads its model for the new text.
    connect(this, &QLineEdit::textEdited, this, &FolderPathEdit::offerSubFolders);
}

void FolderPathEdit::showFolder(const std::string& path) {
    shownPath_ = path;
    shownText_ = QFile::decodeName(QByteArray::fromStdString(path));
    setText(shownText_);
    setToolTip(shownText_);
    listedFolder_.reset();
    completions_->setStringList({});
}

std::string FolderPathEdit::typedPath() const {
    return text() == shownText_ ? shownPath_ : resolve(text().trimmed());
}

std::string FolderPathEdit::resolve(const QString& typed) const {
    const std::string path = expandHome(QFile::encodeName(typed).toStdString());
    if (path.starts_with('/'))
        return path;
    return shownPath_ + (shownPath_.ends_with('/') ? "" : "/") + path;
}

void FolderPathEdit::offerSubFolders(const QString& text) {
    const QString folder = text.left(text.lastIndexOf(u'/') + 1);
    if (listedFolder_ == folder)
        return;
    listedFolder_ = folder;
    QStringList paths;
    if (const auto names = subDirectories(resolve(folder))) {
        for (const std::string& name : *names)
            paths << folder + QFile::decodeName(QByteArray::fromStdString(name));
    }
    completions_->setStringList(paths);
}

void FolderPathEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit openRequested();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace pellex
