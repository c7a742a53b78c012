#include "platform/AppServices.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "search/FieldFormat.h"
#include "search/Search.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pellex {

namespace {

constexpr const char* kSearchCaption = "Performing search, please wait...";
// Directories of the walk kept open besides the start; deeper ancestors are set
// aside and opened again on the way back up.
constexpr size_t kOpenDirs = 16;
constexpr int kSubDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

// The entry is no longer a directory there: it went away between the two reads.
bool vanished(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

// How the statx calls of one directory's first pass went.
struct PassCount {
    uint32_t tried = 0;
    uint32_t denied = 0; // failed with EACCES
};

} // namespace

// Both walks over one reused listing and one set of row buffers.
class TreeWalk {
public:
    explicit TreeWalk(Search& o);
    ~TreeWalk();

    void tree(const std::string& start);
    void oneLevel(const std::string& start);

private:
    struct SubDir {
        uint32_t othersBefore; // entries of the second pass before this one
        uint32_t nameOffset;
        uint32_t nameLength;
    };
    // One directory of the tree walk, its second pass read ahead so that only a
    // few descriptors stay open however deep the tree goes.
    struct Frame {
        size_t pathLength = 0; // path_ up to and including this directory's "/"
        int fd = -1;           // -1: not listed, or set aside
        bool listed = false;
        bool idKnown = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::vector<SubDir> subs;
        std::string names; // NUL-separated
        uint32_t othersAfter = 0;
        size_t nextSub = 0;
        uint32_t handled = 0; // second-pass entries handled so far
        bool stopped = false;
    };

    bool cancelled() const { return o_.status && o_.status->cancelRequested(); }
    void pump() { appServices().processMessages(); }
    void setCaption();
    bool passes(uint32_t attributes) const;
    template <class BeforeFirst> PassCount filePass(BeforeFirst&& beforeFirst);
    bool entriesDenied(const PassCount& count, bool probe);
    void fileRow(const DirEntry& e);
    void headingRow();
    void subTotalRow();
    void emit(const ListingRow& texts, const RowFacts& facts);
    void reportFailure(int error, bool box);
    uint64_t local(uint64_t fileTime) const;
    void appendTime(uint64_t fileTime, const struct timespec& exact, std::string& out) const;

    bool openSubDir(const char* name);
    bool setAsideAllButTop();
    void enterDir(const char* name);
    void readSubDirs(Frame& f);
    bool nextSubDir(Frame& f, size_t& sub);
    void leaveDir();
    void setAsideOldest();
    int reopen(size_t index);
    bool sameDir(int fd, const Frame& f) const;

    Search& o_;
    unsigned want_ = 0;
    DirListing list_;
    std::vector<Frame> stack_;
    size_t keepOpen_ = kOpenDirs; // fewer once the process ran out of descriptors
    std::string path_;            // directory being listed, ending in "/"
    std::string headingPath_;     // directory of the last heading, for its sub-total
    std::string full_, created_, access_, written_, attribute_, sizeKB_, sizeByte_;
};

TreeWalk::TreeWalk(Search& o) : o_(o) {
    if (o.options.showSizeKB || o.options.showSizeBytes || o.options.showSubTotals)
        want_ |= kWantSize;
    if (o.options.showCreationTime)
        want_ |= kWantCreation;
    if (o.options.showLastAccess)
        want_ |= kWantAccess;
    if (o.options.showWrittenLast)
        want_ |= kWantWrite;
}

TreeWalk::~TreeWalk() {
    for (const Frame& f : stack_) {
        if (f.fd >= 0)
            ::close(f.fd);
    }
}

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

uint64_t TreeWalk::local(uint64_t fileTime) const {
    uint64_t t;
    return fileTimeToLocal(fileTime, t) ? t : kFileTimeUnknown;
}

void TreeWalk::appendTime(uint64_t fileTime, const struct timespec& exact, std::string& out) const {
    if (!o_.isoTimes)
        appendFileTime(local(fileTime), o_.options, out);
    else if (!(fileTime & kFileTimeUnknown))
        appendIsoTime(exact, out);
}

// First pass over the open listing: the files of path_. Every entry read counts
// as fetched, so a cancel is seen only from the second entry on.
template <class BeforeFirst> PassCount TreeWalk::filePass(BeforeFirst&& beforeFirst) {
    DirName n;
    DirEntry e;
    PassCount count;
    bool first = true;
    while (list_.nextName(n)) {
        if (!first && cancelled())
            break;
        // Directories need no statx, nor do dot names when hidden files are not
        // shown and no DOS attributes here could say otherwise.
        if (n.Type == DT_DIR || (!o_.options.showHiddenFiles && list_.nameDecidesHidden() &&
                                 (nameAttributes(n.Name) & kAttrHidden))) {
            first = false;
            continue;
        }
        ++count.tried;
        if (!list_.examine(n, want_, e)) {
            // Gone since the read: as if never listed. Refused: counted, so a
            // directory whose entries all refuse is reported.
            count.denied += list_.error() == EACCES;
            continue;
        }
        first = false;
        if (!passes(e.Attributes) || isDotName(e.Name))
            continue;
        beforeFirst();
        fileRow(e);
    }
    return count;
}

// Names readable, entries not: every statx was refused, or, where the pass needed
// none, a look-up of "." is (asked only when probe says there is more to list).
bool TreeWalk::entriesDenied(const PassCount& count, bool probe) {
    if (count.tried > 0)
        return count.denied == count.tried;
    return probe && list_.searchDenied();
}

void TreeWalk::emit(const ListingRow& texts, const RowFacts& facts) {
    if (o_.sink)
        o_.sink->row(texts, facts);
    else
        o_.rows.append(texts);
}

void TreeWalk::reportFailure(int error, bool box) {
    if (o_.status)
        o_.status->listingFailed(path_, error);
    if (box)
        appServices().messageBox("Invalid search parameters", "Invalid");
}

void TreeWalk::fileRow(const DirEntry& e) {
    full_.assign(path_);
    full_.append(e.Name);
    if (o_.status)
        o_.status->setStatusText(full_);
    std::string_view path = o_.options.showFullPath ? std::string_view(full_) : e.Name;
    size_t length = textLength(path);
    if (length > o_.maxPathLength)
        o_.maxPathLength = uint32_t(length);

    created_.clear();
    access_.clear();
    written_.clear();
    attribute_.clear();
    sizeKB_.clear();
    sizeByte_.clear();
    if (o_.options.showCreationTime)
        appendTime(e.CreationTime, e.CreationExact, created_);
    if (o_.options.showLastAccess)
        appendTime(e.LastAccessTime, e.LastAccessExact, access_);
    if (o_.options.showWrittenLast)
        appendTime(e.LastWriteTime, e.LastWriteExact, written_);
    if (o_.options.showAttributes)
        appendAttributes(e.Attributes, attribute_);
    if (o_.options.showSizeKB)
        appendSizeKB(e.Size, sizeKB_);
    if (o_.options.showSizeBytes)
        appendSizeBytes(e.Size, sizeByte_);
    RowFacts facts{RowKind::File, full_, e.Name, &e, 0};
    emit({path, created_, access_, written_, attribute_, sizeKB_, sizeByte_}, facts);
    ++o_.fileCount;
    if (o_.options.showSubTotals)
        o_.subTotalBytes += e.Size;
    pump();
}

void TreeWalk::headingRow() {
    std::string_view attribute = o_.options.showAttributes ? "Directory" : "";
    headingPath_.assign(path_);
    emit({path_, {}, {}, {}, attribute, {}, {}}, {RowKind::Directory, path_, {}, nullptr, 0});
}

void TreeWalk::subTotalRow() {
    full_.assign("Sub Total = ");
    full_.append(std::to_string(o_.subTotalBytes));
    full_.append(" Bytes");
    emit({full_, {}, {}, {}, {}, {}, {}},
         {RowKind::SubTotal, headingPath_, {}, nullptr, o_.subTotalBytes});
}

void TreeWalk::oneLevel(const std::string& start) {
    path_ = start;
    setCaption();
    headingRow();
    // The window lists one level without a word about failures; the status hears of them.
    if (!list_.open(path_)) {
        reportFailure(list_.error(), false);
        return;
    }
    if (entriesDenied(filePass([] {}), false))
        reportFailure(EACCES, false);
    if (list_.rewind()) {
        DirName n;
        bool first = true;
        while (list_.nextName(n)) {
            if (!first && cancelled())
                break;
            first = false;
            if (!isDotName(n.Name) && list_.isDirectory(n)) {
                path_.resize(start.size());
                path_.append(n.Name);
                full_.assign("--> ");
                full_.append(o_.options.showFullPath ? std::string_view(path_) : n.Name);
                std::string_view attribute = o_.options.showAttributes ? "Directory" : "";
                emit({full_, {}, {}, {}, attribute, {}, {}},
                     {RowKind::SubDir, path_, n.Name, nullptr, 0});
                path_.resize(start.size());
                ++o_.dirCount;
            }
            pump();
        }
    }
    list_.close();
    if (o_.options.showSubTotals)
        subTotalRow();
}

void TreeWalk::tree(const std::string& start) {
    path_ = start;
    enterDir(nullptr);
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        size_t sub;
        if (!nextSubDir(f, sub)) {
            leaveDir();
            continue;
        }
        const SubDir& s = f.subs[sub];
        path_.resize(f.pathLength);
        path_.append(f.names, s.nameOffset, s.nameLength);
        path_ += '/';
        enterDir(f.names.c_str() + s.nameOffset);
    }
}

// Starts the walk of path_: caption, both passes, then the frame that replays the
// second pass. name is the entry in the directory on top of the stack (nullptr
// for the start directory).
void TreeWalk::enterDir(const char* name) {
    bool opened;
    if (name) {
        opened = openSubDir(name);
        if (!opened && vanished(list_.error())) {
            path_.resize(stack_.back().pathLength);
            pump();
            return;
        }
    } else {
        opened = list_.open(path_);
    }
    setCaption();
    Frame f;
    f.pathLength = path_.size();
    if (!opened) {
        reportFailure(list_.error(), true);
    } else {
        bool heading = false;
        PassCount count = filePass([&] {
            if (heading)
                return;
            if (o_.subTotalBytes != 0 && o_.options.showSubTotals) {
                subTotalRow();
                o_.subTotalBytes = 0;
            }
            headingRow();
            ++o_.dirCount;
            heading = true;
        });
        if (list_.rewind())
            readSubDirs(f);
        // Sub-directories of a directory that cannot be searched cannot be
        // opened either: one report for the directory, not one for each.
        if (entriesDenied(count, !f.subs.empty())) {
            reportFailure(EACCES, true);
            f.subs.clear();
            f.othersAfter = 0;
        }
        f.listed = true;
        f.fd = list_.release();
    }
    try {
        stack_.push_back(std::move(f));
    } catch (...) {
        if (f.fd >= 0)
            ::close(f.fd);
        throw;
    }
    setAsideOldest();
}

// Opens a sub-directory of the top of the stack. Out of descriptors, the ones
// kept only for speed are closed first and the open tried again.
bool TreeWalk::openSubDir(const char* name) {
    if (list_.openAt(stack_.back().fd, name))
        return true;
    if (!outOfDescriptors(list_.error()) || !setAsideAllButTop())
        return false;
    return list_.openAt(stack_.back().fd, name);
}

bool TreeWalk::setAsideAllButTop() {
    keepOpen_ = 1;
    bool any = false;
    for (size_t i = 0; i + 1 < stack_.size(); ++i) {
        Frame& f = stack_[i];
        if (f.fd < 0)
            continue;
        struct stat st;
        f.idKnown = ::fstat(f.fd, &st) == 0;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        ::close(f.fd);
        f.fd = -1;
        any = true;
    }
    return any;
}

void TreeWalk::readSubDirs(Frame& f) {
    DirName n;
    uint32_t others = 0;
    while (list_.nextName(n)) {
        if (isDotName(n.Name) || !list_.isDirectory(n)) {
            ++others;
            continue;
        }
        f.subs.push_back({others, uint32_t(f.names.size()), uint32_t(n.Name.size())});
        f.names.append(n.Name);
        f.names += '\0';
        others = 0;
    }
    f.othersAfter = others;
}

// Replays the second pass up to the next sub-directory: a pump for every entry
// that is not one, and the cancel test after each fetch but the first.
bool TreeWalk::nextSubDir(Frame& f, size_t& sub) {
    if (f.stopped)
        return false;
    bool more = f.nextSub < f.subs.size();
    uint32_t others = more ? f.subs[f.nextSub].othersBefore : f.othersAfter;
    for (uint32_t k = 0; k <= others; ++k) {
        if (k == others && !more)
            return false;
        if (f.handled++ > 0 && cancelled()) {
            f.stopped = true;
            return false;
        }
        if (k < others)
            pump();
    }
    sub = f.nextSub++;
    return true;
}

// End of a directory: the last pump and the pending sub-total, then back to the
// parent, whose pass pumps once for the entry just walked.
void TreeWalk::leaveDir() {
    pump();
    if (o_.options.showSubTotals && o_.subTotalBytes != 0) {
        subTotalRow();
        o_.subTotalBytes = 0;
    }
    size_t top = stack_.size() - 1;
    if (top > 0 && stack_[top - 1].listed && stack_[top - 1].fd < 0) {
        stack_[top - 1].fd = reopen(top - 1);
        if (stack_[top - 1].fd < 0 && outOfDescriptors(errno) && setAsideAllButTop())
            stack_[top - 1].fd = reopen(top - 1);
    }
    if (stack_[top].fd >= 0)
        ::close(stack_[top].fd);
    stack_.pop_back();
    if (!stack_.empty()) {
        path_.resize(stack_.back().pathLength);
        pump();
    }
}

void TreeWalk::setAsideOldest() {
    if (stack_.size() <= keepOpen_ + 1)
        return;
    Frame& f = stack_[stack_.size() - 1 - keepOpen_];
    if (f.fd < 0)
        return;
    struct stat st;
    f.idKnown = ::fstat(f.fd, &st) == 0;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    ::close(f.fd);
    f.fd = -1;
}

bool TreeWalk::sameDir(int fd, const Frame& f) const {
    struct stat st;
    if (!f.idKnown)
        return true;
    return ::fstat(fd, &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino;
}

// Opens a set-aside directory again: through ".." of its child on top of the
// stack, or, when that is not the same directory any more, by short steps down
// from the nearest ancestor still open.
int TreeWalk::reopen(size_t index) {
    const Frame& child = stack_[index + 1];
    if (child.fd >= 0) {
        int fd = ::openat(child.fd, "..", kSubDirFlags);
        if (fd >= 0 && sameDir(fd, stack_[index]))
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    size_t a = index;
    while (a > 0 && stack_[a - 1].fd < 0)
        --a;
    if (a == 0)
        return -1;
    int base = stack_[a - 1].fd;
    int fd = base;
    std::string name;
    for (size_t i = a; i <= index && fd >= 0; ++i) {
        size_t from = stack_[i - 1].pathLength;
        name.assign(path_, from, stack_[i].pathLength - from - 1);
        int next = ::openat(fd, name.c_str(), kSubDirFlags);
        if (fd != base)
            ::close(fd);
        fd = next;
    }
    if (fd >= 0 && !sameDir(fd, stack_[index])) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// A failed allocation unwinds the walk (its descriptors close with it) and keeps
// every row made before it: the store and the sinks take a row whole or not at all.
void Search::searchTree(const std::string& path) {
    stoppedForMemory = false;
    try {
        TreeWalk(*this).tree(path);
    } catch (const std::bad_alloc&) {
        stoppedForMemory = true;
    }
}

void Search::searchOneLevel(const std::string& path) {
    stoppedForMemory = false;
    try {
        TreeWalk(*this).oneLevel(path);
    } catch (const std::bad_alloc&) {
        stoppedForMemory = true;
    }
}

} // namespace pellex
