// SPDX-License-Identifier: MIT
// The settings file can be edited, cut short or replaced by anything: its reader
// must take every byte string, and what it reads must survive being written back.
#include "platform/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool sameValues(const pellex::SettingsStore::Value& a, const pellex::SettingsStore::Value& b) {
    return a.name == b.name && a.isString == b.isString && a.dword == b.dword && a.text == b.text;
}

bool sameKeys(const std::vector<pellex::SettingsStore::Key>& a,
              const std::vector<pellex::SettingsStore::Key>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size())
            return false;
        for (size_t j = 0; j < a[i].values.size(); ++j)
            if (!sameValues(a[i].values[j], b[i].values[j]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto keys = pellex::SettingsStore::parse(text);
    // The store rewrites the whole file on every save: a value that reads once
    // must read the same after that rewrite, or a save would change settings it
    // never touched.
    const auto again = pellex::SettingsStore::parse(pellex::SettingsStore::serialize(keys));
    if (!sameKeys(keys, again))
        std::abort();
    return 0;
}
