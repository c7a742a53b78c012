/*
 * Moves the format flags between the object and the settings store, and counts the characters of
 * UTF-8 text. One table pairs each stored name with a member pointer; defaulting, loading and
 * saving all loop over it, so a flag missing there would be skipped by all three. The character
 * count stands apart and shares no state with them.
 */
#include "search/Dodirsearch.h"

#include "platform/Registry.h"

#include <cstdio>

namespace pellex {

// "ShowArchvivedFiles" is the name the options have always been stored under.
const TrelmFlagInfo kFormatFlags[15] = {
    {"IncSubDirs", &TrelmFlags::IncSubDirs},
    {"ShowFullPath", &TrelmFlags::ShowFullPath},
    {"ShowSysFile", &TrelmFlags::ShowSysFile},
    {"ShowArchvivedFiles", &TrelmFlags::ShowArchivedFiles},
    {"ShowHiddenFiles", &TrelmFlags::ShowHiddenFiles},
    {"ShowFileAttributes", &TrelmFlags::ShowFileAttributes},
    {"ShowCreationTime", &TrelmFlags::ShowCreationTime},
    {"ShowLastAccess", &TrelmFlags::ShowLastAccess},
    {"ShowWrittenLast", &TrelmFlags::ShowWrittenLast},
    {"ShowFileSizeKB", &TrelmFlags::ShowFileSizeKB},
    {"ShowFileSizeByte", &TrelmFlags::ShowFileSizeByte},
    {"ShowSubTotals", &TrelmFlags::ShowSubTotals},
    {"ShowMilitaryTime", &TrelmFlags::ShowMilitaryTime},
    {"ShowDayName", &TrelmFlags::ShowDayName},
    {"ShowMonthName", &TrelmFlags::ShowMonthName},
};

TrelmFormatOptions::TrelmFormatOptions() {
    LoadFlags();
}

TrelmFormatOptions::TrelmFormatOptions(Detached) : saveOnDestroy_(false) {
    SetDefaults();
}

TrelmFormatOptions::~TrelmFormatOptions() {
    // False for a Detached object, whose flags would otherwise overwrite the stored ones here.
    if (saveOnDestroy_)
        SaveFlags();
}

void TrelmFormatOptions::SetDefaults() {
    for (const auto& f : kFormatFlags)
        this->*f.Flag = true;
}

void TrelmFormatOptions::LoadFlags() {
    Registry reg;
    if (!reg.OpenKey(kFormatOptsKey, false)) {
        SetDefaults();
        return;
    }
    // All or nothing: a stored set is never mixed with defaults.
    for (const auto& f : kFormatFlags) {
        auto v = reg.ReadBool(f.ValueName);
        if (!v) {
            // Flags before the missing one are already overwritten; this sets them back to true as
            // well.
            SetDefaults();
            return;
        }
        this->*f.Flag = *v;
    }
}

bool TrelmFormatOptions::SaveFlags() {
    Registry reg;
    bool ok = reg.OpenKey(kFormatOptsKey, true);
    if (ok) {
        for (const auto& f : kFormatFlags)
            reg.WriteBool(f.ValueName, this->*f.Flag);
        // Once the key is open, the outcome of closing it decides the result.
        ok = reg.CloseKey();
    }
    if (!ok)
        std::fprintf(stderr, "pellex: could not save the format options to %s: %s\n",
                     Registry::FilePath().c_str(), reg.LastError().c_str());
    return ok;
}

size_t TextLength(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        auto b = uint8_t(text[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an
        // impossible lead.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k)
            valid = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        // A bad sequence advances one byte, so its remaining bytes are judged afresh: C3 A9 counts
        // 1, a cut-off E2 82 counts 2.
        i += valid ? len : 1;
        ++n;
    }
    return n;
}

} // namespace pellex
