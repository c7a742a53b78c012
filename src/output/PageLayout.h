// SPDX-License-Identifier: MIT
#pragma once

#include "search/Search.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pellex {

// Printed rows start here, in printer pixels at any resolution.
inline constexpr int32_t kLeftMargin = 50;
// The canvas font size in points.
inline constexpr int kCanvasPointSize = 8;
// The print font shrinks to make a row fit the page, but not below this.
inline constexpr double kLeastPointSize = 1.0;
// It shrinks to keep every file's name whole down to this size only; smaller
// print would be hard to read, so a longer name prints on a line of its own
// instead (PrintSettings::nameWidth).
inline constexpr double kLeastNamePointSize = 6.0;

enum class PageOrientation { Portrait, Landscape };

// The page geometry of a printout, in printer pixels.
struct PageMetrics {
    int32_t lineHeight = 0;
    int32_t linesPerPage = 0;
    int32_t pageHeight = 0;
    int32_t pageWidth = 0;      // printable width in the chosen orientation
    int32_t portraitWidth = 0;  // printable width of the portrait page
    int32_t portraitHeight = 0; // printable height of the portrait page
};

// a * b / c rounded half away from zero; 0 when c is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// From the font size in points, the vertical resolution and the printable area
// of the portrait page; the result is set up for landscape.
PageMetrics takePageMetrics(int pointSize, int dpi, int32_t portraitWidth, int32_t portraitHeight);
void applyOrientation(PageMetrics& metrics, PageOrientation orientation);

// The spacing text of the print window: "Default" or a number with two decimals.
inline constexpr std::string_view kDefaultSpacing = "Default";
// The spacing in tenths, truncated toward zero and kept within -15..15; "Default"
// and anything that does not read as a number count as 0.
int spacingTenths(std::string_view spacing);
// The text one arrow step away: +-0.10, clamped to +-1.50, written "%.2f" (never
// "-0.00"). Counted in hundredths so no rounding creeps in.
std::string stepSpacing(std::string_view spacing, bool up);
// The extra gap between columns for a 20-character time width.
int32_t spacingGap(std::string_view spacing, int32_t timeWidth);

// A row prints in slots from the path on: the path and the data columns after
// it. A change report's status prints before them, at the left margin.
inline constexpr int kSlotCount = int(Column::Status);
using ColumnSlots = std::array<int32_t, kSlotCount>;
// The designed slots: path, three times, then sizes wide, each plus the gap.
ColumnSlots computeSlots(int32_t pathWidth, int32_t timeWidth, int32_t sizeWidth, int32_t gap);

// What the slot fit knows of the printed texts, in printer pixels at one font size.
struct ColumnMeasures {
    // The designed widths: the first row's path over maxPathLength characters,
    // its creation time over 20 and "Unknown" over 12.
    int32_t pathWidth = 0;
    int32_t timeWidth = 0;
    int32_t sizeWidth = 0;
    // The widest text printed in each column, its title included.
    std::array<int32_t, ColumnCount> widest{};
    int32_t pathTitle = 0; // "Path/File"
    int32_t averageChar = 0;
    // The widest path at its shortest: "…" and a file's name from its '/' on, or
    // the whole text where that is narrower. Folder headings do not count.
    int32_t shortestPath = 0;
};

// Where the columns go on paper.
struct ColumnFit {
    ColumnSlots slotX{};
    // A status wider than this is shortened in the middle; 0 when every one fits.
    int32_t statusRoom = 0;
    // Paths wider than this are shortened (fitPath); 0 when every path fits.
    int32_t pathRoom = 0;
    double pointSize = kCanvasPointSize; // of the font the rows are printed in
    // Where the texts of a right-aligned column (the sizes) end, by column; 0
    // for a column set from the left.
    std::array<int32_t, ColumnCount> rightEdge{};
    int32_t averageChar = 0; // at pointSize
};

// The measures at a font size in points.
using MeasureAt = std::function<ColumnMeasures(double pointSize)>;

// Each visible column's slot is as wide as designed or as its widest text plus an
// average character, whichever is more, and the spacing gap comes on top. When
// the row is wider than the page, the path slot narrows, as far as every file's
// name still fits whole after "…/"; then the font shrinks, down to
// kLeastNamePointSize, until it does. Past that the path slot narrows down to
// its title (the longest names then print on lines of their own), and only when
// even that is too wide does the font shrink further. A visible status column comes first,
// as wide as its widest text and an average character but no more than a fifth
// of the page, and moves the slots right. The sizes are right-aligned to the
// end of their column's widest text.
ColumnFit fitColumns(const std::array<bool, ColumnCount>& visible, std::string_view spacing,
                     int32_t pageWidth, const MeasureAt& measure);

// The width of a UTF-8 text on paper.
using TextWidth = std::function<int32_t(std::string_view)>;

// Where the name of a path begins: after its last '/', or for a folder's own
// path ("/a/b/") after the '/' before its last folder; 0 when it has no folder part.
size_t pathNameStart(std::string_view path);

// The path as it prints within room. Whole when it fits; else its folder part
// gives way first: "…" and as much of its tail as fits, from a '/' on, down to
// "…/" and the name; else the name alone, whole if it fits, else shortened
// inside, its start and its end (the extension) kept. Cuts fall between characters as a reader sees
// them: never inside a UTF-8 sequence, before a combining mark or inside bytes that are not UTF-8.
std::string fitPath(std::string_view path, int32_t room, const TextWidth& width);

// Which columns print, as the column table shows them for the flags.
std::array<bool, ColumnCount> visibleColumns(const FormatOptions& flags);

} // namespace pellex
