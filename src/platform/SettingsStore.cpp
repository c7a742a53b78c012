#include "platform/SettingsStore.h"

#include "platform/HexWord.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace pellex {

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Far above anything the program stores; a larger file is not ours to read whole.
constexpr off_t kMaxFileSize = off_t(16) << 20;

bool sameKey(std::string_view a, std::string_view b) {
    // SettingsStore key and value names compare without regard to ASCII case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string at s[pos]; on success pos is just past the closing quote.
std::optional<std::string> unquote(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\') {
            if (++i >= s.size())
                return std::nullopt;
            switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
            }
        } else {
            out += c;
        }
    }
    return std::nullopt; // cut off before the closing quote
}

std::optional<SettingsStore::Value> parseValue(std::string_view line) {
    size_t pos = 0;
    auto name = unquote(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    std::string_view rest = line.substr(pos + 1);
    SettingsStore::Value v;
    v.name = std::move(*name);
    constexpr std::string_view kDword = "dword:";
    if (rest.substr(0, kDword.size()) == kDword) {
        std::string_view hex = rest.substr(kDword.size());
        // Exactly eight digits, so a line cut short is not misread as a smaller number.
        auto n = hex.size() == 8 ? hexWord(hex) : std::nullopt;
        if (!n)
            return std::nullopt;
        v.dword = *n;
        return v;
    }
    size_t spos = 0;
    auto text = unquote(rest, spos);
    if (!text || spos != rest.size())
        return std::nullopt;
    v.isString = true;
    v.text = std::move(*text);
    return v;
}

std::string dirOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool makeDirs(const std::string& dir) {
    if (dir.empty())
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    auto slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Reads a regular file (also through a link) of at most kMaxFileSize bytes.
// Anything else, such as a FIFO or a device in its place, reads as missing and
// is never opened in a way that could block or have an effect.
bool readAll(const std::string& path, std::string& out) {
    out.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    // Checked again on what was opened: the name may point elsewhere by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || out.size() + size_t(n) > size_t(kMaxFileSize))
            break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return n == 0;
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: the settings file itself or, through any symbolic
// links (dotfile managers keep the file elsewhere), the file they lead to, so
// the links stay links.
std::string saveTarget(const std::string& path) {
    std::string p = path;
    char target[PATH_MAX];
    for (int hops = 0; hops < 40; ++hops) {
        ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target)
            break;
        std::string next(target, size_t(n));
        p = next.front() == '/' ? next : dirOf(p) + "/" + next;
    }
    return p;
}

// Removes what a save killed half way left behind: name.XXXXXX as mkstemp makes it.
void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const struct dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry.size() != name.size() + 7 || entry.substr(0, name.size()) != name ||
            entry[name.size()] != '.')
            continue;
        std::string_view tail = entry.substr(name.size() + 1);
        if (!std::all_of(tail.begin(), tail.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

std::vector<SettingsStore::Key> load(const std::string& file) {
    std::string text;
    if (!readAll(file, text))
        return {};
    return SettingsStore::parse(text);
}

class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing drops the lock
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace

SettingsStore::SettingsStore() : file_(filePath()) {}

SettingsStore::~SettingsStore() {
    if (open_)
        closeKey();
}

std::string SettingsStore::filePath() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "") + "/.config";
    }
    return base + "/Trelm/Pellex.reg";
}

std::vector<SettingsStore::Key> SettingsStore::parse(std::string_view text) {
    std::vector<Key> keys;
    // Lookups by folded name keep a large or hostile file linear to read: a
    // search through the list for every line took minutes on a file of 2 MB.
    std::unordered_map<std::string, size_t> keyAt;
    std::vector<std::unordered_map<std::string, size_t>> valueAt;
    constexpr size_t kNone = size_t(-1);
    size_t cur = kNone;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view path = line.substr(1, line.size() - 2);
            cur = kNone;
            if (path.substr(0, kRoot.size()) != kRoot)
                continue; // another hive: not ours
            path.remove_prefix(kRoot.size());
            auto [it, added] = keyAt.try_emplace(folded(path), keys.size());
            if (added) {
                keys.push_back(Key{std::string(path), {}});
                valueAt.emplace_back();
            }
            cur = it->second;
            continue;
        }
        if (cur == kNone || line.empty() || line.front() != '"')
            continue;
        auto v = parseValue(line);
        if (!v)
            continue; // a damaged line reads as a missing value
        std::vector<Value>& values = keys[cur].values;
        auto [it, added] = valueAt[cur].try_emplace(folded(v->name), values.size());
        if (added)
            values.push_back(std::move(*v));
        else
            values[it->second] = std::move(*v);
    }
    return keys;
}

std::string SettingsStore::serialize(const std::vector<Key>& keys) {
    std::string out(kHeader);
    out += "\n";
    char hex[16];
    for (const Key& k : keys) {
        out += "\n[";
        out += kRoot;
        out += k.path;
        out += "]\n";
        for (const Value& v : k.values) {
            out += quote(v.name);
            out += '=';
            if (v.isString) {
                out += quote(v.text);
            } else {
                std::snprintf(hex, sizeof hex, "dword:%08x", unsigned(v.dword));
                out += hex;
            }
            out += '\n';
        }
    }
    return out;
}

bool SettingsStore::openKey(const std::string& key, bool canCreate) {
    if (open_)
        closeKey();
    lastError_.clear();
    current_.clear();
    pending_.clear();
    auto keys = load(file_);
    auto it =
        std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return sameKey(k.path, key); });
    if (it != keys.end()) {
        current_ = std::move(it->values);
    } else if (!canCreate) {
        return false;
    } else if (!makeDirs(dirOf(file_))) {
        lastError_ = "cannot create the folder " + dirOf(file_) + ": " + std::strerror(errno);
        return false;
    } else {
        createKey_ = true;
    }
    openKey_ = key;
    open_ = true;
    return true;
}

bool SettingsStore::closeKey() {
    if (!open_)
        return true;
    bool ok = (pending_.empty() && !createKey_) || publish();
    open_ = false;
    createKey_ = false;
    pending_.clear();
    current_.clear();
    return ok;
}

const SettingsStore::Value* SettingsStore::find(std::string_view name) const {
    if (!open_)
        return nullptr;
    for (const auto* list : {&pending_, &current_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&](const Value& v) { return sameKey(v.name, name); });
        if (it != list->end())
            return &*it;
    }
    return nullptr;
}

std::optional<int32_t> SettingsStore::readInteger(std::string_view name) const {
    const Value* v = find(name);
    if (!v || v->isString)
        return std::nullopt;
    return int32_t(v->dword);
}

std::optional<bool> SettingsStore::readBool(std::string_view name) const {
    auto v = readInteger(name);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

std::optional<std::string> SettingsStore::readString(std::string_view name) const {
    if (!open_)
        return std::nullopt;
    const Value* v = find(name);
    if (!v)
        return std::string();
    if (!v->isString)
        return std::nullopt;
    return v->text;
}

void SettingsStore::put(Value v) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Value& x) { return sameKey(x.name, v.name); });
    if (it == pending_.end())
        pending_.push_back(std::move(v));
    else
        *it = std::move(v);
}

bool SettingsStore::writeInteger(std::string_view name, int32_t value) {
    if (!open_)
        return false;
    put(Value{std::string(name), false, uint32_t(value), {}});
    return true;
}

bool SettingsStore::writeString(std::string_view name, std::string_view value) {
    if (!open_)
        return false;
    put(Value{std::string(name), true, 0, std::string(value)});
    return true;
}

bool SettingsStore::publish() {
    auto fail = [&](const std::string& what) {
        lastError_ = what + ": " + std::strerror(errno);
        return false;
    };
    const std::string dir = dirOf(file_);
    if (!makeDirs(dir))
        return fail("cannot create the folder " + dir);
    FileLock lock(file_ + ".lock");
    if (!lock.held())
        return fail("cannot lock " + file_ + ".lock");

    // Re-read under the lock so that what other instances stored since we read survives.
    auto keys = load(file_);
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const Key& k) { return sameKey(k.path, openKey_); });
    if (it == keys.end()) {
        keys.push_back(Key{openKey_, {}});
        it = keys.end() - 1;
    }
    for (const Value& v : pending_) {
        auto vit = std::find_if(it->values.begin(), it->values.end(),
                                [&](const Value& x) { return sameKey(x.name, v.name); });
        if (vit == it->values.end())
            it->values.push_back(v);
        else
            *vit = v;
    }
    const std::string text = serialize(keys);

    // Under the lock no other save is under way, so any temporary file is stale.
    const std::string target = saveTarget(file_);
    removeStaleTemporaries(dirOf(target), baseOf(target));
    if (target != file_)
        removeStaleTemporaries(dir, baseOf(file_));
    std::string tmp = target + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return fail("cannot create a file in " + dirOf(target));
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = err ? err : ENOSPC;
            return fail("cannot write " + target);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return fail("cannot write " + target);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return fail("cannot replace " + target);
    }
    for (const Value& v : pending_) {
        auto cit = std::find_if(current_.begin(), current_.end(),
                                [&](const Value& x) { return sameKey(x.name, v.name); });
        if (cit == current_.end())
            current_.push_back(v);
        else
            *cit = v;
    }
    return true;
}

} // namespace pellex
