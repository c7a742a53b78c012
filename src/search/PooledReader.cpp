// SPDX-License-Identifier: MIT
#include "search/PooledReader.h"

#include "platform/Assert.h"
#include "platform/DirListing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

// The pool. Every directory of the walk is a Node, made when its parent's
// listing is complete and numbered by its place in the walk (order: the
// indices of the sub-directories down from the start). Workers take the work
// nearest the row side in walk order first:
//
//   read     open the directory from its parent's descriptor, read all its
//            names, and examine the first of them as a DirReader would (with
//            the DOS sources) until no source can answer in this directory;
//            from then on the entries are independent of each other
//   examine  one statx of such an entry, on the directory's descriptor
//
// When a node's entries are all examined its sub-directories become nodes in
// turn (Done). The row side waits only for what it asks next: a node read, an
// entry examined, a node Done. So many reads and statx calls are in flight
// while the rows still come in walk order.
//
// Bounds. Reads ahead of the row side stop while the directories read and not
// yet passed by it hold kAheadCap entries, or while nodes and reads hold
// fdBudget_ descriptors; what the row side waits for is read regardless. A
// node keeps its descriptor while entries or sub-directories still need it;
// over the budget the one furthest ahead is set aside (closed), and a child
// opens it again by name from the start, checked to be the same directory.
// Out of descriptors, a read ahead is put back until the row side needs it,
// and the one it needs sets every idle descriptor aside and tries once more.
//
// Lifetime. A node is freed once the row side has left it (or will never enter
// it: the rest of a directory left early, a vanished one), no worker uses it,
// and its children are freed: a node's parent chain is always there. The pool
// itself is shared by the PooledReader and its workers: when the walk ends it
// waits a moment for them; a worker still in a call on a slow share ends on its
// own, and the last owner frees what is left.
//
// Threads. mutex_ guards the nodes' shared fields and the sets; a worker makes
// its calls without it, writing only the item or node it took. The row side's
// fields are its own. A failure on a worker (out of memory) stops the pool and
// is rethrown to the row side at its next wait.

namespace pellex {

namespace {

// Entries read ahead of the row side, at most (about 130 bytes each).
constexpr size_t kAheadCap = size_t(1) << 16;
constexpr size_t kMostFds = 256;
constexpr size_t kFewestFds = 4;
constexpr auto kWaitTick = std::chrono::milliseconds(50);
// How long the end of a walk waits for workers still in a call.
constexpr auto kShutdownWait = std::chrono::milliseconds(50);
constexpr unsigned kSlowDiskThreads = 16;
constexpr auto kSlowCall = std::chrono::milliseconds(1);

bool isShare(uint32_t type) {
    switch (type) {
    case 0x6969:     // nfs
    case 0x517b:     // smb
    case 0xff534d42: // cifs
    case 0xfe534d42: // smb3
    case 0x65735546: // fuse: sshfs, cloud mounts, virtiofs
    case 0x01021997: // 9p
    case 0x00c36400: // ceph
    case 0x0bd00bd0: // lustre
    case 0x5346414f: // afs
    case 0x6b414653: // kafs
    case 0x73757245: // coda
    case 0x564c:     // ncp
    case 0x01161970: // gfs2
    case 0x7461636f: // ocfs2
    case 0x13661366: // orangefs
    case 0x47504653: // gpfs
        return true;
    default:
        return false;
    }
}

} // namespace

class ReaderPool::Worker {
public:
    DirListing list;
};

unsigned PooledReader::threadsFor(const std::string& path) {
    struct statfs st;
    if (::statfs(path.c_str(), &st) != 0)
        return 0;
    if (isShare(uint32_t(st.f_type)))
        return kShareThreads;
    // A file system we do not know by name may still answer slowly.
    const auto start = std::chrono::steady_clock::now();
    struct statx sx;
    ::statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MTIME, &sx);
    return std::chrono::steady_clock::now() - start >= kSlowCall ? kSlowDiskThreads : 0;
}

PooledReader::PooledReader(const std::string& path, bool showHidden, unsigned want,
                           unsigned threads, bool oneLevel, const WalkLimits& limits)
    : pool_(std::make_shared<ReaderPool>(path, showHidden, want, oneLevel, limits)) {
    pool_->whileWaiting = &whileWaiting;
    pool_->start(threads);
}

PooledReader::~PooledReader() {
    pool_->shutdown();
}

ReaderPool::ReaderPool(const std::string& path, bool showHidden, unsigned want, bool oneLevel,
                       const WalkLimits& limits)
    : showHidden_(showHidden), want_(want), oneLevel_(oneLevel), limits_(limits) {
    struct rlimit limit;
    size_t most = kMostFds;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<size_t>(most, limit.rlim_cur > 64 ? (limit.rlim_cur - 32) / 2 : 0);
    fdBudget_ = std::max(most, kFewestFds);
    root_ = new Node;
    root_->name = path;
    queued_.insert(root_);
}

void ReaderPool::start(unsigned threads) {
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++alive_;
            }
            try {
                threads_.emplace_back([self = shared_from_this()] { self->work(); });
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                --alive_;
                throw;
            }
        }
    } catch (const std::system_error&) {
        if (threads_.empty())
            throw;
    }
}

// Workers in a call on a slow share finish it, see the stop and end; the last
// one frees the pool. The walk waits for them only a moment: on a local disk
// they are gone by then, and so are their descriptors.
void ReaderPool::shutdown() {
    halt_ = true; // a read under way stops at its next call
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    workCv_.notify_all();
    const bool ended = exitCv_.wait_for(lock, kShutdownWait, [this] { return alive_ == 0; });
    lock.unlock();
    // Joined when all have ended, so they have let go of the pool too.
    for (std::thread& t : threads_) {
        if (ended)
            t.join();
        else
            t.detach();
    }
}

ReaderPool::~ReaderPool() {
    // What is left: the parent chains make every node reachable from the start.
    std::vector<Node*> left;
    if (root_)
        left.push_back(root_);
    while (!left.empty()) {
        Node* n = left.back();
        left.pop_back();
        for (Node* c : n->children) {
            if (c)
                left.push_back(c);
        }
        if (n->fd >= 0)
            ::close(n->fd);
        delete n;
    }
}

// ---- Workers ----

void ReaderPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    try {
        Worker w;
        while (!stop_) {
            Task t;
            if (!pick(t)) {
                ++idle_;
                workCv_.wait(lock);
                --idle_;
                continue;
            }
            if (t.node->state == Node::State::Reading)
                read(w, t, lock);
            else
                examine(t, lock);
        }
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
        if (!failure_)
            failure_ = std::current_exception();
        stop_ = true;
        workCv_.notify_all();
        rowCv_.notify_all();
    }
    if (!lock.owns_lock())
        lock.lock();
    --alive_;
    exitCv_.notify_all();
}

bool ReaderPool::mayRead(const Node* n) const {
    // Tried again after running out of descriptors: once no other read holds one.
    if (n == wanted_)
        return !n->retried || reading_ == 0;
    return ahead_ < kAheadCap && openFds_ < fdBudget_;
}

// The work nearest the row side: an entry to examine or a directory to read.
bool ReaderPool::pick(Task& t) {
    Node* e = examinable_.empty() ? nullptr : *examinable_.begin();
    Node* q = queued_.empty() ? nullptr : *queued_.begin();
    if (q && !mayRead(q))
        q = wanted_ && wanted_->state == Node::State::Queued && mayRead(wanted_) ? wanted_
                                                                                 : nullptr;
    if (q && (!e || WalkOrder()(q, e))) {
        if (q->retried)
            setAside(0);
        queued_.erase(q);
        q->state = Node::State::Reading;
        ++q->busy;
        ++reading_;
        ++openFds_; // the read's own, until it hands it to the node
        t.node = q;
        if (Node* p = q->parent) {
            if (p->fd >= 0) {
                t.parentFd = p->fd;
                ++p->busy;
            } else {
                // Set aside: opened again by name, down from the start.
                t.parentFd = root_->fd;
                for (const Node* a = p; a->parent; a = a->parent)
                    t.steps.push_back(a->name);
                std::reverse(t.steps.begin(), t.steps.end());
            }
        }
        return true;
    }
    if (!e)
        return false;
    t.node = e;
    t.item = e->claimed++;
    ++e->busy;
    if (e->claimed == e->toExamine.size())
        examinable_.erase(e);
    return true;
}

int ReaderPool::reopenParent(const Task& t, int& error) const {
    const Node& p = *t.node->parent;
    int fd = t.parentFd;
    for (const std::string& step : t.steps) {
        int next = ::openat(fd, step.c_str(), kSubDirFlags);
        if (next < 0)
            error = errno;
        if (fd != t.parentFd)
            ::close(fd);
        if ((fd = next) < 0)
            break;
    }
    struct stat st;
    if (fd >= 0 && p.idKnown &&
        (::fstat(fd, &st) != 0 || st.st_dev != p.dev || st.st_ino != p.ino)) {
        ::close(fd);
        fd = -1;
    }
    // Not the directory it was: its sub-directories cannot be listed, as on one thread.
    if (fd < 0 && !outOfDescriptors(error))
        error = EBADF;
    return fd;
}

// The statx calls made for the first `end` items, and how many were refused.
std::pair<uint32_t, uint32_t> ReaderPool::examined(const std::vector<Item>& items, size_t end) {
    uint32_t tried = 0, refused = 0;
    for (size_t k = 0; k < end; ++k) {
        tried += items[k].need == Item::Examine;
        refused += items[k].refused;
    }
    return {tried, refused};
}

// What one statx of an entry found; an entry of no known type that is a
// directory is a sub-directory to walk.
void ReaderPool::noteExamined(Item& it, bool ok, int error) {
    if (ok) {
        it.pass.kind = PassEntry::Examined;
        it.dir = it.type == DT_UNKNOWN && (it.pass.entry.Attributes & kAttrDirectory) &&
                 !isDotName(it.pass.entry.Name);
    } else {
        it.pass.kind = PassEntry::Unexamined;
        it.refused = error == EACCES;
    }
}

void ReaderPool::read(Worker& w, Task& t, std::unique_lock<std::mutex>& lock) {
    Node& n = *t.node;
    Node* p = n.parent;
    lock.unlock();

    DirListing& list = w.list;
    int error = 0, reopened = -1;
    bool ok, limited = false;
    dev_t device = 0;
    if (!p) {
        ok = list.open(n.name);
        if (ok && limits_.oneFileSystem && deviceOf(list.fd(), device)) {
            lock.lock();
            rootDev_ = device;
            rootDevKnown_ = true;
            lock.unlock();
        }
    } else {
        const int base = t.steps.empty() ? t.parentFd : (reopened = reopenParent(t, error));
        // Another file system is listed, not entered: looked up without triggering
        // an automount, and not opened.
        limited = base >= 0 && limits_.oneFileSystem && rootDevKnown_ &&
                  deviceOfEntry(base, n.name.c_str(), device) && device != rootDev_;
        ok = !limited && base >= 0 && list.openAt(base, n.name.c_str());
    }
    if (!ok && !limited && error == 0)
        error = list.error();
    // Given up: the destructor, which waits for this, frees what is left.
    auto halted = [&] {
        if (!halt_.load(std::memory_order_relaxed))
            return false;
        list.close();
        if (reopened >= 0)
            ::close(reopened);
        lock.lock();
        return true;
    };
    if (halted())
        return;
    std::vector<Item> items;
    std::string names;
    bool searchDenied = false;
    int fd = -1;
    std::string scratch;
    const bool excludes = limits_.excludes();
    // Passed over unexamined, and never a sub-directory.
    auto excluded = [&](const Item& it) {
        return excludes && limits_.excluded(n.below, names.data() + it.nameOffset, scratch);
    };
    if (ok) {
        DirName d;
        while (list.nextName(d)) {
            Item& it = items.emplace_back();
            it.nameOffset = uint32_t(names.size());
            it.nameLength = uint32_t(d.Name.size());
            it.type = d.Type;
            names.append(d.Name);
            names += '\0';
        }
        entriesRead_.fetch_add(items.size(), std::memory_order_relaxed);
        // As on one thread while a DOS source may still answer here: in order,
        // with the sources. After that no entry depends on another.
        size_t i = 0;
        for (; i < items.size() && !list.nameDecidesHidden(); ++i) {
            if (halted())
                return;
            Item& it = items[i];
            const DirName d{std::string_view(names.data() + it.nameOffset, it.nameLength), it.type};
            it.done = true;
            if (excluded(it))
                continue;
            if (it.type == DT_DIR) {
                it.dir = !isDotName(d.Name);
                continue;
            }
            it.need = Item::Examine;
            noteExamined(it, list.examine(d, want_, it.pass.entry), list.error());
        }
        for (; i < items.size(); ++i) {
            Item& it = items[i];
            const std::string_view name(names.data() + it.nameOffset, it.nameLength);
            if (excluded(it)) {
                it.done = true;
            } else if (it.type == DT_DIR) {
                it.dir = !isDotName(name);
                it.done = true;
            } else if (!showHidden_ && (nameAttributes(name) & kAttrHidden)) {
                it.need = it.type == DT_UNKNOWN ? Item::Type : Item::None;
                it.done = it.need == Item::None;
            } else {
                it.need = Item::Examine;
            }
        }
        // With no entry to examine, whether they could be is asked of "." itself.
        if (halted())
            return;
        const bool mayBeSubs = std::any_of(items.begin(), items.end(), [](const Item& it) {
            return it.dir || it.need == Item::Type;
        });
        if (mayBeSubs && examined(items, items.size()).first == 0)
            searchDenied = list.searchDenied();
        fd = list.release();
    }

    lock.lock();
    --openFds_;
    --reading_;
    if (p) {
        if (t.steps.empty())
            --p->busy;
        if (reopened >= 0) {
            if (!p->dead && p->fd < 0 && p->childrenToOpen > 1) {
                p->fd = reopened;
                ++openFds_;
                holders_.insert(p);
            } else {
                ::close(reopened);
            }
        }
    }
    if (!ok && outOfDescriptors(error) && !n.dead && (&n != wanted_ || !n.retried)) {
        // Put back until the row side needs it; then once more with every idle
        // descriptor set aside.
        n.retried = &n == wanted_;
        fdBudget_ = std::max(kFewestFds, openFds_ > kFewestFds ? openFds_ - kFewestFds : 0);
        setAside(n.retried ? 0 : fdBudget_);
        n.state = Node::State::Queued;
        queued_.insert(&n);
        --n.busy;
        return;
    }
    n.opening = false;
    if (p) {
        --p->childrenToOpen;
        closeIfIdle(*p);
    }
    if (limited) {
        n.open = DirOpen::Limited;
        n.state = Node::State::Done;
    } else if (!ok) {
        n.open = p && vanishedError(error) ? DirOpen::Vanished : DirOpen::Failed;
        n.error = error;
        n.state = Node::State::Done;
    } else if (n.dead) {
        ::close(fd);
        n.state = Node::State::Done;
    } else {
        n.fd = fd;
        ++openFds_;
        if (p)
            holders_.insert(&n);
        n.searchDenied = searchDenied;
        n.items = std::move(items);
        n.names = std::move(names);
        n.cost = n.items.size();
        ahead_ += n.cost;
        for (size_t k = 0; k < n.items.size(); ++k) {
            if (!n.items[k].done)
                n.toExamine.push_back(uint32_t(k));
        }
        if (std::none_of(n.items.begin(), n.items.end(),
                         [](const Item& it) { return it.type == DT_UNKNOWN; }))
            listSubs(n);
        if (n.toExamine.empty()) {
            finishListing(n);
        } else {
            n.state = Node::State::Listed;
            examinable_.insert(&n);
            wake(n.toExamine.size());
        }
    }
    --n.busy;
    if (awaited_ == &n)
        rowCv_.notify_one();
    if (openFds_ > fdBudget_)
        setAside(fdBudget_);
    // A node put back for want of descriptors may now be read.
    if (reading_ == 0 && idle_ > 0 && wanted_ && wanted_->state == Node::State::Queued)
        workCv_.notify_one();
    tryFree(&n);
}

void ReaderPool::examine(Task& t, std::unique_lock<std::mutex>& lock) {
    Node& n = *t.node;
    Item& it = n.items[n.toExamine[t.item]];
    const char* name = n.names.data() + it.nameOffset;
    const int fd = n.fd;
    lock.unlock();
    if (it.need == Item::Type) {
        it.dir = DirListing::isDirectoryAt(fd, name);
    } else {
        struct statx sx;
        int error = 0;
        noteExamined(it,
                     DirListing::examineAt(fd, std::string_view(name, it.nameLength), want_,
                                           it.pass.entry, sx, error),
                     error);
    }
    lock.lock();
    it.done = true;
    --n.busy;
    if (++n.finished == n.toExamine.size() && !n.dead)
        finishListing(n);
    if (awaited_ == &it || awaited_ == &n)
        rowCv_.notify_one();
    tryFree(&n);
}

// The sub-directories of a node, as the second pass on one thread would find
// them, become nodes to read: as soon as the read gave every entry's type, else
// once the entries are examined.
void ReaderPool::listSubs(Node& n) {
    uint32_t others = 0;
    for (const Item& it : n.items) {
        if (!it.dir) {
            ++others;
            continue;
        }
        n.subs.push_back({others, uint32_t(n.subNames.size()), it.nameLength});
        n.subNames.append(n.names, it.nameOffset, it.nameLength);
        others = 0;
    }
    n.othersAfter = others;
    n.hadSubs = !n.subs.empty();
    n.subsKnown = true;
    if (oneLevel_)
        return;
    n.children.reserve(n.subs.size());
    // Deep enough: listed, never read.
    const bool stop = limits_.stopsAt(n.depth + 1);
    for (uint32_t k = 0; k < n.subs.size(); ++k) {
        Node* c = new Node;
        c->parent = &n;
        c->order = n.order;
        c->order.push_back(k);
        c->name.assign(n.subNames, n.subs[k].nameOffset, n.subs[k].nameLength);
        c->depth = n.depth + 1;
        if (limits_.needsPaths())
            c->below = n.below + c->name + '/';
        n.children.push_back(c);
        if (stop) {
            c->open = DirOpen::Limited;
            c->state = Node::State::Done;
            c->opening = false;
        } else {
            queued_.insert(c);
        }
    }
    n.liveChildren = n.subs.size();
    n.childrenToOpen = stop ? 0 : n.subs.size();
    if (!stop)
        wake(n.subs.size());
}

// All entries of a node examined. Where every statx was refused (or, with none
// to make, "." refused a look-up), the directory has no sub-directories to walk.
void ReaderPool::finishListing(Node& n) {
    std::tie(n.tried, n.refused) = examined(n.items, n.items.size());
    if (!n.subsKnown)
        listSubs(n);
    // The one-level walk lists the sub-directories all the same.
    if (!oneLevel_ && (n.tried > 0 ? n.refused == n.tried : n.hadSubs && n.searchDenied)) {
        for (Node* c : n.children) {
            if (c)
                kill(c);
        }
        n.subs.clear();
        n.othersAfter = 0;
    }
    n.state = Node::State::Done;
    if (n.passed)
        release(n);
    closeIfIdle(n);
}

// A descriptor no longer needed: entries examined, sub-directories opened.
void ReaderPool::closeIfIdle(Node& n) {
    if (&n != root_ && n.fd >= 0 && n.busy == 0 && n.state == Node::State::Done &&
        n.childrenToOpen == 0)
        closeFd(n);
}

// Over the budget: the descriptors kept only for sub-directories still to open,
// furthest ahead first.
void ReaderPool::setAside(size_t keep) {
    std::vector<Node*> idle;
    for (auto i = holders_.rbegin(); i != holders_.rend() && openFds_ - idle.size() > keep; ++i) {
        if ((*i)->busy == 0 && (*i)->state == Node::State::Done)
            idle.push_back(*i);
    }
    for (Node* n : idle) {
        // Which directory it was, for opening it again: asked only now, since on a
        // share it costs a round trip.
        struct stat st;
        n->idKnown = ::fstat(n->fd, &st) == 0;
        n->dev = st.st_dev;
        n->ino = st.st_ino;
        closeFd(*n);
    }
}

void ReaderPool::wake(size_t tasks) {
    if (idle_ == 0)
        return;
    if (tasks >= idle_) {
        workCv_.notify_all();
    } else {
        for (size_t i = 0; i < tasks; ++i)
            workCv_.notify_one();
    }
}

// ---- Both sides, with mutex_ held ----

void ReaderPool::closeFd(Node& n) {
    ::close(n.fd);
    n.fd = -1;
    --openFds_;
    holders_.erase(&n);
}

// The entries of a node, once the row side has passed them.
void ReaderPool::release(Node& n) {
    ahead_ -= n.cost;
    n.cost = 0;
    std::vector<Item>().swap(n.items);
    std::string().swap(n.names);
    std::vector<uint32_t>().swap(n.toExamine);
}

// A node the row side will not enter, with all below it.
void ReaderPool::kill(Node* n) {
    for (Node* c : n->children) {
        if (c)
            kill(c);
    }
    if (n->state == Node::State::Queued)
        queued_.erase(n);
    examinable_.erase(n);
    n->dead = true;
    tryFree(n);
}

void ReaderPool::tryFree(Node* n) {
    bool freed = false;
    while (n && n->dead && n->busy == 0 && n->liveChildren == 0 &&
           n->state != Node::State::Reading) {
        Node* p = n->parent;
        release(*n);
        if (n->fd >= 0)
            closeFd(*n);
        queued_.erase(n);
        examinable_.erase(n);
        if (p) {
            p->children[n->order.back()] = nullptr;
            --p->liveChildren;
            if (n->opening)
                --p->childrenToOpen;
        }
        if (n == wanted_)
            wanted_ = nullptr;
        if (n == root_)
            root_ = nullptr;
        delete n;
        freed = true;
        if (p)
            closeIfIdle(*p);
        n = p;
    }
    // Room ahead again, maybe.
    if (freed && idle_ > 0 && !queued_.empty())
        workCv_.notify_one();
}

// ---- Row side ----

template <class Ready>
void ReaderPool::waitFor(std::unique_lock<std::mutex>& lock, const void* awaited, Ready&& ready) {
    auto told = std::chrono::steady_clock::now();
    while (!ready()) {
        if (failure_)
            std::rethrow_exception(failure_);
        if (stop_)
            throw std::logic_error("the pool stopped before the walk");
        awaited_ = awaited;
        rowCv_.wait_for(lock, kWaitTick);
        awaited_ = nullptr;
        const auto now = std::chrono::steady_clock::now();
        if (whileWaiting && *whileWaiting && now - told >= kWaitTick) {
            lock.unlock();
            (*whileWaiting)();
            lock.lock();
            told = now;
        }
    }
}

DirOpen ReaderPool::entered(Node* n, int& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = n;
    if (n->state == Node::State::Queued)
        workCv_.notify_one();
    waitFor(lock, n,
            [n] { return n->state == Node::State::Listed || n->state == Node::State::Done; });
    wanted_ = nullptr;
    if (!framed(n->open)) {
        const DirOpen open = n->open;
        kill(n);
        return open;
    }
    stack_.push_back(n);
    if (n->open == DirOpen::Failed)
        error = n->error;
    return n->open;
}

DirOpen ReaderPool::openStart(const std::string&, int& error) {
    return entered(root_, error);
}

DirOpen ReaderPool::openSub(int& error) {
    Node* top = stack_.back();
    PELLEX_ASSERT(top->nextSub > 0 && top->nextSub <= top->children.size());
    Node* child;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        child = top->children[top->nextSub - 1];
    }
    return entered(child, error);
}

bool ReaderPool::nextEntry(const PassEntry*& entry) {
    Node* n = stack_.back();
    if (n->cursor == n->items.size())
        return false;
    Item& it = n->items[n->cursor];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitFor(lock, &it, [&it] { return it.done; });
    }
    it.pass.entry.Name = std::string_view(n->names.data() + it.nameOffset, it.nameLength);
    ++n->cursor;
    entry = &it.pass;
    return true;
}

bool ReaderPool::endFirstPass() {
    Node* n = stack_.back();
    std::unique_lock<std::mutex> lock(mutex_);
    const bool whole = n->cursor == n->items.size();
    // Cut short: as on one thread, from the entries examined up to here; with one
    // examined that decides, and no more need be waited for than the
    // sub-directories.
    const auto [tried, refused] = examined(n->items, whole ? 0 : n->cursor);
    const bool decided = !whole && tried > 0;
    waitFor(lock, n,
            [n, decided] { return n->state == Node::State::Done || (decided && n->subsKnown); });
    if (decided)
        n->denied = refused == tried;
    else if (n->tried > 0)
        n->denied = n->refused == n->tried;
    else
        n->denied = n->hadSubs && n->searchDenied;
    if (n->state == Node::State::Done) {
        release(*n);
        if (idle_ > 0 && !queued_.empty())
            workCv_.notify_one();
    } else {
        n->passed = true; // released once its last entry is examined
    }
    return n->denied;
}

bool ReaderPool::allRefused() {
    const Node* n = stack_.back();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto [tried, refused] = examined(n->items, n->cursor);
    return tried > 0 && refused == tried;
}

void ReaderPool::waitForSubs() {
    Node* n = stack_.back();
    std::unique_lock<std::mutex> lock(mutex_);
    waitFor(lock, n, [n] { return n->subsKnown; });
}

bool ReaderPool::nextSub(uint32_t& others, std::string_view& name) {
    Node* n = stack_.back();
    if (n->denied || n->nextSub >= n->subs.size()) {
        others = n->denied ? 0 : n->othersAfter;
        return false;
    }
    const SubDir& s = n->subs[n->nextSub++];
    others = s.othersBefore;
    name = std::string_view(n->subNames).substr(s.nameOffset, s.nameLength);
    return true;
}

void ReaderPool::leave() {
    Node* n = stack_.back();
    stack_.pop_back();
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t k = n->nextSub; k < n->children.size(); ++k) {
        if (n->children[k])
            kill(n->children[k]);
    }
    n->dead = true;
    tryFree(n);
}

} // namespace pellex
