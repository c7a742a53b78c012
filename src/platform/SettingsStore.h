// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// Per-user typed key/value store in one text file in the registry-export form:
//
//   [HKEY_CURRENT_USER\Software\Trelm\Pellex\MainForm]
//   "Top"=dword:0000007c
//   "Folder"="/home/ann/lists"
//
// Keys are full paths such as "Software\Trelm\Pellex\MainForm". Writes are
// buffered until closeKey() (or destruction), then merged under a file lock with
// whatever other instances stored meanwhile and published atomically. Only a
// regular file of at most 16 MB is read (a link to one is followed); anything
// else reads as missing values. A save through a link replaces the file the link
// leads to and keeps the link; a dangling link gets its file made, in the folder
// it names when that exists.
//
// Nothing but a regular file is ever replaced: a device, FIFO, socket or folder
// in the file's place (also through links) is left alone, and the store says
// once a run on stderr that the settings were not saved. A file that reads as
// damaged (over 16 MB, binary, UTF-16, or not one line that reads) is kept
// beside itself as NAME.damaged before a fresh one is written, and the store
// says so on stderr; a few bad lines among good ones read as missing values.
class SettingsStore {
public:
    struct Value {
        std::string name;
        bool isString = false;
        uint32_t dword = 0;
        std::string text;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The settings file: $XDG_CONFIG_HOME/Trelm/Pellex.reg, ~/.config when unset.
    static std::string filePath();

    // Without create, fails when the key is not stored. With create, succeeds
    // when the settings folder exists or can be made.
    bool openKey(const std::string& key, bool canCreate);
    // Publishes buffered writes. False when they could not be stored; lastError()
    // then tells why. A settings file left alone for not being a regular file is
    // no failure: the store has said so itself.
    bool closeKey();

    // Fails on a missing value and on a value of the other type.
    std::optional<int32_t> readInteger(std::string_view name) const;
    std::optional<bool> readBool(std::string_view name) const;
    // A missing value reads as the empty string; an integer value fails.
    std::optional<std::string> readString(std::string_view name) const;

    bool writeInteger(std::string_view name, int32_t value);
    bool writeBool(std::string_view name, bool value) { return writeInteger(name, value ? 1 : 0); }
    bool writeString(std::string_view name, std::string_view value);
    // Leaves the value out of the key from the next save on; a later write in
    // the same opening puts it back.
    bool removeValue(std::string_view name);

    const std::string& lastError() const { return lastError_; }

    // The text form, exposed for the store's own tests and tools.
    static std::vector<Key> parse(std::string_view text);
    static std::string serialize(const std::vector<Key>& keys);

private:
    const Value* find(std::string_view name) const;
    bool isRemoved(std::string_view name) const;
    void put(Value v);
    bool publish();

    std::string file_;
    std::string openKey_;
    bool open_ = false;
    bool createKey_ = false;           // opened with create and not stored yet
    std::vector<Value> current_;       // values of the open key as last read
    std::vector<Value> pending_;       // writes not yet published
    std::vector<std::string> removed_; // removals not yet published
    std::string lastError_;
};

} // namespace pellex
