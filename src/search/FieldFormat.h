// SPDX-License-Identifier: MIT
#pragma once

#include "search/ColumnTable.h"
#include "search/FormatOptions.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pellex {

struct DirEntry;

// A byte count summed over files: 2^64 - 1 bytes per file times any number of
// files still fits, so no total wraps around.
__extension__ using ByteTotal = unsigned __int128;

// The texts of a listing's fields. The append forms add to a caller's buffer, so a
// walk builds its rows without a heap text per field. Times are local file times.
void appendFileTime(uint64_t localFileTime, const FormatOptions& options, std::string& out);
std::string formatFileTime(uint64_t localFileTime, const FormatOptions& options);
// ISO 8601 in local time with its offset, to the nanosecond:
// 2026-12-16T03:47:37.123456789+01:00 (TZ honoured), the offset in whole minutes
// as RFC 3339 has it. Appends nothing and fails for a time the C library cannot
// convert.
bool appendIsoTime(const struct timespec& utc, std::string& out);
void appendDayName(uint16_t dayOfWeek, std::string& text);
void appendMonthName(uint16_t month, std::string& text);
void appendAttributes(uint32_t attributes, std::string& out);
std::string formatAttributes(uint32_t attributes);
void appendSizeKB(uint64_t size, std::string& out);
std::string formatSizeKB(uint64_t size);
void appendSizeBytes(uint64_t size, std::string& out);
std::string formatSizeBytes(uint64_t size);
// The total in decimal digits, 0 as "0".
void appendByteTotal(ByteTotal total, std::string& out);
// The type and permissions as ls -l shows them: "-rw-r--r--", "drwxrwxrwt",
// "crw-rw----"; a type it does not know as '?'.
void appendModeString(uint32_t mode, std::string& out);

// A file row's field of column c as the listing shows it: the designed texts,
// the mode, or with isoTimes the times in ISO 8601 (empty where not known). The
// path, the checksum, the owner, the group and the link target are the caller's;
// they append nothing here.
void appendListingField(Column c, const DirEntry& e, const FormatOptions& options, bool isoTimes,
                        std::string& out);

// Length of a text in characters: UTF-8 code points, each invalid byte counting one.
size_t textLength(std::string_view text);

} // namespace pellex
