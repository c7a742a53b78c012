// SPDX-License-Identifier: MIT
#include "dialogs/FolderPathEdit.h"

#include "dialogs/FolderList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <algorithm>
#include <cerrno>
#include <pwd.h>
#include <vector>

namespace pellex {

namespace {

std::string homeFolder() {
    return QFile::encodeName(QDir::homePath()).toStdString();
}

// The home folder of the user account `user`; nothing for an unknown user.
std::optional<std::string> userHome(const std::string& user) {
    if (user.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<char> buffer(1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

// "~" and "~/..." name the home folder, "~user" and "~user/..." that user's.
std::optional<std::string> expandHome(const std::string& path) {
    if (!path.starts_with('~'))
        return path;
    const size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? slash : slash - 1);
    const auto home = user.empty() ? homeFolder() : userHome(user);
    if (!home)
        return std::nullopt;
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

} // namespace

FolderPathEdit::FolderPathEdit(QWidget* parent)
    : QLineEdit(parent), completions_(new QStringListModel(this)) {
    auto* completer = new QCompleter(completions_, this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    completer->popup()->installEventFilter(this);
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
    // A folder opened (by Enter, Home or the list): nothing typed is left to complete.
    hideCompletions();
}

std::optional<std::string> FolderPathEdit::typedPath() const {
    if (text() == shownText_)
        return shownPath_;
    return resolve(text().trimmed());
}

std::optional<std::string> FolderPathEdit::resolve(const QString& typed) const {
    const auto path = expandHome(QFile::encodeName(typed).toStdString());
    if (!path || path->starts_with('/'))
        return path;
    return shownPath_ + (shownPath_.ends_with('/') ? "" : "/") + *path;
}

void FolderPathEdit::offerSubFolders(const QString& text) {
    const QString folder = text.left(text.lastIndexOf(u'/') + 1);
    if (listedFolder_ == folder)
        return;
    listedFolder_ = folder;
    QStringList paths;
    const auto resolved = resolve(folder);
    if (const auto names = resolved ? subDirectories(*resolved) : std::nullopt) {
        for (const std::string& name : *names)
            paths << folder + QFile::decodeName(QByteArray::fromStdString(name));
    }
    widenCompletions(paths);
    completions_->setStringList(paths);
}

void FolderPathEdit::widenCompletions(const QStringList& paths) {
    QAbstractItemView* list = completer()->popup();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString& path : paths)
        widest = std::max(widest, metrics.horizontalAdvance(path));
    // The item's text margins, the list's frame and the scroll bar of a long list.
    const QStyle* style = list->style();
    const int around = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list) +
                       style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The completer makes the list as wide as the field; this keeps it wider.
    list->setMinimumWidth(std::min(widest + around, screen()->availableGeometry().width()));
}

bool FolderPathEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == completer()->popup() && !placing_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move))
        keepCompletionsOnScreen();
    return QLineEdit::eventFilter(watched, event);
}

void FolderPathEdit::keepCompletionsOnScreen() {
    // The completer places the list as if it were no wider than the field.
    QWidget* list = completer()->popup();
    const QRect screen = this->screen()->availableGeometry();
    QRect place = list->geometry();
    if (place.right() > screen.right())
        place.moveRight(screen.right());
    if (place.left() < screen.left())
        place.moveLeft(screen.left());
    if (place.topLeft() == list->pos())
        return;
    placing_ = true;
    list->move(place.topLeft());
    placing_ = false;
}

void FolderPathEdit::hideCompletions() {
    if (QCompleter* c = completer())
        c->popup()->hide();
}

void FolderPathEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        hideCompletions();
        // On the folder already open, Enter is the window's, as in the folder list.
        const auto typed = typedPath();
        if (typed && !shownPath_.empty() && cleanPath(*typed) == shownPath_)
            return QLineEdit::keyPressEvent(event);
        emit openRequested();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace pellex
