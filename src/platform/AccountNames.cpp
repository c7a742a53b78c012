// SPDX-License-Identifier: MIT
#include "platform/AccountNames.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pellex {

namespace {

// The name of id from the user or group database; false when it has none (or
// the lookup failed, which ls shows the same way).
bool findName(uint32_t id, bool group, std::string& name) {
    long hint = ::sysconf(group ? _SC_GETGR_R_SIZE_MAX : _SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? size_t(hint) : 1024);
    for (;;) {
        int error;
        const char* found = nullptr;
        if (group) {
            struct group g, *result = nullptr;
            error = ::getgrgid_r(gid_t(id), &g, buf.data(), buf.size(), &result);
            if (error == 0 && result)
                found = result->gr_name;
        } else {
            struct passwd p, *result = nullptr;
            error = ::getpwuid_r(uid_t(id), &p, buf.data(), buf.size(), &result);
            if (error == 0 && result)
                found = result->pw_name;
        }
        // A group with many members needs more room than the hint.
        if (error == ERANGE && buf.size() < (size_t(1) << 24)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (!found)
            return false;
        name = found;
        return true;
    }
}

} // namespace

std::string_view AccountNames::lookUp(Names& names, uint32_t id, bool group) {
    if (names.last.known && names.last.id == id)
        return *names.last.name;
    auto it = names.byId.find(id);
    if (it == names.byId.end()) {
        std::string name;
        if (!findName(id, group, name))
            name = std::to_string(id);
        it = names.byId.emplace(id, std::move(name)).first;
    }
    names.last = {true, id, &it->second};
    return it->second;
}

} // namespace pellex
