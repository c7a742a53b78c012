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

enum class PageOrientation { Portrait, Landscape };

// The page geometry of a printout, in printer pixels.
struct PageMetrics {
    int32_t lineHeight = 0;
    int32_t linesPerPage = 0;
    int32_t pageHeight = 0;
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

using ColumnSlots = std::array<int32_t, ColumnCount>;
ColumnSlots computeSlots(int32_t pathWidth, int32_t timeWidth, int32_t sizeWidth, int32_t gap);

// Width in the printing font of the first `chars` characters of a text; the
// layout measures texts over more characters than they may have.
using TextMeasure = std::function<int32_t(std::string_view text, int32_t chars)>;
// Slots from the first row; rows must not be empty.
ColumnSlots computeLayout(const ListingStore& rows, uint32_t maxPathLength,
                          std::string_view spacing, const TextMeasure& measure);

// Column 0 always, the others by their flags.
std::array<bool, ColumnCount> visibleColumns(const FormatOptions& flags);

} // namespace pellex
