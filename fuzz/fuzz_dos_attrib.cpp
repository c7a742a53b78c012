// SPDX-License-Identifier: MIT
// user.DOSATTRIB is written by whatever Samba version (or user) set it last: the
// decoder must take any bytes, and decode the same bytes the same way.
#include "platform/DosAttrib.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto info = pellex::decodeSambaDosAttrib(value);
    if (!info)
        return 0;
    const auto again = pellex::decodeSambaDosAttrib(value);
    if (!again || again->Attributes != info->Attributes ||
        again->CreationTime != info->CreationTime)
        std::abort();
    return 0;
}
