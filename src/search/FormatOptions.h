// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ContentDigest.h"

namespace pellex {

// The fifteen format options in their storage order.
struct FormatOptions {
    bool includeSubDirs = true;
    bool showFullPath = true;
    bool showSystemFiles = true;
    bool showArchivedFiles = true;
    bool showHiddenFiles = true;
    bool showAttributes = true;
    bool showCreationTime = true;
    bool showLastAccess = true;
    bool showWrittenLast = true;
    bool showSizeKB = true;
    bool showSizeBytes = true;
    bool showSubTotals = true;
    bool militaryTime = true;
    bool showDayName = true;
    bool showMonthName = true;
    // Not one of the fifteen: the content checksum the listing carries, if any,
    // and the columns after the designed ones. The designed options are stored
    // without them.
    DigestKind checksum = DigestKind::None;
    bool showOwner = false;
    bool showGroup = false;
    bool showMode = false;
    bool showLinkTarget = false;
    // Not one of the fifteen either, and stored apart: a total row after each
    // directory's subtree.
    bool folderTotals = false;
};

// One option's stored value name, its member, and its name on the command line
// and in a snapshot's header, in storage order.
struct FormatFlagInfo {
    const char* valueName;
    bool FormatOptions::*flag;
    const char* optionName;
};
extern const FormatFlagInfo kFormatFlags[15];

inline constexpr const char* kFormatOptsKey = "Software\\Trelm\\Pellex\\FormatOpts";

// base with the fifteen options of flags; the rest stays base's.
FormatOptions withFormatFlags(FormatOptions base, const FormatOptions& flags);

// Reads the stored options: all fifteen or, on any failure, all on.
FormatOptions loadFormatOptions();
// Stores the fifteen options; false (with one line on stderr) when that failed.
bool saveFormatOptions(const FormatOptions& options);

} // namespace pellex
