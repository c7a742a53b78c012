// SPDX-License-Identifier: MIT
// pellex-list's arguments come from scripts and shells: any argument list must
// parse to a usage error or to options within their ranges.
#include "cli/ListOptions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are NUL-separated, as they are in a process's argument block.
    std::vector<std::string> args;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end) {
        const char* nul = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        const char* stop = nul ? nul : end;
        args.emplace_back(p, stop);
        p = stop + 1;
    }
    pellex::FormatOptions stored;
    stored.showDayName = false;
    const pellex::ParsedArgs r = pellex::parseListArgs(args, [&] { return stored; });
    switch (r.outcome) {
    case pellex::ParsedArgs::Usage:
        if (r.error.empty())
            std::abort();
        break;
    case pellex::ParsedArgs::Run: {
        const pellex::ListOptions& o = r.options;
        // An empty name would become "/" and list the whole disk.
        if (o.directories.empty())
            std::abort();
        for (const std::string& d : o.directories)
            if (d.empty())
                std::abort();
        if (o.header < 0 || o.header > 3 || o.footer < 0 || o.footer > 3)
            std::abort();
        if (o.spacing && !(*o.spacing >= -1.5 && *o.spacing <= 1.5))
            std::abort();
        if (o.format != pellex::ListFormat::Csv && o.format != pellex::ListFormat::Txt &&
            o.format != pellex::ListFormat::Json)
            std::abort();
        break;
    }
    case pellex::ParsedArgs::Help:
    case pellex::ParsedArgs::Version:
        break;
    }
    return 0;
}
