// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

namespace pellex {

// Names of the sub-directories of `dir` (links to directories included), in
// display order; nothing when the directory cannot be read.
std::optional<std::vector<std::string>> subDirectories(const std::string& dir);

// A directory list: the chain of opened folders from the root down to the open
// directory, then the sub-directories of the open directory. A double click
// (or Enter on a highlighted entry) opens an entry. Paths are raw bytes
// throughout, so names that are not valid UTF-8 stay openable.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The open directory: absolute, "/" separated, no trailing "/" except the root.
    const std::string& directory() const { return directory_; }
    // Opens `path`; relative paths start at the process's current directory.
    // False, with the list unchanged, when the directory cannot be read.
    bool setDirectory(const std::string& path);

    // The full path of an entry; empty for a row out of range.
    std::string pathOf(int row) const;
    // The row of the open directory.
    int openRow() const { return openRow_; }
    // Opens the entry at `row`; emits openFailed when it cannot be read.
    void openEntry(int row);

signals:
    void directoryChanged();
    void openFailed(const QByteArray& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string directory_;
    int openRow_ = -1;
};

// Lexically cleaned absolute form of `path`: no ".", "..", empty or trailing parts.
std::string cleanPath(const std::string& path);
// The process's current directory; "/" when it cannot be found.
std::string currentDirectory();

} // namespace pellex
