#pragma once

#include "search/ListingStore.h"
#include "search/Search.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QFrame;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QTreeView;

namespace pellex {

class ListingModel;
enum class ExportType;

// The save dialog, built when it is first used: it costs more to build than the
// rest of the main window together, and start-up should not wait for it.
class LazySaveDialog {
public:
    explicit LazySaveDialog(QWidget* owner) : owner_(owner) {}
    QFileDialog* get() const;
    QFileDialog* operator->() const { return get(); }
    operator QFileDialog*() const { return get(); }

private:
    QWidget* owner_;
    mutable QFileDialog* dialog_ = nullptr;
};

// The main window: the list of the last search, the tool bar, the menus and the
// status bar. It owns the search engine for the whole run.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QFrame* Panel1;
    QMenuBar* mmPellex;
    QMenu* pmPellex;
    QMenu* mmFile;
    QAction* mmChooseDir;
    QAction* N1;
    QAction* mmPrint;
    QAction* mmExport;
    QAction* dash;
    QAction* mmExit;
    QMenu* mmMisc;
    QAction* mmHelp;
    QAction* N3;
    QAction* mmAbout;
    QToolButton* btnChooseDir;
    QStatusBar* sbShowHint;
    QToolButton* btnFormat;
    QToolButton* btnPrint;
    QTreeView* lvFileNames;
    QToolButton* btnExit;
    QAction* pmChooseDir;
    QAction* N4;
    QAction* pmPrint;
    QAction* pmExport;
    QAction* N5;
    QAction* pmExit;
    QAction* N2;
    QAction* mmFormatting;
    QAction* mmSaveAs;
    QAction* pmSaveAs;
    QToolButton* btnSaveAs;
    LazySaveDialog SaveAsDialog{this};

    // The engine of the window's searches and the folder last listed, ending in "/".
    Search& search() { return *search_; }
    const std::string& searchPath() const { return searchPath_; }
    void setSearchPath(const std::string& path) { searchPath_ = path; }

    // Commands (one handler serves a tool button and its menu twins).
    void btnChooseDirClick();
    void btnFormatClick();
    void btnPrintClick();
    void btnSaveAsClick();
    void btnExitClick();
    void mmHelpClick();
    void mmAboutClick();

    // Copies the stored rows into the list view, then shows the totals.
    void DisplaySearch();
    // Writes the listing to fileName, showing progress; reports a failure.
    void WriteListing(const std::string& fileName, ExportType type);
    void ShowStatusBarText(const QString& text);

    // Column layout, driven by the format window's column boxes.
    void ShowCreatedColumn(bool show);
    void ShowAccessColumn(bool show);
    void ShowWrittenColumn(bool show);
    void ShowAttributeColumn(bool show);
    void ShowSizeKBColumn(bool show);
    void ShowSizeByteColumn(bool show);
    void CheckPathColumnWidth();

    // Width of a list column; 0 when it is hidden.
    int ColumnWidth(Column c) const;
    // 0 hides the column, a positive width shows it at that width.
    void SetColumnWidth(Column c, int w);

    ListingModel* listingModel() const { return listingModel_; }

    // The commands that start a search or read its results, in the order in which
    // they are disabled while a search runs and enabled after it (tool buttons and
    // menu actions).
    static constexpr size_t kResultCommandCount = 13;
    std::array<QObject*, kResultCommandCount> ResultCommands() const;
    void EnableResultCommands(bool enable);

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildToolBar();
    void BuildMenus();
    void BuildListView();
    void FormCreate();
    void FormDestroy();
    void DisplayHint(const QString& hint);

    std::unique_ptr<Search> search_;
    std::string searchPath_;
    ListingModel* listingModel_ = nullptr;
    QString hint_;           // the long hint last shown
    bool searching_ = false; // a search is walking or displaying
};

// The one main window, for the windows that work on it.
extern MainWindow* theMainWindow;

} // namespace pellex
