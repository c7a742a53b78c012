// SPDX-License-Identifier: MIT
#include "search/ReadAhead.h"

#include "platform/Assert.h"

#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

// The read-ahead: a reader thread runs a DirReader over the whole tree, asking
// it what the tree walk would ask (DirSource.h), and writes each answer down as
// a record. The row side (the thread that called Search::searchTree) asks the
// same questions and answers them from the records, in order.
//
// Records, in the order the reader appends them, for the start and then for
// each sub-directory opened:
//
//   Open                  DirOpen and errno
//   if Opened:
//     (Entry | Lent)...   the first pass, in listing order; Lent: the row side
//                         makes the statx
//     PassEnd             the pass is over; whether it was denied; the lent copy
//   unless Vanished or Limited:
//     (Sub Open ...)...   each sub-directory of the second pass and, unless
//                         Vanished or Limited, its own records
//     LastSub             no sub-directory left (a Failed or denied directory
//                         has none); the reader leaves the directory
//
// After the start's LastSub the reader has finished. Directories that open
// are numbered 1, 2, ... on both sides (readerDir_, rowDir_).
//
// Batches: kBatches of them, each in one place at a time: being filled by the
// reader (filling_), in the ready ring, being read by the row side (reading_), or
// free. The reader hands a batch over when it is full, when it is a moment old
// and the row side waits, and at its end; it waits for a free batch when all the
// others are ready or being read.
//
// Threads. Reader thread: the DirReader with its listing and descriptors, and
// the members marked for it. Row side: TreeWalk, the SearchStatus, the rows, the
// statx of Lent records, and the members marked for it. Both, under mutex_: the
// ring, the free list, the waiting flags, finished_ and failure_; the atomics
// without it.
//
// Descriptors. The directories' belong to the DirReader (see DirReader.h). To
// lend, the reader makes one copy of the descriptor of the directory whose first
// pass is under way; its Lent records carry the copy, since the reader may close
// the directory long before the row side gets to them. The PassEnd carries and
// owns it: the row side closes it on taking the PassEnd. The destructor closes
// those in PassEnds never taken, and the copy of a pass that never got one.
// lentOpen_ counts the copies open: at most kMostLent; none are made under a
// descriptor limit of kLendingLimit, nor once the reader ran short of
// descriptors or a copy failed.
//
// Cancel. The row side stops asking. Cutting a first pass short (endFirstPass
// before its PassEnd) sets cut_ to that directory's number: the reader, if it is
// still in that pass, ends it before its next entry; the row side passes over
// the records up to the PassEnd. The reader goes on until the batches are full;
// the destructor sets stop_, and the reader stops at its next entry,
// sub-directory or batch.
//
// Failure. An exception on the reader thread (out of memory) ends the reader;
// the records before it are still handed over, and the row side rethrows it
// once it has taken them all, so the walk stops as it would for its own. No
// thread to be had: the constructor throws std::system_error and the walk reads
// on its own thread.

namespace pellex {

namespace {

// A batch is handed over full, or to a row side that waits once it is a moment
// old, so a slow file system still shows progress. Handing over less at a time
// costs both threads a wake-up per batch, which the walk of a fast disk notices.
constexpr size_t kBatchRecords = 256;
constexpr size_t kBatchNameBytes = size_t(16) << 10;
constexpr auto kHungryAge = std::chrono::milliseconds(5);
// The row side gets statx calls to make while it has fewer batches than this
// waiting: then it would soon wait for the reader, which is the slower side.
constexpr size_t kLendBelow = 2;
// Copies of descriptors lent at once, at most, and the descriptor limit below
// which none are lent: the walk's own opens must never fail for want of one a
// copy holds.
constexpr int kMostLent = 32;
constexpr rlim_t kLendingLimit = 256;

} // namespace

bool ReadAhead::worthwhile() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) <= 1)
        return false;
    return std::thread::hardware_concurrency() > 1;
}

ReadAhead::ReadAhead(const std::string& path, bool showHidden, unsigned want,
                     const WalkLimits& limits)
    : reader_(showHidden, want, limits), want_(want) {
    struct rlimit limit;
    mayLend_ = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kLendingLimit;
    free_.reserve(kBatches);
    for (size_t i = 0; i < kBatches; ++i) {
        batches_.push_back(std::make_unique<Batch>());
        batches_.back()->records.reserve(kBatchRecords);
        batches_.back()->names.reserve(kBatchNameBytes + 256);
        free_.push_back(batches_.back().get());
    }
    thread_ = std::thread([this, path] { run(path); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    freeCv_.notify_one();
    thread_.join();
    // The copies of descriptors that went with a first pass not read to its end,
    // and the one of a pass the reader did not end. That one is closed only here:
    // after a failure the row side may still have examined entries in it.
    for (auto& batch : batches_) {
        for (Record& r : batch->records) {
            if (r.type == Type::PassEnd)
                closeLent(r);
        }
    }
    if (lentFd_ >= 0) {
        ::close(lentFd_);
        --lentOpen_;
    }
    PELLEX_ASSERT(lentOpen_ == 0);
}

// ---- Reader thread ----

void ReadAhead::run(const std::string& start) {
    try {
        int error = 0;
        DirOpen r = reader_.openStart(start, error);
        Record& open = append(Type::Open);
        open.value = uint8_t(r);
        open.error = error;
        appended();
        if (r == DirOpen::Opened)
            firstPass();
        while (reader_.inside() && !stopping()) {
            uint32_t others = 0;
            std::string_view name;
            if (reader_.nextSub(others, name)) {
                append(Type::Sub, name).others = others;
                appended();
                error = 0;
                r = reader_.openSub(error);
                Record& sub = append(Type::Open);
                sub.value = uint8_t(r);
                sub.error = error;
                appended();
                if (r == DirOpen::Opened)
                    firstPass();
            } else {
                append(Type::LastSub).others = others;
                appended();
                reader_.leave();
            }
        }
    } catch (const Stopped&) {
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (filling_ && !filling_->records.empty() && !stop_) {
        ready_[(first_ + readyCount_++) % kBatches] = filling_;
        filling_ = nullptr;
    }
    finished_ = true;
    if (takerWaiting_)
        readyCv_.notify_one();
}

void ReadAhead::firstPass() {
    const uint64_t dir = ++readerDir_;
    const PassEntry* e = nullptr;
    bool lent = false;
    while (!stopping() && cut_.load(std::memory_order_relaxed) != dir &&
           reader_.nextEntry(e, lending(), lent)) {
        const bool named = lent || e->kind == PassEntry::Examined;
        Record& r = append(lent ? Type::Lent : Type::Entry, named ? e->entry.Name : "");
        r.pass = *e; // its name is taken from the batch
        r.fd = lent ? lentFd_ : -1;
        appended();
    }
    if (stopping())
        throw Stopped{};
    const bool denied = reader_.endFirstPass();
    Record& end = append(Type::PassEnd);
    end.value = denied;
    end.fd = lentFd_; // from here on the row side closes it
    lentFd_ = -1;
    appended();
}

bool ReadAhead::lending() {
    if (!mayLend_ || backlog_.load(std::memory_order_relaxed) >= kLendBelow || !reader_.mayLend())
        return false;
    if (lentFd_ < 0) {
        // The row side may still examine entries of this directory after the
        // reader closed it on its way on: it gets a copy of its own.
        if (lentOpen_.load(std::memory_order_relaxed) >= kMostLent)
            return false;
        if (reader_.shortOfDescriptors() ||
            (lentFd_ = ::fcntl(reader_.listingFd(), F_DUPFD_CLOEXEC, 0)) < 0) {
            mayLend_ = false; // descriptors are scarce: leave them to the walk
            return false;
        }
        ++lentOpen_;
    }
    return true;
}

ReadAhead::Record& ReadAhead::append(Type type, std::string_view name) {
    if (!filling_) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (free_.empty() && !stop_) {
            putterWaiting_ = true;
            freeCv_.wait(lock);
            putterWaiting_ = false;
        }
        if (stop_)
            throw Stopped{};
        filling_ = free_.back();
        free_.pop_back();
        lock.unlock();
        fillStart_ = std::chrono::steady_clock::now();
    }
    Record& r = filling_->records.emplace_back();
    r.type = type;
    r.nameOffset = uint32_t(filling_->names.size());
    r.nameLength = uint32_t(name.size());
    filling_->names.append(name);
    filling_->names += '\0'; // for the statx of a lent entry
    return r;
}

void ReadAhead::appended() {
    const Batch& b = *filling_;
    if (b.records.size() >= kBatchRecords || b.names.size() >= kBatchNameBytes)
        publish();
    else if (hungry_.load(std::memory_order_relaxed) &&
             std::chrono::steady_clock::now() - fillStart_ >= kHungryAge)
        publish();
}

void ReadAhead::publish() {
    std::lock_guard<std::mutex> lock(mutex_);
    PELLEX_ASSERT(filling_ && batchesAccounted());
    ready_[(first_ + readyCount_++) % kBatches] = filling_;
    backlog_.store(readyCount_, std::memory_order_relaxed);
    filling_ = nullptr;
    if (takerWaiting_)
        readyCv_.notify_one();
}

// ---- Row side ----

void ReadAhead::nextBatch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reading_) {
        reading_->records.clear();
        reading_->names.clear();
        free_.push_back(reading_);
        reading_ = nullptr;
        if (putterWaiting_)
            freeCv_.notify_one();
    }
    while (readyCount_ == 0) {
        if (finished_) {
            if (failure_)
                std::rethrow_exception(failure_);
            throw std::logic_error("the read-ahead ended before the walk");
        }
        takerWaiting_ = true;
        hungry_ = true;
        readyCv_.wait(lock);
        takerWaiting_ = false;
        hungry_ = false;
    }
    reading_ = ready_[first_];
    first_ = (first_ + 1) % kBatches;
    --readyCount_;
    backlog_.store(readyCount_, std::memory_order_relaxed);
    next_ = 0;
    PELLEX_ASSERT(!reading_->records.empty() && batchesAccounted());
}

// Every batch is in exactly one place: filling, ready, reading or free.
bool ReadAhead::batchesAccounted() const {
    return readyCount_ + free_.size() + (filling_ != nullptr) + (reading_ != nullptr) == kBatches;
}

ReadAhead::Record& ReadAhead::take() {
    if (!reading_ || next_ == reading_->records.size())
        nextBatch();
    Record& r = reading_->records[next_++];
    // Nothing is taken once the row side left a directory early (a cancel): the
    // records still in its depth would not be its answers.
    PELLEX_ASSERT(order_.depth == rowDepth_);
    PELLEX_ASSERT(order_.follows(r));
    if (r.type == Type::Entry || r.type == Type::Lent || r.type == Type::Sub)
        r.pass.entry.Name = std::string_view(reading_->names.data() + r.nameOffset, r.nameLength);
    return r;
}

DirOpen ReadAhead::opened(int& error) {
    const Record& r = take();
    if (r.type != Type::Open)
        throw std::logic_error("the read-ahead is out of step");
    const auto result = DirOpen(r.value);
    if (result == DirOpen::Opened)
        ++rowDir_;
    else
        error = r.error;
    if (framed(result))
        ++rowDepth_;
    return result;
}

void ReadAhead::leave() {
    PELLEX_ASSERT(rowDepth_ > 0);
    --rowDepth_;
}

bool ReadAhead::RecordOrder::follows(const Record& r) {
    const bool pass = r.type == Type::Entry || r.type == Type::Lent || r.type == Type::PassEnd;
    const bool sub = r.type == Type::Sub || r.type == Type::LastSub;
    bool ok = false;
    switch (last) {
    case Type::Sub:
        ok = r.type == Type::Open;
        break;
    case Type::Open:
        ok = opened ? pass : sub;
        break;
    case Type::Entry:
    case Type::Lent:
        ok = pass;
        break;
    case Type::PassEnd:
    case Type::LastSub:
        ok = sub;
        break;
    }
    // Nothing after the start's LastSub, and no Sub or LastSub outside a directory.
    ok = ok && (r.type == Type::Open || depth > 0);
    // The copy a pass lends goes with all its Lent records and its PassEnd.
    if (r.type == Type::Lent) {
        ok = ok && r.fd >= 0 && (lentFd < 0 || r.fd == lentFd);
        lentFd = r.fd;
    } else if (r.type == Type::PassEnd) {
        ok = ok && (lentFd < 0 || r.fd == lentFd);
        lentFd = -1;
    } else {
        ok = ok && r.fd < 0;
    }
    if (r.type == Type::Open) {
        opened = DirOpen(r.value) == DirOpen::Opened;
        depth += framed(DirOpen(r.value));
    } else if (r.type == Type::LastSub) {
        --depth;
    }
    last = r.type;
    return ok;
}

DirOpen ReadAhead::openStart(const std::string&, int& error) {
    return opened(error);
}

DirOpen ReadAhead::openSub(int& error) {
    return opened(error);
}

bool ReadAhead::nextEntry(const PassEntry*& entry) {
    if (passEnded_)
        return false;
    Record& r = take();
    if (r.type == Type::PassEnd) {
        closeLent(r);
        passEnded_ = true;
        denied_ = r.value != 0;
        return false;
    }
    PELLEX_ASSERT(r.type == Type::Entry || r.type == Type::Lent);
    if (r.type == Type::Lent)
        examineLent(r);
    entry = &r.pass;
    return true;
}

void ReadAhead::examineLent(Record& r) const {
    struct statx sx;
    int error = 0;
    const bool examined =
        DirListing::examineAt(r.fd, r.pass.entry.Name, want_, r.pass.entry, sx, error);
    // Gone since the read: as if never listed, as on the reader's side.
    r.pass.kind = examined ? PassEntry::Examined : PassEntry::Unexamined;
}

void ReadAhead::closeLent(Record& r) {
    if (r.fd >= 0) {
        PELLEX_ASSERT(lentOpen_ > 0);
        ::close(r.fd);
        --lentOpen_;
    }
    r.fd = -1;
}

bool ReadAhead::endFirstPass() {
    if (!passEnded_) {
        // Cut short: the reader ends the pass where it is; what it read beyond is
        // not needed.
        cut_.store(rowDir_, std::memory_order_relaxed);
        for (;;) {
            Record& r = take();
            PELLEX_ASSERT(r.type == Type::Entry || r.type == Type::Lent || r.type == Type::PassEnd);
            if (r.type == Type::PassEnd) {
                closeLent(r);
                denied_ = r.value != 0;
                break;
            }
        }
    }
    passEnded_ = false;
    return denied_;
}

bool ReadAhead::nextSub(uint32_t& others, std::string_view& name) {
    const Record& r = take();
    if (r.type != Type::Sub && r.type != Type::LastSub)
        throw std::logic_error("the read-ahead is out of step");
    others = r.others;
    if (r.type == Type::LastSub)
        return false;
    name = r.pass.entry.Name;
    return true;
}

} // namespace pellex
