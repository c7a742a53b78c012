#include "search/ReadAhead.h"

#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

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

ReadAhead::ReadAhead(const std::string& path, bool showHidden, unsigned want)
    : reader_(showHidden, want), want_(want) {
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
    // The copies of descriptors that went with a first pass not read to its end.
    for (auto& batch : batches_) {
        for (Record& r : batch->records) {
            if (r.type == Type::PassEnd)
                closeLent(r);
        }
    }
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
    if (lentFd_ >= 0) {
        ::close(lentFd_);
        --lentOpen_;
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
}

ReadAhead::Record& ReadAhead::take() {
    if (!reading_ || next_ == reading_->records.size())
        nextBatch();
    Record& r = reading_->records[next_++];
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
    return result;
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
