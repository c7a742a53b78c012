// SPDX-License-Identifier: MIT
#include "dialogs/FolderList.h"

#include <QFile>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pellex {

namespace {

// Shows one directory as the chain of folders leading down to it, followed by its sub-directories,
// and moves to another when an entry is activated. A path passes through cleanPath and
// subDirectories before any row is touched, so a failed read leaves the old rows standing. Every
// row then carries its full path in bytes and its depth as item data: the delegate reads the depth
// to indent, and openEntry reads the path to open the next directory. Double click and Enter both
// lead to openEntry, which turns a failure into openFailed.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndent = 10;

// Draws each entry indented by its depth in the chain.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        // Only the left edge moves, so a row at level 3 starts 30 pixels further in and still ends
        // at the list's right edge.
        indented.rect.setLeft(option.rect.left() + kIndent * index.data(kLevelRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + kIndent * index.data(kLevelRole).toInt(),
                std::max(size.height(), 16)};
    }
};

QString displayName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

std::optional<std::vector<std::string>> subDirectories(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::nullopt;
    std::vector<std::pair<QString, std::string>> found;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be zero before each call.
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Flags of 0 make fstatat follow links: a link to a directory counts as one, while a
        // dangling link fails the call and is left out. Some file systems report no entry type, so
        // those entries are looked up as well.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir)
            found.emplace_back(displayName(name), name);
        errno = 0;
    }
    // Taken before closedir, which may change errno itself.
    const bool failed = errno != 0;
    ::closedir(d);
    if (failed)
        return std::nullopt;
    // Names that differ only in case compare equal at first; their bytes then decide, so "Src"
    // comes before "src" whatever order readdir gave.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& f : found)
        names.push_back(std::move(f.second));
    return names;
}

std::string currentDirectory() {
    std::vector<char> buf(4096);
    // ERANGE means the buffer is too short, so it doubles from 4096 to 8192 and on; any other
    // error, such as a removed directory, gives the root.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Works on the text alone: "/usr//lib/../share/" becomes "/usr/share", and ".." at the root is
// dropped. Links are not resolved, so "/a/link/.." is "/a" wherever the link points.
std::string cleanPath(const std::string& path) {
    const std::string full =
        !path.empty() && path[0] == '/' ? path : currentDirectory() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string clean;
    for (const auto& p : parts)
        clean += "/" + p;
    return clean.empty() ? "/" : clean;
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openEntry(row(item)); });
}

bool FolderList::setDirectory(const std::string& path) {
    const std::string dir = cleanPath(path);
    const auto subs = subDirectories(dir);
    if (!subs)
        return false;

    directory_ = dir;
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const QString& text, const std::string& full, int level) {
        // Passing the list as parent appends the item and gives the list ownership, so the order
        // of the add calls is the row order.
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(kPathRole, QByteArray::fromStdString(full));
        item->setData(kLevelRole, level);
        item->setToolTip(QFile::decodeName(QByteArray::fromStdString(full)));
    };

    add(openIcon, QStringLiteral("/"), "/", 0);
    int level = 0;
    // For "/usr/lib" this adds "usr" with path "/usr" at level 1, then "lib" with "/usr/lib" at
    // level 2. For "/" it does not run, and the root row is the open one.
    for (size_t start = 1; start < dir.size();) {
        size_t end = dir.find('/', start);
        if (end == std::string::npos)
            end = dir.size();
        add(openIcon, displayName(dir.substr(start, end - start)), dir.substr(0, end), ++level);
        start = end + 1;
    }
    // Must be read before the sub-directories are added, while the last row is still the open
    // directory.
    openRow_ = count() - 1;
    const std::string prefix = dir == "/" ? dir : dir + "/";
    for (const auto& name : *subs)
        add(closedIcon, displayName(name), prefix + name, level + 1);

    // With the highlight on the open row, the next Enter is passed on by keyPressEvent instead of
    // opening an entry.
    setCurrentRow(openRow_);
    emit directoryChanged();
    return true;
}

std::string FolderList::pathOf(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(kPathRole).toByteArray().toStdString() : std::string();
}

void FolderList::openEntry(int row) {
    const std::string path = pathOf(row);
    // Rows hold at least "/", so an empty path can only mean that there is no such row.
    if (path.empty())
        return;
    bool opened = false;
    try {
        opened = setDirectory(path);
    } catch (const std::exception&) {
        // Reported like any other place that cannot be opened.
    }
    if (!opened)
        emit openFailed(QByteArray::fromStdString(path));
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // Enter opens a highlighted entry; on the open directory it goes on to the
    // window's default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentRow() >= 0 && currentRow() != openRow_) {
        openEntry(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace pellex
