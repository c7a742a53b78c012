// SPDX-License-Identifier: MIT
// The row side of the walks: what the listing shows of a tree, built from what
// a DirSource finds on disk (the parts: ReadAhead.h).
//
// Walk order. A directory's files come first (its first pass): a heading row
// before the first file shown, then a row per file. Then its sub-directories,
// in listing order (the second pass, read ahead by the source and replayed here
// from a Frame), each walked whole before the next. The pending sub-total row
// goes out before the next heading and when a directory is left.
//
// Frames. stack_ holds a Frame per directory entered (opened or failed) and not
// yet left, in step with the source's own (DirSource::depth()); path_ is the
// innermost directory, each frame's pathLength where its own path ends.
//
// Threads. Everything here runs on the caller's thread: the rows into the store
// or the RowSink, the totals, and every SearchStatus call (caption, status text,
// pump, cancel, failures). A ReadAhead's reader thread never calls out.
//
// Cancel. cancelRequested() is asked after each entry fetched but the first of
// each pass, as a fetch comes before its test; once true it holds. The walk
// then cuts the first pass under way short (endFirstPass), replays no more of a
// second pass already begun, and leaves every directory on the stack. A second
// pass not yet begun still fetches its first entry and, when that is a
// sub-directory, enters it, where the same holds.
//
// Failures. A directory that cannot be listed, or whose entries cannot be
// examined, is one listingFailed() with its errno (descriptors running out are
// the source's to handle first: DirReader.h). Out of memory, here or on the
// reader thread, the walk unwinds to searchTree()/searchOneLevel(): the source
// closes its descriptors and joins its thread, the rows made so far stay, and
// stoppedForMemory says so.
//
// Folder totals. When asked for (total rows, or the store keeping them), each
// frame sums its own files and, as its sub-directories are left, theirs: the
// total row goes out as the directory is left, after its pending sub-total, so
// nested totals come innermost first. A directory the walk could not open, or
// did not enter for a limit, counts in its parent's folders but has no total of
// its own.
//
// The one-level walk reads on this thread only: a DirReader's first pass, then
// the sub-directory rows straight from its listing. Its one total is the
// start's: its files, and its sub-directory rows as folders.

#include "platform/AccountNames.h"
#include "platform/Assert.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "platform/LinkTarget.h"
#include "search/ColumnTable.h"
#include "search/DigestStage.h"
#include "search/DirReader.h"
#include "search/FieldFormat.h"
#include "search/PooledReader.h"
#include "search/ReadAhead.h"
#include "search/Search.h"
#include "search/SelectedRows.h"
#include "search/Selection.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace pellex {

namespace {

constexpr const char* kSearchCaption = "Performing search, please wait...";

// Whether the walk sums each folder's subtree.
bool sumsFolders(const Search& s) {
    return s.options.folderTotals || s.keepFolderTotals;
}

unsigned wantedFields(const Search& s) {
    const FormatOptions& o = s.options;
    unsigned want = s.alsoRead | (s.selection ? s.selection->wantedFields() : 0);
    if (columnShown(o, Column::SizeKB) || columnShown(o, Column::SizeByte) || o.showSubTotals)
        want |= kWantSize;
    if (sumsFolders(s))
        want |= kWantSize | kWantWrite;
    if (columnShown(o, Column::Created))
        want |= kWantCreation;
    if (columnShown(o, Column::Access))
        want |= kWantAccess;
    if (columnShown(o, Column::Written))
        want |= kWantWrite;
    return want;
}

// How a walk of path reads: as asked, else as PELLEX_WALK_THREADS says (1, 2, or
// more for a pool of that many), else with a pool where each call is a round
// trip. poolThreads: the pool's size when the answer is Pool.
WalkThreads chooseThreads(const std::string& path, WalkThreads asked, unsigned& poolThreads) {
    WalkThreads mode = asked;
    poolThreads = 0;
    const char* fromEnvironment = std::getenv("PELLEX_WALK_THREADS");
    if (mode == WalkThreads::Automatic && fromEnvironment) {
        const std::string_view n = fromEnvironment;
        const int count = std::atoi(fromEnvironment);
        mode = n == "1" ? WalkThreads::One : n == "2" ? WalkThreads::Two : mode;
        if (count > 2 && count <= 1024) {
            mode = WalkThreads::Pool;
            poolThreads = unsigned(count);
        }
    }
    if (mode == WalkThreads::Automatic && (poolThreads = PooledReader::threadsFor(path)) > 0)
        mode = WalkThreads::Pool;
    if (mode == WalkThreads::Pool && poolThreads == 0)
        poolThreads = PooledReader::kShareThreads;
    return mode;
}

// Runs walk with its rows going through a digest stage when the options ask
// for a checksum: the stage hands them on to where they would have gone.
template <class Walk> void throughDigests(Search& s, Walk&& walk) {
    if (s.options.checksum == DigestKind::None) {
        walk();
        return;
    }
    RowSink* const target = s.sink;
    DigestStage stage(s.options.checksum, target ? *target : static_cast<RowSink&>(s.rows),
                      s.status);
    s.sink = &stage;
    try {
        walk();
        stage.finish();
    } catch (...) {
        s.sink = target;
        throw;
    }
    s.sink = target;
}

// Runs walk of the tree at start with its rows going first through the
// selection, when there is one, then through any digest stage: only the files
// listed are read for their checksum.
template <class Walk> void throughStages(Search& s, const std::string& start, Walk&& walk) {
    if (!s.selection) {
        throughDigests(s, walk);
        return;
    }
    throughDigests(s, [&] {
        RowSink* const target = s.sink;
        SelectedRows selected(*s.selection, target ? *target : static_cast<RowSink&>(s.rows));
        selected.setRoot(start);
        s.sink = &selected;
        try {
            walk();
        } catch (...) {
            s.sink = target;
            throw;
        }
        s.sink = target;
    });
}

} // namespace

// The row side of both walks: the rows, counters, status, pumps and cancel tests,
// over what a DirSource finds on disk. One set of row buffers is reused.
class TreeWalk {
public:
    explicit TreeWalk(Search& o)
        : o_(o), want_(wantedFields(o)), sums_(sumsFolders(o)),
          headingBase_(o.rows.headingCount()) {
        for (int c = 1; c < ColumnCount; ++c)
            if (columnShown(o.options, Column(c)))
                shown_.push_back(Column(c));
    }

    void tree(const std::string& start, DirSource& source);
    // The start alone, listed but not entered (a depth limit of 0).
    void startOnly(const std::string& start);
    // poolThreads: read by a pool of that many (a share), or 0.
    void oneLevel(const std::string& start, unsigned poolThreads);

private:
    static constexpr size_t kNoHeading = SIZE_MAX;
    // A directory being walked: the replay of its second pass.
    struct Frame {
        size_t pathLength = 0; // path_ up to and including this directory's "/"
        bool started = false;  // a second-pass entry was handled
        bool stopped = false;
        bool opened = false;
        size_t heading = kNoHeading; // the number of its heading, if it has one
        FolderTotals sums;           // of the subtree so far, when sums_
    };

    // A cancel, once seen, holds for the rest of the walk.
    bool cancelled() {
        if (!cancelled_ && o_.status && o_.status->cancelRequested())
            cancelled_ = true;
        return cancelled_;
    }
    void pump() {
        if (o_.status) {
            o_.status->entriesRead(source_->entriesRead(), false);
            o_.status->pump();
        }
    }
    void setCaption();
    bool passes(uint32_t attributes) const;
    template <class BeforeFirst> void filePass(DirSource& source, BeforeFirst&& beforeFirst);
    void fileRow(const DirEntry& e);
    // A file row's field of a column shown, full_ being its path.
    void appendField(Column c, const DirEntry& e, std::string& out);
    void headingRow();
    void dirHeading();
    void subTotalRow();
    void folderTotalRow(const FolderTotals& t);
    // The subtree of a directory left or listed: its total row, and its totals
    // kept with its heading.
    void folderDone(bool opened, size_t heading, const FolderTotals& t);
    void emit(const ListingRow& texts, const RowFacts& facts);
    void reportFailure(int error, bool inTree);

    void oneLevelHere(const std::string& start);
    void oneLevelPooled(const std::string& start, PooledReader& pool);
    template <class Source> bool oneLevelFirstPass(Source& source);
    void listenTo(DirSource& source);
    void subDirRow(const std::string& start, std::string_view name);
    void enterDir(DirSource& source, DirOpen opened, int error);
    bool nextSubDir(DirSource& source, Frame& f, std::string_view& name);
    void leaveDir(DirSource& source);

    Search& o_;
    unsigned want_;
    bool sums_;
    size_t headingBase_; // headings the store had before this walk
    size_t headings_ = 0;
    size_t lastHeading_ = kNoHeading; // the number of the heading made last
    FolderTotals here_;               // the files of the directory being listed
    const DirSource* source_ = nullptr;
    bool cancelled_ = false;
    bool startFailed_ = false;
    std::vector<Frame> stack_;
    std::string path_;        // directory being listed, ending in "/"
    std::string headingPath_; // directory of the last heading, for its sub-total
    std::string full_;
    std::array<std::string, ColumnCount> field_; // a file row's texts; field_[0] unused
    std::vector<Column> shown_;                  // the columns after the path the options show
    AccountNames names_;
};

void TreeWalk::setCaption() {
    if (o_.status)
        o_.status->setCaption(kSearchCaption);
}

bool TreeWalk::passes(uint32_t a) const {
    if ((a & kAttrSystem) && !o_.options.showSystemFiles)
        return false;
    if ((a & kAttrHidden) && !o_.options.showHiddenFiles)
        return false;
    if ((a & kAttrArchive) && !o_.options.showArchivedFiles)
        return false;
    return !(a & kAttrDirectory);
}

// First pass over the directory just opened: the files of path_. Every entry
// read counts as fetched, so a cancel is seen only from the second entry on.
template <class BeforeFirst> void TreeWalk::filePass(DirSource& source, BeforeFirst&& beforeFirst) {
    const PassEntry* p = nullptr;
    bool first = true;
    while (source.nextEntry(p)) {
        if (!first && cancelled())
            break;
        if (p->kind == PassEntry::Skipped) {
            first = false;
            continue;
        }
        if (p->kind == PassEntry::Unexamined)
            continue; // gone since the read: as if never listed
        first = false;
        const DirEntry& e = p->entry;
        if (!passes(e.Attributes) || isDotName(e.Name))
            continue;
        beforeFirst();
        fileRow(e);
    }
}

void TreeWalk::emit(const ListingRow& texts, const RowFacts& facts) {
    if (o_.sink)
        o_.sink->row(texts, facts);
    else
        o_.rows.row(texts, facts);
}

void TreeWalk::reportFailure(int error, bool inTree) {
    if (o_.status)
        o_.status->listingFailed(path_, error, inTree);
}

void TreeWalk::fileRow(const DirEntry& e) {
    full_.assign(path_);
    full_.append(e.Name);
    if (o_.status)
        o_.status->setStatusText(full_);
    std::string_view path = o_.options.showFullPath ? std::string_view(full_) : e.Name;
    size_t length = textLength(path);
    if (length > o_.totals.maxPathLength)
        o_.totals.maxPathLength = uint32_t(length);

    // The fields of the other columns stay empty.
    for (Column c : shown_) {
        field_[size_t(c)].clear();
        appendField(c, e, field_[size_t(c)]);
    }
    ListingRow texts{path, field_[1], field_[2], field_[3], field_[4], field_[5], field_[6]};
    texts.owner = field_[size_t(Column::Owner)];
    texts.group = field_[size_t(Column::Group)];
    texts.mode = field_[size_t(Column::Mode)];
    texts.target = field_[size_t(Column::Target)];
    RowFacts facts{RowKind::File, full_, e.Name, &e, 0};
    emit(texts, facts);
    ++o_.totals.files;
    if (o_.options.showSubTotals)
        o_.totals.subTotalBytes += e.Size;
    if (sums_)
        here_.addFile(e.Size, e.LastWriteTime, e.LastWriteExact);
    pump();
}

void TreeWalk::appendField(Column c, const DirEntry& e, std::string& out) {
    switch (c) {
    case Column::Owner:
        out.append(names_.user(e.Uid));
        break;
    case Column::Group:
        out.append(names_.group(e.Gid));
        break;
    case Column::Target:
        // Read here, for the column alone: a walk without it makes no such call.
        if (S_ISLNK(e.Mode) && !readLinkTarget(full_, out))
            out.clear();
        break;
    default:
        appendListingField(c, e, o_.options, o_.isoTimes, out);
    }
}

void TreeWalk::headingRow() {
    std::string_view attribute = columnShown(o_.options, Column::Attribute) ? "Directory" : "";
    headingPath_.assign(path_);
    emit({path_, {}, {}, {}, attribute, {}, {}}, {RowKind::Directory, path_, {}, nullptr, 0});
    lastHeading_ = headingBase_ + headings_++;
}

// A directory's heading in the walk, after the sub-total still pending.
void TreeWalk::dirHeading() {
    if (o_.totals.subTotalBytes != 0 && o_.options.showSubTotals) {
        subTotalRow();
        o_.totals.subTotalBytes = 0;
    }
    headingRow();
    ++o_.totals.dirs;
}

void TreeWalk::subTotalRow() {
    full_.assign("Sub Total = ");
    appendByteTotal(o_.totals.subTotalBytes, full_);
    full_.append(" Bytes");
    emit({full_, {}, {}, {}, {}, {}, {}},
         {RowKind::SubTotal, headingPath_, {}, nullptr, o_.totals.subTotalBytes});
}

// "Folder Total = B Bytes in F files, D folders" for the directory at path_, laid
// out as a sub-total, its newest file's write time in the written column.
void TreeWalk::folderTotalRow(const FolderTotals& t) {
    full_.assign("Folder Total = ");
    appendByteTotal(t.bytes, full_);
    full_.append(" Bytes in ");
    appendByteTotal(t.files, full_);
    full_.append(" files, ");
    appendByteTotal(t.dirs, full_);
    full_.append(" folders");
    std::string& written = field_[size_t(Column::Written)];
    written.clear();
    if (columnShown(o_.options, Column::Written) && !(t.newest & kFileTimeUnknown)) {
        DirEntry newest;
        newest.LastWriteTime = t.newest;
        newest.LastWriteExact = t.newestExact;
        appendListingField(Column::Written, newest, o_.options, o_.isoTimes, written);
    }
    RowFacts facts{RowKind::FolderTotal, path_, {}, nullptr, 0};
    facts.folder = t;
    emit({full_, {}, {}, written, {}, {}, {}}, facts);
}

void TreeWalk::folderDone(bool opened, size_t heading, const FolderTotals& t) {
    if (opened && o_.options.folderTotals)
        folderTotalRow(t);
    if (heading != kNoHeading && o_.keepFolderTotals)
        o_.rows.keepFolderTotals(heading, t);
}

void TreeWalk::oneLevel(const std::string& start, unsigned poolThreads) {
    path_ = start;
    setCaption();
    headingRow();
    const size_t heading = lastHeading_;
    std::unique_ptr<PooledReader> pool;
    if (poolThreads > 0) {
        try {
            pool = std::make_unique<PooledReader>(start, o_.options.showHiddenFiles, want_,
                                                  poolThreads, true, o_.limits);
        } catch (const std::system_error&) {
        }
    }
    if (pool)
        oneLevelPooled(start, *pool);
    else
        oneLevelHere(start);
    if (o_.options.showSubTotals && !startFailed_)
        subTotalRow();
    if (sums_ && !startFailed_) {
        path_ = start;
        folderDone(true, heading, here_);
    }
}

// One level on this thread: the first pass, then the sub-directory rows straight
// from the listing.
void TreeWalk::oneLevelHere(const std::string& start) {
    DirReader reader(o_.options.showHiddenFiles, want_, o_.limits);
    if (!oneLevelFirstPass(reader))
        return;
    DirListing& list = reader.listing();
    if (list.rewind()) {
        DirName n;
        bool first = true;
        const bool excludes = o_.limits.excludes();
        std::string scratch;
        while (list.nextName(n)) {
            if (!first && cancelled())
                break;
            first = false;
            if (!isDotName(n.Name) &&
                !(excludes && o_.limits.excluded({}, n.Name.data(), scratch)) &&
                list.isDirectory(n))
                subDirRow(start, n.Name);
            pump();
        }
    }
    list.close();
}

// The same on a share, read by a pool: the second pass is replayed from what
// the pool found, a pump for every entry and the cancel test after each but the
// first, as above.
void TreeWalk::oneLevelPooled(const std::string& start, PooledReader& pool) {
    listenTo(pool);
    if (!oneLevelFirstPass(pool))
        return;
    pool.waitForSubs();
    bool first = true;
    auto next = [&] {
        if (!first && cancelled())
            return false;
        first = false;
        return true;
    };
    uint32_t others = 0;
    std::string_view name;
    for (bool more = true; more;) {
        more = pool.nextSub(others, name);
        for (uint32_t k = 0; k < others; ++k) {
            if (!next())
                return;
            pump();
        }
        if (!more || !next())
            return;
        subDirRow(start, name);
        pump();
    }
}

// The start's first pass, for both one-level walks; false when the start could
// not be listed. The window lists one level without a word about failures; the
// status hears of them.
template <class Source> bool TreeWalk::oneLevelFirstPass(Source& source) {
    source_ = &source;
    int error = 0;
    if (source.openStart(path_, error) != DirOpen::Opened) {
        reportFailure(error, false);
        startFailed_ = true;
        return false;
    }
    filePass(source, [] {});
    if (source.allRefused())
        reportFailure(EACCES, false);
    return true;
}

// While the source waits on the file system, the status hears how far it got.
void TreeWalk::listenTo(DirSource& source) {
    source_ = &source;
    source.whileWaiting = [this] {
        if (o_.status)
            o_.status->entriesRead(source_->entriesRead(), true);
    };
}

void TreeWalk::subDirRow(const std::string& start, std::string_view name) {
    path_.resize(start.size());
    path_.append(name);
    full_.assign("--> ");
    full_.append(o_.options.showFullPath ? std::string_view(path_) : name);
    std::string_view attribute = columnShown(o_.options, Column::Attribute) ? "Directory" : "";
    emit({full_, {}, {}, {}, attribute, {}, {}}, {RowKind::SubDir, path_, name, nullptr, 0});
    path_.resize(start.size());
    ++o_.totals.dirs;
    ++here_.dirs;
}

void TreeWalk::tree(const std::string& start, DirSource& source) {
    path_ = start;
    listenTo(source);
    int error = 0;
    DirOpen opened = source.openStart(path_, error);
    enterDir(source, opened, error);
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        PELLEX_ASSERT(source.depth() == stack_.size());
        PELLEX_ASSERT(path_.size() == f.pathLength && path_.back() == '/');
        std::string_view name;
        if (!nextSubDir(source, f, name)) {
            leaveDir(source);
            continue;
        }
        path_.resize(f.pathLength);
        path_.append(name);
        path_ += '/';
        opened = source.openSub(error);
        if (sums_ && opened != DirOpen::Vanished)
            ++f.sums.dirs;
        if (!framed(opened)) {
            // Not entered: a directory the limits keep out shows its heading alone,
            // a vanished one nothing.
            if (opened == DirOpen::Limited)
                dirHeading();
            path_.resize(f.pathLength);
            pump();
            continue;
        }
        enterDir(source, opened, error);
    }
}

void TreeWalk::startOnly(const std::string& start) {
    path_ = start;
    setCaption();
    struct stat st;
    if (::stat(start.c_str(), &st) != 0)
        reportFailure(errno, true);
    else if (!S_ISDIR(st.st_mode))
        reportFailure(ENOTDIR, true);
    else
        dirHeading();
}

// Walks the directory just opened at path_: caption, both passes, then the
// frame that replays the second pass.
void TreeWalk::enterDir(DirSource& source, DirOpen opened, int error) {
    setCaption();
    Frame f;
    f.pathLength = path_.size();
    f.opened = opened == DirOpen::Opened;
    here_ = {};
    if (opened != DirOpen::Opened) {
        reportFailure(error, true);
    } else {
        bool heading = false;
        filePass(source, [&] {
            if (heading)
                return;
            dirHeading();
            heading = true;
            f.heading = lastHeading_;
        });
        if (source.endFirstPass())
            reportFailure(EACCES, true);
    }
    f.sums = here_;
    PELLEX_ASSERT(stack_.empty() || f.pathLength > stack_.back().pathLength);
    stack_.push_back(f);
    PELLEX_ASSERT(source.depth() == stack_.size());
}

// Replays the second pass up to the next sub-directory: a pump for every entry
// that is not one, and the cancel test after each fetch but the first. The
// first test comes before the source is asked: after a cancel it is asked nothing
// more, so a source reading ahead never has to go back.
bool TreeWalk::nextSubDir(DirSource& source, Frame& f, std::string_view& name) {
    if (f.stopped || (f.started && cancelled())) {
        f.stopped = true;
        return false;
    }
    uint32_t others = 0;
    const bool more = source.nextSub(others, name);
    for (uint32_t k = 0; k <= others; ++k) {
        if (k == others && !more)
            return false;
        if (k > 0 && cancelled()) {
            f.stopped = true;
            return false;
        }
        f.started = true;
        if (k < others)
            pump();
    }
    return true;
}

// End of a directory: the last pump and the pending sub-total, then back to the
// parent, whose pass pumps once for the entry just walked.
void TreeWalk::leaveDir(DirSource& source) {
    pump();
    if (o_.options.showSubTotals && o_.totals.subTotalBytes != 0) {
        subTotalRow();
        o_.totals.subTotalBytes = 0;
    }
    const Frame& f = stack_.back();
    if (sums_)
        folderDone(f.opened, f.heading, f.sums);
    const FolderTotals sums = f.sums;
    source.leave();
    stack_.pop_back();
    PELLEX_ASSERT(source.depth() == stack_.size());
    if (!stack_.empty()) {
        if (sums_)
            stack_.back().sums.add(sums);
        path_.resize(stack_.back().pathLength);
        pump();
    }
}

// A failed allocation unwinds the walk (its descriptors close with it) and keeps
// every row made before it: the store and the sinks take a row whole or not at all.
void Search::searchTree(const std::string& path) {
    stoppedForMemory = false;
    totals.subTotalBytes = 0;
    try {
        // A pool reads a share; a second thread reads the tree ahead of the rows
        // where there is a second core for it; else, or when no thread can be
        // had, this one does.
        std::unique_ptr<DirSource> source;
        const unsigned want = wantedFields(*this);
        unsigned poolThreads = 0;
        if (limits.stopsAt(0)) {
            throughStages(*this, path, [&] { TreeWalk(*this).startOnly(path); });
            return;
        }
        const WalkThreads mode = chooseThreads(path, threads, poolThreads);
        try {
            if (mode == WalkThreads::Pool) {
                source = std::make_unique<PooledReader>(path, options.showHiddenFiles, want,
                                                        poolThreads, false, limits);
            } else if (mode == WalkThreads::Two ||
                       (mode == WalkThreads::Automatic && ReadAhead::worthwhile())) {
                source = std::make_unique<ReadAhead>(path, options.showHiddenFiles, want, limits);
            }
        } catch (const std::system_error&) {
        }
        if (!source)
            source = std::make_unique<DirReader>(options.showHiddenFiles, want, limits);
        throughStages(*this, path, [&] { TreeWalk(*this).tree(path, *source); });
    } catch (const std::bad_alloc&) {
        stoppedForMemory = true;
    }
}

void Search::searchOneLevel(const std::string& path) {
    stoppedForMemory = false;
    totals.subTotalBytes = 0;
    try {
        // One level reads on this thread, or with a pool on a share.
        unsigned poolThreads = 0;
        chooseThreads(path, threads, poolThreads);
        throughStages(*this, path, [&] { TreeWalk(*this).oneLevel(path, poolThreads); });
    } catch (const std::bad_alloc&) {
        stoppedForMemory = true;
    }
}

} // namespace pellex
