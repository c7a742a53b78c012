// SPDX-License-Identifier: MIT
#pragma once

#include "search/DirSource.h"
#include "search/WalkLimits.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellex {

// The pool behind a PooledReader, shared with its worker threads: a walk that
// ends does not wait for a call still out on a slow share, and the last thread
// to let go frees it (how: PooledReader.cpp).
class ReaderPool : public std::enable_shared_from_this<ReaderPool> {
public:
    // oneLevel: the start only; its sub-directories are listed, not read.
    ReaderPool(const std::string& path, bool showHidden, unsigned want, bool oneLevel,
               const WalkLimits& limits);
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;
    // std::system_error when not one thread can be had.
    void start(unsigned threads);
    // Stops the workers; waits a moment for them, then leaves the rest to end
    // on their own.
    void shutdown();

    // path is the one given to the constructor.
    DirOpen openStart(const std::string& path, int& error);
    DirOpen openSub(int& error);
    bool nextEntry(const PassEntry*& entry);
    bool endFirstPass();
    bool nextSub(uint32_t& others, std::string_view& name);
    void leave();
    size_t depth() const { return stack_.size(); }
    bool allRefused();
    void waitForSubs();
    // Called now and then while the row side waits; the reader's own.
    const std::function<void()>* whileWaiting = nullptr;
    uint64_t entriesRead() const { return entriesRead_.load(std::memory_order_relaxed); }

private:
    struct Item {
        PassEntry pass; // its Name is set when the row side takes it
        uint32_t nameOffset = 0, nameLength = 0;
        unsigned char type = 0; // from the directory read
        enum Need : uint8_t { None, Examine, Type } need = None;
        bool done = false;    // its statx, if it needs one, is made
        bool refused = false; // the statx was refused (EACCES)
        bool dir = false;     // a sub-directory to walk
    };
    struct SubDir {
        uint32_t othersBefore, nameOffset, nameLength;
    };
    struct Node {
        Node* parent = nullptr;
        std::vector<uint32_t> order; // the sub-directory indices down from the start
        std::string name;            // in the parent; the start: its path
        uint32_t depth = 0;          // the start's is 0
        std::string below;           // its path below the start, for path globs
        enum class State : uint8_t { Queued, Reading, Listed, Done } state = State::Queued;
        DirOpen open = DirOpen::Opened;
        int error = 0;
        int fd = -1; // -1: not open, or set aside
        bool idKnown = false;
        dev_t dev = 0;
        ino_t ino = 0;
        bool searchDenied = false; // "." refused a look-up (asked only where no entry was)
        bool retried = false;      // once more after running out of descriptors
        std::vector<Item> items;   // every name of the directory, in listing order
        std::string names;
        std::vector<uint32_t> toExamine; // items left to the workers, in order
        size_t claimed = 0, finished = 0;
        std::vector<SubDir> subs;
        std::string subNames;
        uint32_t othersAfter = 0;
        uint32_t tried = 0, refused = 0; // statx calls of the whole pass
        bool hadSubs = false;
        bool subsKnown = false;      // subs and children are made
        bool passed = false;         // the row side's first pass is over
        std::vector<Node*> children; // per sub-directory; null once freed
        size_t childrenToOpen = 0, liveChildren = 0;
        bool opening = true; // its read has not yet opened it, nor will
        int busy = 0;        // workers using it
        bool dead = false;   // left by the row side, or never to be entered
        size_t cost = 0;     // entries held against the read-ahead cap
        // Row side.
        size_t cursor = 0, nextSub = 0;
        bool denied = false;
    };
    struct WalkOrder {
        bool operator()(const Node* a, const Node* b) const { return a->order < b->order; }
    };
    struct Task {
        Node* node = nullptr;
        size_t item = 0; // which of toExamine, when the node is Listed
        int parentFd = -1;
        std::vector<std::string> steps; // down from the start to a set-aside parent
    };
    class Worker;

    static std::pair<uint32_t, uint32_t> examined(const std::vector<Item>& items, size_t end);
    static void noteExamined(Item& it, bool ok, int error);

    // Workers.
    void work();
    bool pick(Task& t);
    bool mayRead(const Node* n) const;
    void read(Worker& w, Task& t, std::unique_lock<std::mutex>& lock);
    void examine(Task& t, std::unique_lock<std::mutex>& lock);
    int reopenParent(const Task& t, int& error) const;
    void listSubs(Node& n);
    void finishListing(Node& n);
    void closeIfIdle(Node& n);
    void setAside(size_t keep);
    void wake(size_t tasks);

    // Both, with mutex_ held.
    void kill(Node* n);
    void tryFree(Node* n);
    void closeFd(Node& n);
    void release(Node& n);

    // Row side.
    // Waits, calling whileWaiting now and then, until ready(); awaited is the
    // item or node whose change the workers signal.
    template <class Ready>
    void waitFor(std::unique_lock<std::mutex>& lock, const void* awaited, Ready&& ready);
    DirOpen entered(Node* n, int& error);

    bool showHidden_;
    unsigned want_;
    bool oneLevel_;
    const WalkLimits limits_;
    dev_t rootDev_ = 0; // with oneFileSystem, once the start is read
    bool rootDevKnown_ = false;

    std::mutex mutex_;
    std::condition_variable workCv_, rowCv_, exitCv_;
    size_t alive_ = 0; // workers not yet ended
    std::set<Node*, WalkOrder> queued_, examinable_, holders_;
    Node* root_ = nullptr;
    Node* wanted_ = nullptr;        // what the row side waits for
    const void* awaited_ = nullptr; // what the row side waits for, if it does
    bool stop_ = false;
    size_t idle_ = 0;
    size_t ahead_ = 0;   // entries held by directories read and not yet passed
    size_t openFds_ = 0; // descriptors of nodes, and of reads under way
    size_t reading_ = 0; // reads under way
    size_t fdBudget_ = 0;
    std::exception_ptr failure_;
    std::atomic<uint64_t> entriesRead_{0};
    std::atomic<bool> halt_{false}; // the destructor waits: no more calls

    // Row side only.
    std::vector<Node*> stack_;

    std::vector<std::thread> threads_;
};

// A DirSource for file systems where every call is a round trip (network
// shares, FUSE): a pool of threads keeps many directory reads and statx calls
// in flight, ahead of the row side, which gets the same answers in the same
// order as from a DirReader.
class PooledReader : public DirSource {
public:
    // Starts `threads` workers on the tree below path (ending in "/");
    // std::system_error when not one thread can be had.
    // oneLevel: the start only, for the one-level walk, which lists its
    // sub-directories (nextSub after waitForSubs) without entering them.
    PooledReader(const std::string& path, bool showHidden, unsigned want, unsigned threads,
                 bool oneLevel = false, const WalkLimits& limits = {});
    ~PooledReader() override;
    PooledReader(const PooledReader&) = delete;
    PooledReader& operator=(const PooledReader&) = delete;

    // path is the one given to the constructor.
    DirOpen openStart(const std::string& path, int& error) override {
        return pool_->openStart(path, error);
    }
    DirOpen openSub(int& error) override { return pool_->openSub(error); }
    bool nextEntry(const PassEntry*& entry) override { return pool_->nextEntry(entry); }
    bool endFirstPass() override { return pool_->endFirstPass(); }
    bool nextSub(uint32_t& others, std::string_view& name) override {
        return pool_->nextSub(others, name);
    }
    void leave() override { pool_->leave(); }
    size_t depth() const override { return pool_->depth(); }
    uint64_t entriesRead() const override { return pool_->entriesRead(); }

    // For the one-level walk: every statx of the first pass so far was refused,
    // as DirReader::allRefused() says.
    bool allRefused() { return pool_->allRefused(); }
    // Until nextSub can answer without endFirstPass: the sub-directories even
    // where the entries could not be examined.
    void waitForSubs() { pool_->waitForSubs(); }

    // The workers worth having for the tree below path: 0 where a call costs
    // little (a local disk), else as many as keep a share's round trips busy.
    static unsigned threadsFor(const std::string& path);
    // Workers for a file system where each call is a round trip: enough to keep
    // a share's server busy without flooding it.
    static constexpr unsigned kShareThreads = 64;

private:
    std::shared_ptr<ReaderPool> pool_;
};

} // namespace pellex
