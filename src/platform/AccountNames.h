// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellex {

// The names of user and group ids, each looked up once (getpwuid_r, getgrgid_r)
// and kept: a listing asks for the same few ids over and over. An id without a
// name is its number as text, as ls shows it.
class AccountNames {
public:
    // Valid until the next call.
    std::string_view user(uint32_t uid) { return lookUp(users_, uid, false); }
    std::string_view group(uint32_t gid) { return lookUp(groups_, gid, true); }

private:
    struct Last {
        bool known = false;
        uint32_t id = 0;
        const std::string* name = nullptr;
    };
    struct Names {
        std::unordered_map<uint32_t, std::string> byId;
        Last last;
    };
    std::string_view lookUp(Names& names, uint32_t id, bool group);

    Names users_, groups_;
};

} // namespace pellex
