#pragma once

#include "search/Listings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellex {

// What a walk needs of the status window of the running search.
class TrelmStatus {
public:
    virtual ~TrelmStatus() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    virtual bool CancelRequested() const = 0;
    // Told which directory could not be listed, before the message box shows.
    virtual void ListingFailed(std::string_view /*path*/) {}
};

// The fifteen format flags in their storage order.
struct TrelmFlags {
    bool IncSubDirs = true;
    bool ShowFullPath = true;
    bool ShowSysFile = true;
    bool ShowArchivedFiles = true;
    bool ShowHiddenFiles = true;
    bool ShowFileAttributes = true;
    bool ShowCreationTime = true;
    bool ShowLastAccess = true;
    bool ShowWrittenLast = true;
    bool ShowFileSizeKB = true;
    bool ShowFileSizeByte = true;
    bool ShowSubTotals = true;
    bool ShowMilitaryTime = true;
    bool ShowDayName = true;
    bool ShowMonthName = true;
};

// One flag's stored name and its member, in storage order.
struct TrelmFlagInfo {
    const char* ValueName;
    bool TrelmFlags::*Flag;
};
extern const TrelmFlagInfo kFormatFlags[15];

inline constexpr const char* kFormatOptsKey = "Software\\Trelm\\Pellex\\FormatOpts";

// The search engine: the fifteen options, the result store with its counters and
// the walks. The flags load from the settings store when it is built and are
// saved when it is destroyed.
class TrelmFormatOptions : public TrelmFlags {
public:
    TrelmFormatOptions();
    ~TrelmFormatOptions();
    TrelmFormatOptions(const TrelmFormatOptions&) = delete;
    TrelmFormatOptions& operator=(const TrelmFormatOptions&) = delete;

    // Built without touching the settings store (all flags on); used by the
    // command-line tool, which never writes settings.
    struct Detached {};
    explicit TrelmFormatOptions(Detached);

    void SetDefaults();
    // Reads the stored flags: all fifteen or, on any failure, all true.
    void LoadFlags();
    // Stores the fifteen flags; false (with one line on stderr) when that failed.
    bool SaveFlags();

    // Walks (SearchDir.cpp). path ends in "/".
    void SearchDirectoryTree(const std::string& path);
    void SearchDirectory(const std::string& path);

    // Field formatting (Format.cpp). FormatFileTime takes a local file time.
    std::string FormatFileTime(uint64_t localFileTime) const;
    static void AppendDayName(uint16_t dayOfWeek, std::string& text);
    static void AppendMonthName(uint16_t month, std::string& text);
    static std::string FormatAttributes(uint32_t attributes);
    static std::string FormatSizeKB(uint64_t size);

    TrelmListings Listings;
    uint32_t MaxPathLength = 0;
    int32_t FileCount = 0;
    int32_t DirCount = 0;
    uint64_t SubTotalBytes = 0;
    TrelmStatus* StatusWindow = nullptr;

private:
    friend class TrelmWalk;
    friend std::string FormatSizeBytes(uint64_t size);
    // The formatting operations append to a caller's buffer, so a walk builds its
    // rows without a heap text per field.
    void appendFileTime(uint64_t localFileTime, std::string& out) const;
    static void appendAttributes(uint32_t attributes, std::string& out);
    static void appendSizeKB(uint64_t size, std::string& out);
    static void appendSizeBytes(uint64_t size, std::string& out);

    bool saveOnDestroy_ = true;
};

std::string FormatSizeBytes(uint64_t size);

// Length of a text in characters: UTF-8 code points, each invalid byte counting one.
size_t TextLength(std::string_view text);

} // namespace pellex
