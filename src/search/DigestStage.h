// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ContentDigest.h"
#include "search/ListingStore.h"
#include "search/RowSink.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pellex {

class SearchStatus;

// Puts the content checksum into each file row on its way from a walk to where
// its rows go. A thread per core reads the files while the walk goes on; the
// rows reach the next sink on the walk's thread, in listing order. A regular
// file that cannot be read, or changes while it is read, gets no checksum and
// is reported to the status once.
class DigestStage : public RowSink {
public:
    // threads: 0 for one per core. When no thread can be started the files are
    // read on the caller's thread.
    DigestStage(DigestKind kind, RowSink& next, SearchStatus* status, unsigned threads = 0);
    ~DigestStage() override;
    DigestStage(const DigestStage&) = delete;
    DigestStage& operator=(const DigestStage&) = delete;

    void row(const ListingRow& texts, const RowFacts& facts) override;
    // Waits for the files still being read and hands on their rows. After a
    // cancel only the rows up to the first unfinished one go on; the listing is
    // then a prefix of the whole, as a cancelled walk's is.
    void finish();

private:
    struct Pending;
    void work(FileDigester& digester);
    // Hands on the finished rows at the front; with wait, at least one.
    void deliver(std::unique_lock<std::mutex>& lock, bool wait);
    void hash(FileDigester& digester, Pending& p);
    bool cancelled();

    DigestKind kind_;
    RowSink& next_;
    SearchStatus* status_;
    std::unique_ptr<FileDigester> inline_; // without threads
    std::mutex mutex_;
    std::condition_variable workAdded_, workDone_;
    std::deque<std::unique_ptr<Pending>> queue_;
    size_t nextJob_ = 0; // index in queue_ of the first row no thread has taken
    size_t heldBytes_ = 0;
    // Who sleeps: a wake-up costs a system call, made only for a sleeper.
    unsigned idleThreads_ = 0;
    bool waiting_ = false; // the walk's thread waits for a row
    std::atomic<bool> stop_{false};
    bool cancelled_ = false;
    std::vector<std::thread> threads_;
};

} // namespace pellex
