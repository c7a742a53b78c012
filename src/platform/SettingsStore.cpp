// SPDX-License-Identifier: MIT
#include "platform/SettingsStore.h"

#include "platform/ErrorText.h"
#include "platform/HexWord.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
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

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A message about the settings file that is worth saying once a run, however
// often the windows open and close their keys.
void sayOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.insert(text).second)
        std::fprintf(stderr, "pellex: %s\n", text.c_str());
}

enum class FileState { Missing, Read, NotRegular, Damaged, Unreadable };

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// True when some line is one the store or a registry export writes: a header,
// a key, a comment or a value line that reads. Text with none of them is not
// a settings file, whatever put it there.
bool hasParsableLine(std::string_view text) {
    size_t start = text.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == kHeader || line == "REGEDIT4" || (!line.empty() && line.front() == ';') ||
            (line.size() >= 2 && line.front() == '[' && line.back() == ']') ||
            (!line.empty() && line.front() == '"' && parseValue(line)))
            return true;
    }
    return false;
}

// Reads the settings file of at most kMaxFileSize bytes. Only a regular file is
// opened, never in a way that could block or have an effect; any other kind
// (FIFO, device, socket, folder, a link loop) is NotRegular. A regular file
// that cannot be settings text is Damaged: too large, binary, in UTF-16 as a
// registry export on Windows writes it, or without one line that reads; a save
// keeps it aside rather than drop what it holds. A few bad lines among good
// ones only read as missing values.
FileState readSettingsFile(const TargetFolder& place, std::string& out) {
    out.clear();
    if (!place.opened()) {
        errno = place.openError();
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    }
    struct stat st;
    if (::fstatat(place.dir(), place.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    if (!S_ISREG(st.st_mode))
        return FileState::NotRegular;
    if (st.st_size > kMaxFileSize)
        return FileState::Damaged;
    int fd = ::openat(place.dir(), place.name().c_str(),
                      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT  ? FileState::Missing
               : errno == ELOOP ? FileState::NotRegular
                                : FileState::Unreadable;
    // Checked again on what was opened: the name may stand for something else by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileState::NotRegular;
    }
    char buf[8192];
    ssize_t n;
    bool tooLarge = false;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (out.size() + size_t(n) > size_t(kMaxFileSize)) {
            tooLarge = true;
            break;
        }
        out.append(buf, size_t(n));
    }
    int err = errno;
    ::close(fd);
    if (tooLarge)
        return FileState::Damaged;
    if (n != 0) {
        errno = err;
        return FileState::Unreadable;
    }
    const bool utf16 = out.size() >= 2 && ((out[0] == '\xff' && out[1] == '\xfe') ||
                                           (out[0] == '\xfe' && out[1] == '\xff'));
    if (utf16 || out.find('\0') != std::string::npos || (!isBlank(out) && !hasParsableLine(out)))
        return FileState::Damaged;
    return FileState::Read;
}

// Removes what a save killed half way left behind: name.XXXXXX as
// createTemporary() makes it.
void removeStaleTemporaries(int dirfd, const std::string& name) {
    int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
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

void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeStaleTemporaries(fd, name);
    ::close(fd);
}

bool unsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Moves a damaged settings file aside as name.damaged (name.damaged.2, ... when
// an earlier one is kept), never over anything that is there.
bool keepAside(const TargetFolder& place, std::string& keptAs) {
    const int dir = place.dir();
    const char* name = place.name().c_str();
    for (int i = 1; i < 100; ++i) {
        const std::string aside =
            place.name() + ".damaged" + (i > 1 ? "." + std::to_string(i) : "");
        int r = ::renameat2(dir, name, dir, aside.c_str(), RENAME_NOREPLACE);
        if (r != 0 && unsupported(errno)) {
            // A second name never replaces anything either.
            r = ::linkat(dir, name, dir, aside.c_str(), 0);
            if (r == 0 && ::unlinkat(dir, name, 0) != 0) {
                const int err = errno;
                ::unlinkat(dir, aside.c_str(), 0);
                errno = err;
                return false;
            }
        }
        if (r == 0) {
            keptAs = dirOf(place.path()) + "/" + aside;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

std::vector<SettingsStore::Key> load(const std::string& file) {
    const TargetFolder place(replaceTarget(file).path);
    std::string text;
    if (readSettingsFile(place, text) != FileState::Read)
        return {};
    return SettingsStore::parse(text);
}

// Held while a save reads, merges and replaces the settings file. Only a
// regular file serves: whatever else stands in its place is not opened.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            notRegular_ = true;
            return;
        }
        fd_ = ::open(path.c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            notRegular_ = true;
            ::close(fd_);
            fd_ = -1;
        } else if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        } else if (fd_ < 0 && errno == ELOOP) {
            notRegular_ = true;
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing drops the lock
    }
    bool held() const { return fd_ >= 0; }
    bool notRegular() const { return notRegular_; }

private:
    int fd_ = -1;
    bool notRegular_ = false;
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
    // A UTF-8 byte order mark, as some editors write one, is not part of the first line.
    size_t start = text.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;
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
    removed_.clear();
    auto keys = load(file_);
    auto it =
        std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return sameKey(k.path, key); });
    if (it != keys.end()) {
        current_ = std::move(it->values);
    } else if (!canCreate) {
        return false;
    } else if (!makeDirs(dirOf(file_))) {
        lastError_ = "cannot create the folder " + dirOf(file_) + ": " + englishErrorText(errno);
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
    bool ok = (pending_.empty() && removed_.empty() && !createKey_) || publish();
    open_ = false;
    createKey_ = false;
    pending_.clear();
    removed_.clear();
    current_.clear();
    return ok;
}

const SettingsStore::Value* SettingsStore::find(std::string_view name) const {
    if (!open_)
        return nullptr;
    const auto named = [&](const Value& v) { return sameKey(v.name, name); };
    if (auto it = std::find_if(pending_.begin(), pending_.end(), named); it != pending_.end())
        return &*it;
    if (isRemoved(name))
        return nullptr;
    auto it = std::find_if(current_.begin(), current_.end(), named);
    return it != current_.end() ? &*it : nullptr;
}

bool SettingsStore::isRemoved(std::string_view name) const {
    return std::any_of(removed_.begin(), removed_.end(),
                       [&](const std::string& r) { return sameKey(r, name); });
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
    std::erase_if(removed_, [&](const std::string& r) { return sameKey(r, v.name); });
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

bool SettingsStore::removeValue(std::string_view name) {
    if (!open_)
        return false;
    std::erase_if(pending_, [&](const Value& v) { return sameKey(v.name, name); });
    if (!isRemoved(name))
        removed_.emplace_back(name);
    return true;
}

bool SettingsStore::publish() {
    auto fail = [&](const std::string& what) {
        lastError_ = what + ": " + englishErrorText(errno);
        return false;
    };
    const std::string dir = dirOf(file_);
    if (!makeDirs(dir))
        return fail("cannot create the folder " + dir);
    FileLock lock(file_ + ".lock");
    if (lock.notRegular()) {
        lastError_ = "cannot lock " + file_ + ".lock: not a regular file";
        return false;
    }
    if (!lock.held())
        return fail("cannot lock " + file_ + ".lock");

    const ReplaceTarget resolved = replaceTarget(file_);
    const TargetFolder place(resolved.path);
    const std::string& target = place.path();
    // Left as it is and said once: saving is no reason to replace what the user
    // put there, nor to fail every time a window closes.
    const auto leaveAlone = [&] {
        sayOnce("settings not saved: " + file_ +
                (target == file_ ? "" : " leads to " + target + ", which") +
                " is not a regular file");
        return true;
    };
    if (resolved.throughProc)
        return leaveAlone();
    if (!place.opened()) {
        errno = place.openError();
        return fail("cannot create a file in " + dirOf(target));
    }
    // Re-read under the lock so that what other instances stored since we read survives.
    std::vector<Key> keys;
    std::string text;
    switch (readSettingsFile(place, text)) {
    case FileState::Missing:
        break;
    case FileState::Read:
        keys = parse(text);
        break;
    case FileState::NotRegular:
        return leaveAlone();
    case FileState::Unreadable:
        // Replacing a file that could not be read would lose it.
        return fail("cannot read " + target);
    case FileState::Damaged: {
        std::string keptAs;
        if (!keepAside(place, keptAs))
            return fail("cannot keep the damaged settings file " + target + " aside");
        sayOnce("settings file " + target + " could not be read; kept as " + keptAs);
        break;
    }
    }
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const Key& k) { return sameKey(k.path, openKey_); });
    if (it == keys.end()) {
        keys.push_back(Key{openKey_, {}});
        it = keys.end() - 1;
    }
    std::erase_if(it->values, [&](const Value& v) { return isRemoved(v.name); });
    for (const Value& v : pending_) {
        auto vit = std::find_if(it->values.begin(), it->values.end(),
                                [&](const Value& x) { return sameKey(x.name, v.name); });
        if (vit == it->values.end())
            it->values.push_back(v);
        else
            *vit = v;
    }
    text = serialize(keys);

    // Under the lock no other save is under way, so any temporary file is stale.
    removeStaleTemporaries(place.dir(), place.name());
    if (target != file_)
        removeStaleTemporaries(dir, baseOf(file_));
    std::string tmp;
    int fd = createTemporary(place, tmp, 0600);
    if (fd < 0)
        return fail("cannot create a file in " + dirOf(target));
    auto dropTemporary = [&] {
        const int err = errno;
        ::unlinkat(place.dir(), tmp.c_str(), 0);
        errno = err;
    };
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            ::close(fd);
            dropTemporary();
            return fail("cannot write " + target);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        dropTemporary();
        return fail("cannot write " + target);
    }
    if (::close(fd) != 0) {
        dropTemporary();
        return fail("cannot write " + target);
    }
    switch (installTemporary(place, tmp)) {
    case Install::Done:
        break;
    case Install::NotRegular:
        return leaveAlone();
    case Install::Failed:
        return fail("cannot replace " + target);
    }
    std::erase_if(current_, [&](const Value& v) { return isRemoved(v.name); });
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
