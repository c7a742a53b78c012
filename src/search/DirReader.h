// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DirListing.h"
#include "search/DirSource.h"
#include "search/WalkLimits.h"

#include <atomic>
#include <string>
#include <vector>

namespace pellex {

// The walk's file-system side on the calling thread: one reused listing, and a
// stack of the directories being walked whose second pass is read ahead, so only
// a few descriptors stay open however deep the tree goes.
//
// Descriptors: the listing owns the one of the directory whose first pass is
// under way; endFirstPass hands it to that directory's frame, and leave closes
// it. The start and the kOpenDirs innermost frames keep theirs; a deeper
// ancestor is set aside (closed, its device and inode kept) and opened again on
// the way back up, through ".." of its child or by steps down from the nearest
// ancestor still open, and used only if it is the same directory. Else it stays
// closed and its remaining sub-directories are reported as not listable.
// Out of descriptors (EMFILE, ENFILE) on such an open, every frame but the
// innermost is set aside and the open tried once more; from then on only the
// innermost is kept (and the start, once opened again).
class DirReader : public DirSource {
public:
    // showHidden: dot names need a statx only when hidden files are listed (or a
    // DOS source could say otherwise). want: the kWant* fields of each entry.
    // limits: what the walk enters; an excluded entry is passed over unexamined.
    DirReader(bool showHidden, unsigned want, const WalkLimits& limits = {})
        : showHidden_(showHidden), want_(want), limits_(limits), limited_(limits.any()) {}
    ~DirReader() override;

    DirOpen openStart(const std::string& path, int& error) override;
    DirOpen openSub(int& error) override;
    bool nextEntry(const PassEntry*& entry) override;
    // For a reader on another thread: with lend set, an entry that needs a statx
    // may come back unexamined with lent set, for the caller to examine with
    // DirListing::examineAt in listingFd(). Only where that gives the same answer
    // and cannot change what endFirstPass says (see mayLend).
    bool nextEntry(const PassEntry*& entry, bool lend, bool& lent);
    // Whether the entries still to come in this first pass may be lent: no DOS
    // source answers here, and an examined entry has already shown the
    // directory is not one whose entries all refuse.
    bool mayLend() const { return tried_ > refused_ && list_.nameDecidesHidden(); }
    // The directory of the first pass under way.
    int listingFd() const { return list_.fd(); }
    // The process ran out of descriptors during this walk.
    bool shortOfDescriptors() const { return keepOpen_ < kOpenDirs; }
    bool endFirstPass() override;
    bool nextSub(uint32_t& others, std::string_view& name) override;
    void leave() override;
    size_t depth() const override { return stack_.size(); }
    uint64_t entriesRead() const override { return entriesRead_.load(std::memory_order_relaxed); }

    // Whether a directory is still being walked.
    bool inside() const { return !stack_.empty(); }
    // The one-level walk reads the second pass itself.
    DirListing& listing() { return list_; }
    // Every statx of the first pass so far was refused.
    bool allRefused() const { return tried_ > 0 && refused_ == tried_; }

private:
    struct SubDir {
        uint32_t othersBefore; // entries of the second pass before this one
        uint32_t nameOffset;
        uint32_t nameLength;
    };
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
    };

    DirOpen opened(bool ok, int& error);
    void push(Frame&& f);
    bool openSubDir(const char* name);
    bool setAsideAllButTop();
    void readSubDirs(Frame& f);
    void setAsideOldest();
    void setAside(Frame& f);
    int reopen(size_t index);
    bool excludedHere(const char* name);
    bool staysOut(const char* name);
    bool sameDir(int fd, const Frame& f) const;
    size_t openFrames() const;

    // Directories of the walk kept open besides the start; deeper ancestors are
    // set aside and opened again on the way back up.
    static constexpr size_t kOpenDirs = 16;

    bool showHidden_;
    unsigned want_;
    WalkLimits limits_;
    bool limited_;
    size_t startLength_ = 0; // path_ of the start, for paths below it
    bool startDevKnown_ = false;
    dev_t startDev_ = 0;
    std::string scratch_;
    DirListing list_;
    PassEntry entry_;
    uint32_t tried_ = 0, refused_ = 0; // statx calls of the current first pass
    std::vector<Frame> stack_;
    size_t keepOpen_ = kOpenDirs; // fewer once the process ran out of descriptors
    std::string path_;            // directory being listed, ending in "/"
    // First-pass names; only this thread writes it, others may read it.
    std::atomic<uint64_t> entriesRead_{0};
};

} // namespace pellex
