#include "platform/AppServices.h"
#include "platform/DirListing.h"
#include "platform/FileTime.h"
#include "search/Dodirsearch.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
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

} // namespace

// Both walks over one reused listing and one set of row buffers.
class TrelmWalk {
public:
    explicit TrelmWalk(TrelmFormatOptions& o);
    ~TrelmWalk();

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

    bool cancelled() const { return o_.StatusWindow && o_.StatusWindow->CancelRequested(); }
    void pump() { App().ProcessMessages(); }
    void setCaption();
    bool passes(uint32_t attributes) const;
    template <class BeforeFirst> void filePass(BeforeFirst&& beforeFirst);
    void fileRow(const DirEntry& e);
    void headingRow();
    void subTotalRow();
    uint64_t local(uint64_t fileTime) const;

    void enterDir(const char* name);
    void readSubDirs(Frame& f);
    bool nextSubDir(Frame& f, size_t& sub);
    void leaveDir();
    void setAsideOldest();
    int reopen(size_t index);
    bool sameDir(int fd, const Frame& f) const;

    TrelmFormatOptions& o_;
    unsigned want_ = 0;
    DirListing list_;
    std::vector<Frame> stack_;
    std::string path_; // directory being listed, ending in "/"
    std::string full_, created_, access_, written_, attribute_, sizeKB_, sizeByte_;
};

TrelmWalk::TrelmWalk(TrelmFormatOptions& o) : o_(o) {
    if (o.ShowFileSizeKB || o.ShowFileSizeByte || o.ShowSubTotals)
        want_ |= kWantSize;
    if (o.ShowCreationTime)
        want_ |= kWantCreation;
    if (o.ShowLastAccess)
        want_ |= kWantAccess;
    if (o.ShowWrittenLast)
        want_ |= kWantWrite;
}

TrelmWalk::~TrelmWalk() {
    for (const Frame& f : stack_) {
        if (f.fd >= 0)
            ::close(f.fd);
    }
}

void TrelmWalk::setCaption() {
    if (o_.StatusWindow)
        o_.StatusWindow->SetCaption(kSearchCaption);
}

bool TrelmWalk::passes(uint32_t a) const {
    if ((a & kAttrSystem) && !o_.ShowSysFile)
        return false;
    if ((a & kAttrHidden) && !o_.ShowHiddenFiles)
        return false;
    if ((a & kAttrArchive) && !o_.ShowArchivedFiles)
        return false;
    return !(a & kAttrDirectory);
}

uint64_t TrelmWalk::local(uint64_t fileTime) const {
    uint64_t t;
    return FileTimeToLocalFileTime(fileTime, t) ? t : kFileTimeUnknown;
}

// First pass over the open listing: the files of path_. Every entry read counts
// as fetched, so a cancel is seen only from the second entry on.
template <class BeforeFirst> void TrelmWalk::filePass(BeforeFirst&& beforeFirst) {
    DirName n;
    DirEntry e;
    bool first = true;
    while (list_.NextName(n)) {
        if (!first && cancelled())
            break;
        // Directories need no statx, nor do dot names when hidden files are not
        // shown and no DOS attributes here could say otherwise.
        if (n.Type == DT_DIR || (!o_.ShowHiddenFiles && list_.NameDecidesHidden() &&
                                 (NameAttributes(n.Name) & kAttrHidden))) {
            first = false;
            continue;
        }
        if (!list_.Examine(n, want_, e))
            continue; // gone since the read: as if never listed
        first = false;
        if (!passes(e.Attributes) || isDotName(e.Name))
            continue;
        beforeFirst();
        fileRow(e);
    }
}

void TrelmWalk::fileRow(const DirEntry& e) {
    full_.assign(path_);
    full_.append(e.Name);
    if (o_.StatusWindow)
        o_.StatusWindow->SetStatusText(full_);
    std::string_view path = o_.ShowFullPath ? std::string_view(full_) : e.Name;
    ++o_.FileCount;
    size_t length = TextLength(path);
    if (length > o_.MaxPathLength)
        o_.MaxPathLength = uint32_t(length);

    created_.clear();
    access_.clear();
    written_.clear();
    attribute_.clear();
    sizeKB_.clear();
    sizeByte_.clear();
    if (o_.ShowCreationTime)
        o_.appendFileTime(local(e.CreationTime), created_);
    if (o_.ShowLastAccess)
        o_.appendFileTime(local(e.LastAccessTime), access_);
    if (o_.ShowWrittenLast)
        o_.appendFileTime(local(e.LastWriteTime), written_);
    if (o_.ShowFileAttributes)
        TrelmFormatOptions::appendAttributes(e.Attributes, attribute_);
    if (o_.ShowFileSizeKB)
        TrelmFormatOptions::appendSizeKB(e.Size, sizeKB_);
    if (o_.ShowFileSizeByte)
        TrelmFormatOptions::appendSizeBytes(e.Size, sizeByte_);
    if (o_.ShowSubTotals)
        o_.SubTotalBytes += e.Size;
    o_.Listings.AppendListing({path, created_, access_, written_, attribute_, sizeKB_, sizeByte_});
    pump();
}

void TrelmWalk::headingRow() {
    std::string_view attribute = o_.ShowFileAttributes ? "Directory" : "";
    o_.Listings.AppendListing({path_, {}, {}, {}, attribute, {}, {}});
}

void TrelmWalk::subTotalRow() {
    full_.assign("Sub Total = ");
    full_.append(std::to_string(o_.SubTotalBytes));
    full_.append(" Bytes");
    o_.Listings.AppendListing({full_, {}, {}, {}, {}, {}, {}});
}

void TrelmWalk::oneLevel(const std::string& start) {
    path_ = start;
    setCaption();
    headingRow();
    if (!list_.Open(path_))
        return;
    filePass([] {});
    if (list_.Rewind()) {
        DirName n;
        bool first = true;
        while (list_.NextName(n)) {
            if (!first && cancelled())
                break;
            first = false;
            if (!isDotName(n.Name) && list_.IsDirectory(n)) {
                full_.assign("--> ");
                if (o_.ShowFullPath)
                    full_.append(path_);
                full_.append(n.Name);
                std::string_view attribute = o_.ShowFileAttributes ? "Directory" : "";
                o_.Listings.AppendListing({full_, {}, {}, {}, attribute, {}, {}});
                ++o_.DirCount;
            }
            pump();
        }
    }
    list_.Close();
    if (o_.ShowSubTotals)
        subTotalRow();
}

void TrelmWalk::tree(const std::string& start) {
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
void TrelmWalk::enterDir(const char* name) {
    bool opened;
    if (name) {
        opened = list_.OpenAt(stack_.back().fd, name);
        if (!opened && vanished(list_.Error())) {
            path_.resize(stack_.back().pathLength);
            pump();
            return;
        }
    } else {
        opened = list_.Open(path_);
    }
    setCaption();
    Frame f;
    f.pathLength = path_.size();
    if (!opened) {
        if (o_.StatusWindow)
            o_.StatusWindow->ListingFailed(path_);
        App().MessageBox("Invalid search parameters", "Invalid");
    } else {
        bool heading = false;
        filePass([&] {
            if (heading)
                return;
            if (o_.SubTotalBytes != 0 && o_.ShowSubTotals) {
                subTotalRow();
                o_.SubTotalBytes = 0;
            }
            headingRow();
            ++o_.DirCount;
            heading = true;
        });
        if (list_.Rewind())
            readSubDirs(f);
        f.listed = true;
        f.fd = list_.Release();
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

void TrelmWalk::readSubDirs(Frame& f) {
    DirName n;
    uint32_t others = 0;
    while (list_.NextName(n)) {
        if (isDotName(n.Name) || !list_.IsDirectory(n)) {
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
bool TrelmWalk::nextSubDir(Frame& f, size_t& sub) {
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
void TrelmWalk::leaveDir() {
    pump();
    if (o_.ShowSubTotals && o_.SubTotalBytes != 0) {
        subTotalRow();
        o_.SubTotalBytes = 0;
    }
    size_t top = stack_.size() - 1;
    if (top > 0 && stack_[top - 1].listed && stack_[top - 1].fd < 0)
        stack_[top - 1].fd = reopen(top - 1);
    if (stack_[top].fd >= 0)
        ::close(stack_[top].fd);
    stack_.pop_back();
    if (!stack_.empty()) {
        path_.resize(stack_.back().pathLength);
        pump();
    }
}

void TrelmWalk::setAsideOldest() {
    if (stack_.size() <= kOpenDirs + 1)
        return;
    Frame& f = stack_[stack_.size() - 1 - kOpenDirs];
    if (f.fd < 0)
        return;
    struct stat st;
    f.idKnown = ::fstat(f.fd, &st) == 0;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    ::close(f.fd);
    f.fd = -1;
}

bool TrelmWalk::sameDir(int fd, const Frame& f) const {
    struct stat st;
    if (!f.idKnown)
        return true;
    return ::fstat(fd, &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino;
}

// Opens a set-aside directory again: through ".." of its child on top of the
// stack, or, when that is not the same directory any more, by short steps down
// from the nearest ancestor still open.
int TrelmWalk::reopen(size_t index) {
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

void TrelmFormatOptions::SearchDirectoryTree(const std::string& path) {
    TrelmWalk(*this).tree(path);
}

void TrelmFormatOptions::SearchDirectory(const std::string& path) {
    TrelmWalk(*this).oneLevel(path);
}

} // namespace pellex
