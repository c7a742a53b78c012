// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <optional>
#include <string>

class QStringListModel;

namespace pellex {

// A line for typing or pasting a folder's path. It offers the sub-folders of
// the folder typed so far as completions, in a list as wide as they need, and
// Enter asks for the typed folder to be opened; on the folder already open,
// Enter goes on to the window's default button.
class FolderPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FolderPathEdit(QWidget* parent = nullptr);

    // Shows path (raw bytes) as the folder that is open.
    void showFolder(const std::string& path);
    // The typed path as raw bytes: "~" stands for the home folder, "~user" for
    // that user's, and a path that is not absolute starts at the shown folder.
    // The shown folder keeps its exact bytes, even where they are not UTF-8.
    // Nothing when the text starts with "~user" for a user who does not exist.
    std::optional<std::string> typedPath() const;

signals:
    // Enter was pressed on a folder other than the one open.
    void openRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::string> resolve(const QString& typed) const;
    // Lists the sub-folders of the folder that the text names up to its last "/".
    void offerSubFolders(const QString& text);
    // The completion list: no narrower than its longest path, and on the screen.
    void widenCompletions(const QStringList& paths);
    void keepCompletionsOnScreen();
    void hideCompletions();

    QStringListModel* completions_;
    std::optional<QString> listedFolder_; // whose sub-folders the completions are
    QString shownText_;                   // the text showFolder() put in, and its bytes
    std::string shownPath_;
    bool placing_ = false; // moving the completion list
};

} // namespace pellex
