// SPDX-License-Identifier: MIT
#include "search/DigestStage.h"

#include "platform/DirListing.h"
#include "search/Search.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace pellex {

namespace {

// Rows held at once: enough to keep every core reading small files while one
// large file is read, few enough that memory stays small.
constexpr size_t kMaxHeldRows = 4096;
// Counts the texts of the rows in the queue. A row is added first and the limits applied after, so
// one row can pass them for a moment.
constexpr size_t kMaxHeldBytes = size_t(16) << 20;

} // namespace

// A row copied out of the walk's buffers, with what its file's read gave.
struct DigestStage::Pending {
    std::string bytes; // the row's texts, then the path and the name
    // Running end offsets into bytes: ends of 5, 5, 9 make part(0) bytes 0 to 4, part(1) empty and
    // part(2) bytes 5 to 8.
    std::array<uint32_t, ColumnCount + 2> ends{};
    RowFacts facts;
    DirEntry entry;
    bool wanted = false; // a regular file whose content is read
    // Set under the mutex once outcome, error and hex are final; until then those three belong to
    // the thread that reads the file.
    bool done = false;
    FileDigester::Outcome outcome = FileDigester::Outcome::NotRegular;
    int error = 0;
    std::string hex;

    // A read the cancel stopped leaves a row that never goes on.
    bool deliverable() const {
        return done && !(outcome == FileDigester::Outcome::Unreadable && error == ECANCELED);
    }
    std::string_view part(size_t i) const {
        const uint32_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(bytes).substr(from, ends[i] - from);
    }
    std::string path() const { return std::string(part(ColumnCount)); }
};

DigestStage::DigestStage(DigestKind kind, RowSink& next, SearchStatus* status, unsigned threads)
    : kind_(kind), next_(next), status_(status) {
    // hardware_concurrency() may return 0 when it can't tell, hence the floor of one.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    try {
        for (unsigned i = 0; i < threads; ++i) {
            auto digester = std::make_shared<FileDigester>(kind);
            threads_.emplace_back([this, digester] { work(*digester); });
        }
    } catch (const std::system_error&) {
    }
    // A system that refuses more threads leaves the stage with those already started; with none,
    // row() reads the files itself.
    if (threads_.empty())
        inline_ = std::make_unique<FileDigester>(kind);
}

// Rows still queued are dropped here, not passed on, so finish() has to come first.
DigestStage::~DigestStage() {
    {
        // Set under the mutex, so a worker can't miss the wake-up between its check of stop_ and
        // its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    workAdded_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void DigestStage::row(const ListingRow& texts, const RowFacts& facts) {
    auto p = std::make_unique<Pending>();
    size_t size = facts.path.size() + facts.name.size();
    for (int c = 0; c < ColumnCount; ++c)
        size += texts.field(Column(c)).size();
    p->bytes.reserve(size);
    for (int c = 0; c < ColumnCount; ++c) {
        p->bytes += texts.field(Column(c));
        p->ends[size_t(c)] = uint32_t(p->bytes.size());
    }
    p->bytes += facts.path;
    p->ends[ColumnCount] = uint32_t(p->bytes.size());
    p->bytes += facts.name;
    p->ends[ColumnCount + 1] = uint32_t(p->bytes.size());
    p->facts = facts;
    if (facts.entry) {
        p->entry = *facts.entry;
        p->wanted = facts.kind == RowKind::File && S_ISREG(p->entry.Mode);
    }
    // A row with nothing to read is ready at once but still queues, which keeps the output in the
    // walk's order.
    p->done = !p->wanted;

    std::unique_lock<std::mutex> lock(mutex_);
    heldBytes_ += p->bytes.size();
    // The reference outlives the move, as the queue owns the same heap object, but deliver() may
    // free it.
    Pending& added = *p;
    queue_.push_back(std::move(p));
    if (added.wanted) {
        if (inline_) {
            lock.unlock();
            hash(*inline_, added);
            lock.lock();
            // A busy worker needs no wake-up: it looks through the queue again before it sleeps.
            added.done = true;
        } else if (idleThreads_ > 0) {
            workAdded_.notify_one();
        }
    }
    deliver(lock, false);
    // The check of cancelled_ ends the loop: a front row whose read was cancelled never leaves the
    // queue.
    while (!cancelled_ && (queue_.size() >= kMaxHeldRows || heldBytes_ >= kMaxHeldBytes))
        deliver(lock, true);
}

void DigestStage::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty() && !cancelled_)
        deliver(lock, true);
    deliver(lock, false);
    if (queue_.empty())
        return;
    // Cancelled: the rest is dropped once no thread reads for it; the threads
    // stop at their next read.
    waiting_ = true;
    workDone_.wait(lock, [&] {
        // Rows before nextJob_ may still be in a worker's hands, so clearing the queue earlier
        // would free them during a read.
        for (size_t i = 0; i < nextJob_ && i < queue_.size(); ++i)
            if (!queue_[i]->done)
                return false;
        return true;
    });
    waiting_ = false;
    queue_.clear();
    nextJob_ = 0;
    heldBytes_ = 0;
}

// Runs on the caller's thread without the mutex. Once true it stays true, and stop_ ends the reads
// under way.
bool DigestStage::cancelled() {
    if (!cancelled_ && status_ && status_->cancelRequested()) {
        cancelled_ = true;
        stop_ = true;
    }
    return cancelled_;
}

// Passes finished rows on from the front until it meets an unfinished one. With wait, it first
// waits for the front row. Enters and leaves with the lock held, but releases it around calls to
// status_ and next_.
void DigestStage::deliver(std::unique_lock<std::mutex>& lock, bool wait) {
    if (wait && !queue_.empty() && !queue_.front()->done) {
        // The walk waits for a file: the caller's window stays alive meanwhile.
        bool shown = false;
        while (!queue_.front()->done) {
            waiting_ = true;
            const bool done = workDone_.wait_for(lock, std::chrono::milliseconds(50),
                                                 [&] { return queue_.front()->done; });
            waiting_ = false;
            if (done)
                break;
            lock.unlock();
            if (status_) {
                if (!shown)
                    status_->setStatusText(queue_.front()->part(ColumnCount));
                shown = true;
                status_->pump();
            }
            const bool stop = cancelled();
            lock.lock();
            if (stop)
                return;
        }
    }
    while (!queue_.empty() && queue_.front()->deliverable()) {
        std::unique_ptr<Pending> p = std::move(queue_.front());
        queue_.pop_front();
        // Indexes shift down with the pop: with nextJob_ at 3, the next candidate moves from index
        // 3 to 2. It is 0 when no worker has gone past this row.
        if (nextJob_ > 0)
            --nextJob_;
        heldBytes_ -= p->bytes.size();
        lock.unlock();
        // Views into p, which is freed at the end of this pass.
        std::string_view fields[ColumnCount];
        for (size_t c = 0; c < ColumnCount; ++c)
            fields[c] = p->part(c);
        ListingRow texts = ListingRow::fromColumns(fields);
        RowFacts facts = p->facts;
        facts.path = p->part(ColumnCount);
        facts.name = p->part(ColumnCount + 1);
        // The copied facts still point at the caller's entry, so they are turned to the row's own
        // copy.
        if (facts.entry) {
            p->entry.Name = facts.name;
            facts.entry = &p->entry;
        }
        // Failures are reported here rather than by the worker, so they come on the caller's
        // thread and in row order. The row goes on with an empty checksum.
        if (p->wanted) {
            texts.checksum = p->hex;
            facts.digest = p->hex;
            if (status_ && p->outcome == FileDigester::Outcome::Unreadable)
                status_->checksumFailed(facts.path, p->error, false);
            else if (status_ && p->outcome == FileDigester::Outcome::Changed)
                status_->checksumFailed(facts.path, 0, true);
        }
        try {
            next_.row(texts, facts);
        } catch (...) {
            lock.lock();
            throw;
        }
        lock.lock();
    }
}

// Called without the mutex, so that other reads and deliveries go on meanwhile.
void DigestStage::hash(FileDigester& digester, Pending& p) {
    const std::string path = p.path();
    p.outcome = digester.digest(AT_FDCWD, path.c_str(), p.hex, p.error, &stop_);
    if (p.outcome != FileDigester::Outcome::Done)
        p.hex.clear();
}

void DigestStage::work(FileDigester& digester) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (nextJob_ < queue_.size() && !queue_[nextJob_]->wanted)
            ++nextJob_;
        if (stop_)
            return;
        if (nextJob_ >= queue_.size()) {
            ++idleThreads_;
            // Needs no predicate: after any wake-up, even a spurious one, the loop checks the
            // queue and stop_ afresh.
            workAdded_.wait(lock);
            --idleThreads_;
            continue;
        }
        // Moving nextJob_ under the mutex gives the row to this thread alone. It stays in the
        // queue until done is set, so the reference holds while unlocked.
        Pending& p = *queue_[nextJob_++];
        lock.unlock();
        hash(digester, p);
        lock.lock();
        p.done = true;
        if (waiting_)
            workDone_.notify_all();
    }
}

} // namespace pellex
