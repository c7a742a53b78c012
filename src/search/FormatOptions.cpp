// SPDX-License-Identifier: MIT
#include "search/FormatOptions.h"

#include "platform/SettingsStore.h"

#include <cstdio>

namespace pellex {

// "ShowArchvivedFiles" is the name the options have always been stored under.
const FormatFlagInfo kFormatFlags[15] = {
    {"IncSubDirs", &FormatOptions::includeSubDirs, "sub-dirs"},
    {"ShowFullPath", &FormatOptions::showFullPath, "full-path"},
    {"ShowSysFile", &FormatOptions::showSystemFiles, "sys-files"},
    {"ShowArchvivedFiles", &FormatOptions::showArchivedFiles, "archived-files"},
    {"ShowHiddenFiles", &FormatOptions::showHiddenFiles, "hidden-files"},
    {"ShowFileAttributes", &FormatOptions::showAttributes, "file-attributes"},
    {"ShowCreationTime", &FormatOptions::showCreationTime, "creation-time"},
    {"ShowLastAccess", &FormatOptions::showLastAccess, "last-access"},
    {"ShowWrittenLast", &FormatOptions::showWrittenLast, "written-last"},
    {"ShowFileSizeKB", &FormatOptions::showSizeKB, "file-size-kb"},
    {"ShowFileSizeByte", &FormatOptions::showSizeBytes, "file-size-byte"},
    {"ShowSubTotals", &FormatOptions::showSubTotals, "sub-totals"},
    {"ShowMilitaryTime", &FormatOptions::militaryTime, "military-time"},
    {"ShowDayName", &FormatOptions::showDayName, "day-name"},
    {"ShowMonthName", &FormatOptions::showMonthName, "month-name"},
};

// base is a copy, so the caller's options stay as they are. Going through the table limits the
// change to the listed members; checksum, owner and the other extra columns keep the values of
// base.
FormatOptions withFormatFlags(FormatOptions base, const FormatOptions& flags) {
    for (const auto& f : kFormatFlags)
        base.*f.flag = flags.*f.flag;
    return base;
}

// The table supplies both the stored name and the member to fill, so an option is loaded and saved
// only if it has an entry there.
FormatOptions loadFormatOptions() {
    FormatOptions options;
    SettingsStore reg;
    if (!reg.openKey(kFormatOptsKey, false))
        return options;
    // All or nothing: a stored set is never mixed with defaults.
    for (const auto& f : kFormatFlags) {
        auto v = reg.readBool(f.valueName);
        // Returns a fresh object because options may already hold values read in earlier rounds of
        // the loop.
        if (!v)
            return FormatOptions{};
        options.*f.flag = *v;
    }
    return options;
}

// Writes the whole set each time, since loadFormatOptions rejects a set with a value missing.
bool saveFormatOptions(const FormatOptions& options) {
    SettingsStore reg;
    bool ok = reg.openKey(kFormatOptsKey, true);
    if (ok) {
        for (const auto& f : kFormatFlags)
            reg.writeBool(f.valueName, options.*f.flag);
        // The outcome is that of closing the key, after the last write; a key that could not be
        // opened skips both and goes straight to the message.
        ok = reg.closeKey();
    }
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the format options to %s: %s\n",
                     SettingsStore::filePath().c_str(), reg.lastError().c_str());
    return ok;
}

} // namespace pellex
