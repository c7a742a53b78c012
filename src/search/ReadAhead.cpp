#include "search/ReadAhead.h"

#include <sched.h>
#include <stdexcept>

namespace pellex {

namespace {

// A batch is handed over full, or to a row side that waits once it is a moment
// old, so a slow file system still shows progress. Handing over less at a time
// costs both threads a wake-up per batch, which the walk of a fast disk notices.
constexpr size_t kBatchRecords = 256;
constexpr size_t kBatchNameBytes = size_t(16) << 10;
constexpr auto kHungryAge = std::chrono::milliseconds(5);

} // namespace

bool ReadAhead::worthwhile() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) <= 1)
        return false;
    return std::thread::hardware_concurrency() > 1;
}

ReadAhead::ReadAhead(const std::string& path, bool showHidden, unsigned want)
    : reader_(showHidden, want) {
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
    while (!stopping() && cut_.load(std::memory_order_relaxed) != dir && reader_.nextEntry(e)) {
        Record& r = append(Type::Entry, e->kind == PassEntry::Examined ? e->entry.Name : "");
        r.pass = *e; // its name is taken from the batch
        appended();
    }
    if (stopping())
        throw Stopped{};
    append(Type::PassEnd).value = reader_.endFirstPass();
    appended();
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
    next_ = 0;
}

ReadAhead::Record& ReadAhead::take() {
    if (!reading_ || next_ == reading_->records.size())
        nextBatch();
    Record& r = reading_->records[next_++];
    if (r.type == Type::Entry || r.type == Type::Sub)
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
    const Record& r = take();
    if (r.type == Type::PassEnd) {
        passEnded_ = true;
        denied_ = r.value != 0;
        return false;
    }
    entry = &r.pass;
    return true;
}

bool ReadAhead::endFirstPass() {
    if (!passEnded_) {
        // Cut short: the reader ends the pass where it is; what it read beyond is
        // not needed.
        cut_.store(rowDir_, std::memory_order_relaxed);
        for (;;) {
            const Record& r = take();
            if (r.type == Type::PassEnd) {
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
