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
// buffered until CloseKey (or destruction), then merged under a file lock with
// whatever other instances stored meanwhile and published atomically.
class Registry {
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

    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The settings file: $XDG_CONFIG_HOME/Trelm/Pellex.reg, ~/.config when unset.
    static std::string FilePath();

    // Without create, fails when the key is not stored. With create, succeeds
    // when the settings folder exists or can be made.
    bool OpenKey(const std::string& key, bool canCreate);
    // Publishes buffered writes. False when they could not be stored; LastError()
    // then tells why.
    bool CloseKey();

    // Fails on a missing value and on a value of the other type.
    std::optional<int32_t> ReadInteger(std::string_view name) const;
    std::optional<bool> ReadBool(std::string_view name) const;
    // A missing value reads as the empty string; an integer value fails.
    std::optional<std::string> ReadString(std::string_view name) const;

    bool WriteInteger(std::string_view name, int32_t value);
    bool WriteBool(std::string_view name, bool value) { return WriteInteger(name, value ? 1 : 0); }
    bool WriteString(std::string_view name, std::string_view value);

    const std::string& LastError() const { return lastError_; }

    // The text form, exposed for the store's own tests and tools.
    static std::vector<Key> Parse(std::string_view text);
    static std::string Serialize(const std::vector<Key>& keys);

private:
    const Value* find(std::string_view name) const;
    void put(Value v);
    bool publish();

    std::string file_;
    std::string openKey_;
    bool open_ = false;
    bool createKey_ = false;     // opened with create and not stored yet
    std::vector<Value> current_; // values of the open key as last read
    std::vector<Value> pending_; // writes not yet published
    std::string lastError_;
};

} // namespace pellex
