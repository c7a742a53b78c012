// SPDX-License-Identifier: MIT
#pragma once

#include "inventory/InventoryCompare.h"
#include "search/ListingStore.h"
#include "search/Search.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;

namespace pellex {

class ListingModel;
class MainWindowActions;
class StatusWindow;
enum class ExportType;
enum class ExportResult;
enum class DocumentType;

// The main window: the list of the last search, the button bar, the menus and the
// status bar. It owns the search engine for the whole run.
//
// Its parts carry object names (the member names without the trailing underscore;
// the actions' names are in the command table), so that tests and tools find them
// with findChild().
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The engine of the window's searches and the folder last listed, ending in "/".
    Search& search() { return *search_; }
    const std::string& searchPath() const { return searchPath_; }
    void setSearchPath(const std::string& path) { searchPath_ = path; }
    ListingModel* listingModel() const { return listingModel_; }

    // Width of a list column; 0 when it is hidden.
    int columnWidth(Column column) const;
    // Sets a width as the user does: 0 hides the column, a positive width shows
    // it at that width. From then on the widths are the user's: they are stored,
    // and listings no longer fit the columns to their rows.
    void setColumnWidth(Column column, int width);

    // Fills the list view with the stored rows, then shows the totals.
    void showSearchResults();

    // Shows the window and lists directory at once, as OK in the directory
    // chooser would; the chooser's stored folder is left as it is.
    void showListing(const std::string& directory);
    // Walks the folder (raw bytes) as the format options say and shows the rows.
    void listDirectory(const std::string& path);

    // The commands, run by their actions (see MainWindowActions).
    void chooseDirectory();
    void listAgain();
    void showFormatWindow();
    void print();
    void saveAs();
    void showHelp();
    void showAbout();
    void quit();
    // Shows the filter field above the list and puts the cursor in it.
    void showFilter();
    // The current row's file (or folder), or the folder it lies in, opened with
    // the desktop's default application.
    void openCurrent();
    void openContainingFolder();
    // The selected rows to the clipboard, as the tab-delimited export writes them
    // but with LF line ends. Serves the event loop while it builds the text.
    void copy();
    // Forgets the widths the user gave the columns: they fit the rows shown, and
    // every listing after, again.
    void resetColumns();
    // Takes the Checksum menu's choice for the next listing, and stores it.
    void chooseChecksum();
    // Takes the Columns menu's choice of added columns for the next listing, and
    // stores it.
    void chooseColumns();
    // Lists the folder shown (or the snapshot's own) again against a JSON Lines
    // snapshot chosen in a file dialog, and shows the change report.
    void compareWithSnapshot();

    // Lists the folder again against the snapshot file and shows what changed:
    // a row per change, its status first. A snapshot that cannot be read is
    // one message, and the rows shown stay, as they do when the user cancels.
    void compareWith(const std::string& snapshotFile);
    // A change report is shown, not a listing.
    bool showsChangeReport() const { return report_ != nullptr; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void createListView();
    void createFilterBar();
    void readSettings();
    void writeSettings();

    void showHint(const QString& hint);
    void showTotals();

    // The bar over a change report: its heading and the status filter.
    void createReportBar();
    // Shows the report just stored, with its columns, heading and totals.
    void showChangeReport();
    // Back to a listing: the user's columns, no status column, no report bar.
    void leaveChangeReport();
    void chooseStatusFilter(int index);
    // The data columns the options show, and only those.
    void showColumnsOf(const FormatOptions& options);
    // The options that choose the columns of Save As, Copy and Print: the
    // report's, or the format options.
    const FormatOptions& shownOptions() const;
    // Their columns as a line holds them: a report's with its status first.
    std::vector<Column> shownColumns() const;

    // A click on a column heading: ascending, descending, then walk order again.
    void cycleSort(int column);
    // The Sort by menu: an item per column shown, which does what a click on its
    // heading does, the sorted column's item checked.
    void createSortMenu();
    void fillSortMenu();
    int currentRow() const; // -1: none
    void openRow(int row, bool folder);
    // Open needs a current row that is no sub-total, Copy a selection.
    void updateRowCommands();
    void filterChanged(const QString& text);
    // Clears and hides the filter field; every row shows again.
    void closeFilter();

    // The commands that start a search or read its results, and the sorting and
    // filtering of the list: off while a search runs or a file is written.
    void setResultCommandsEnabled(bool enabled);
    bool resultCommandsEnabled() const;

    // Writes the listing to fileName, showing progress; reports a failure.
    void writeListing(const std::string& fileName, ExportType type);
    // Writes a JSON Lines snapshot of the listing to fileName, the same way.
    void writeSnapshot(const std::string& fileName);
    // Writes the listing as a Markdown document or an HTML page, the same way.
    void writeDocument(const std::string& fileName, DocumentType type);
    // Runs write with the result commands off and a status window once the file
    // is open; reports a failure.
    void writeFile(const std::string& fileName,
                   const std::function<ExportResult(const std::function<SearchStatus*()>&)>& write);
    // The save dialog, built when it is first used: it costs more to build than the
    // rest of the window together, and start-up should not wait for it.
    QFileDialog& saveDialog();

    // The checksum chosen for the next listing, as stored; none when the stored
    // value is missing or not a checksum's name.
    void readChecksumChoice();
    // Whether listings get folder total rows, as stored apart from the format
    // options; stored when the format window changes it.
    void readFolderTotalsChoice();
    void storeFolderTotalsChoice();
    // The totals of the current row's folder on the status bar; none without one.
    void showFolderTotals();
    // The added columns chosen for the next listing, as stored; none when the
    // stored value is missing.
    void readColumnChoice();
    // Shows the checksum column, titled with its algorithm, for rows that carry
    // checksums of that kind, and hides it for none.
    void showChecksumColumn(DigestKind kind);
    // One box for the files of the last listing whose checksum could not be made.
    void reportChecksumFailures();
    void noteChecksumFailure(const QByteArray& path, int error, bool changed);
    // What a walk under status tells the user: a folder of the tree that cannot be
    // listed at once, the files that could not be checksummed afterwards.
    void reportWalkFailures(StatusWindow& status);

    // A data column's box in the format window changed.
    void showDataColumn(Column column, bool show);
    void widenNarrowPathColumn();

    // Sets a column's width for the program, not as the user's choice; 0 hides it.
    void resizeColumn(Column column, int width);
    // Without widths of the user's: the columns the options show, each as wide
    // as its title and the rows shown (a sample of them in a long listing), and
    // the path column takes the room the view has left.
    void fitColumns();
    void givePathColumnTheSpareWidth();
    // A column border dragged (or double-clicked) on the header.
    void noteColumnResized();
    // The row of the current cell (else the first selected one), scrolled into
    // view, across the view in viewport coordinates; empty when there is none.
    QRect currentRowRect();

    MainWindowActions* actions_ = nullptr;
    QFrame* buttonBar_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QWidget* filterBar_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QTableView* listView_ = nullptr;
    QStatusBar* statusBar_ = nullptr; // hints on the left
    QLabel* totalsLabel_ = nullptr;   // the last search's totals, on the right, kept
    // The current row's folder's totals, on the left: a hint covers them.
    QLabel* folderTotalsLabel_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    QWidget* reportBar_ = nullptr;
    QLabel* reportHeading_ = nullptr;
    QComboBox* statusFilterCombo_ = nullptr;

    std::unique_ptr<Search> search_;
    std::string searchPath_;
    // The options the rows in the store were listed with, for their snapshot.
    FormatOptions listedOptions_;
    ListingModel* listingModel_ = nullptr;
    // The width each data column had when it was last hidden; never stored.
    int hiddenWidths_[ColumnCount] = {};
    // The widths are the user's: read from the settings or set by hand since.
    // Only then are they stored.
    bool columnsSetByUser_ = false;
    bool pressedOnHeader_ = false;  // a mouse button is down on the column titles
    int fittedPathWidth_ = 0;       // what the path column's rows need; 0: not fitted
    bool placedAsDesigned_ = false; // no stored bounds: first shown wholly on the screen
    // Files of the listing being made whose checksum could not be made: how many,
    // and the first few with why.
    struct ChecksumFailures {
        size_t count = 0;
        QStringList first;
    } checksumFailures_;
    // The change report the store holds; null while it holds a listing.
    struct ChangeReport {
        std::string heading;             // "Changes in FOLDER since DATE", as printed
        QString shownHeading;            // the same in the window's language
        FormatOptions options;           // the snapshot's, as the columns show them
        InventoryCompare::Counts counts; // of the whole report
    };
    std::unique_ptr<ChangeReport> report_;
    QString hint_;           // the long hint last shown
    bool searching_ = false; // a search is walking or displaying
    // How the rows of the store came to be fewer than the whole listing.
    enum class Cut { None, Cancelled, OutOfMemory } cut_ = Cut::None;
};

} // namespace pellex
