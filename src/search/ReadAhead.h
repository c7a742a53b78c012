// SPDX-License-Identifier: MIT
#pragma once

#include "search/DirReader.h"
#include "search/DirSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellex {

// The walk engine, from the disk up:
//
//   DirListing   one directory: names in large reads, statx on demand (platform/)
//   DirSource    what the tree walk asks of the file system, in walk order
//   DirReader    a DirSource on the calling thread
//   ReadAhead    a DirSource that runs a DirReader on a second thread and
//                replays its answers
//   PooledReader a DirSource for shares: a pool keeps many reads and statx
//                calls in flight (PooledReader.cpp)
//   TreeWalk     the row side: rows, totals, status, pumps and cancel
//                (TreeWalk.cpp; Search::searchTree picks the source)
//
// ReadAhead: a DirReader walks the whole tree in walk order (directory reads,
// statx, DOS attributes) ahead of the row side, handing over what it found in
// batches of records (their order, the descriptors and the threads: see
// ReadAhead.cpp). The row side asks for the same things in the same order as of
// a DirReader and gets the same answers. It may stop asking at any point (a
// cancel); destroying the ReadAhead then stops the reader within one entry. Where
// the row side keeps up with the reader, the reader lends it some of the statx
// calls, so that both cores share the look-ups.
class ReadAhead : public DirSource {
public:
    // Starts the second thread on the tree below path (ending in "/");
    // std::system_error when no thread can be had.
    ReadAhead(const std::string& path, bool showHidden, unsigned want,
              const WalkLimits& limits = {});
    ~ReadAhead() override;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // path is the one given to the constructor.
    DirOpen openStart(const std::string& path, int& error) override;
    DirOpen openSub(int& error) override;
    bool nextEntry(const PassEntry*& entry) override;
    bool endFirstPass() override;
    bool nextSub(uint32_t& others, std::string_view& name) override;
    void leave() override;
    size_t depth() const override { return rowDepth_; }
    uint64_t entriesRead() const override { return reader_.entriesRead(); }

    // Whether a second thread is worth having: more than one core to run on.
    static bool worthwhile();

private:
    // Lent: an entry of the first pass for the row side to examine.
    enum class Type : uint8_t { Open, Entry, Lent, PassEnd, Sub, LastSub };
    struct Record {
        Type type;
        uint8_t value = 0;   // Open: DirOpen; PassEnd: denied
        int error = 0;       // Open: the errno unless Opened
        int fd = -1;         // Lent: the copy of the directory's; PassEnd: the same, closed there
        uint32_t others = 0; // Sub: other second-pass entries before it; LastSub: after the last
        uint32_t nameOffset = 0, nameLength = 0;
        PassEntry pass; // Entry; its name lies in the batch's names
    };
    struct Batch {
        std::vector<Record> records;
        std::string names;
    };
    static constexpr size_t kBatches = 8;
    struct Stopped {};
    bool batchesAccounted() const; // with mutex_ held
    // The records as the row side takes them, against the order the reader
    // appends them in. Only PELLEX_ASSERT calls follows(), so a release build
    // neither keeps this up nor pays for it.
    struct RecordOrder {
        Type last = Type::Sub; // as if just before the start's Open
        bool opened = false;   // last is an Open that says Opened
        size_t depth = 0;      // Opens framed, less LastSubs
        int lentFd = -1;       // the copy the Lent records of this pass carry
        bool follows(const Record& r);
    };

    // Reader thread.
    void run(const std::string& start);
    void firstPass();
    Record& append(Type type, std::string_view name = {});
    void appended();
    void publish();
    bool lending();
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }

    // Row side.
    Record& take();
    void nextBatch();
    DirOpen opened(int& error);
    void examineLent(Record& r) const;
    void closeLent(Record& r);

    DirReader reader_;
    unsigned want_;

    std::mutex mutex_;
    std::condition_variable readyCv_, freeCv_;
    Batch* ready_[kBatches] = {}; // a ring: first_, then readyCount_ more
    size_t first_ = 0, readyCount_ = 0;
    std::vector<Batch*> free_;
    bool takerWaiting_ = false;
    bool putterWaiting_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> hungry_{false}; // the row side waits for records
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> cut_{0}; // the directory (1, 2, ... as opened) whose first pass ends now
    std::atomic<size_t> backlog_{0}; // readyCount_, for the reader to read without the lock
    std::atomic<int> lentOpen_{0};   // copies of descriptors not yet closed
    std::vector<std::unique_ptr<Batch>> batches_;

    // Reader thread only.
    Batch* filling_ = nullptr;
    uint64_t readerDir_ = 0;
    bool mayLend_ = false;
    int lentFd_ = -1; // a copy of the descriptor of the first pass, once lent
    std::chrono::steady_clock::time_point fillStart_;
    // Row side only.
    Batch* reading_ = nullptr;
    size_t next_ = 0;
    uint64_t rowDir_ = 0;
    bool passEnded_ = false;
    bool denied_ = false;
    size_t rowDepth_ = 0; // directories opened and not yet left
    RecordOrder order_;

    std::thread thread_; // last: started once everything above is there
};

} // namespace pellex
