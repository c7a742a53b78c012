// SPDX-License-Identifier: MIT
#include "output/PageLayout.h"

#include "search/ColumnTable.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace pellex {

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return 0;
    int64_t p = int64_t(a) * b;
    int64_t q = p / c, r = p % c;
    if (2 * std::llabs(r) >= std::llabs(int64_t(c)))
        q += (p < 0) == (c < 0) ? 1 : -1;
    return int32_t(q);
}

PageMetrics takePageMetrics(int pointSize, int dpi, int32_t portraitWidth, int32_t portraitHeight) {
    PageMetrics m;
    int32_t h = std::abs(mulDiv(pointSize, dpi, 72));
    m.lineHeight = h * 14 / 10;
    m.portraitWidth = portraitWidth;
    m.portraitHeight = portraitHeight;
    applyOrientation(m, PageOrientation::Landscape);
    return m;
}

void applyOrientation(PageMetrics& m, PageOrientation orientation) {
    // The landscape page is as high as the portrait page is wide.
    const bool portrait = orientation == PageOrientation::Portrait;
    m.pageHeight = portrait ? m.portraitHeight : m.portraitWidth;
    m.pageWidth = portrait ? m.portraitWidth : m.portraitHeight;
    // An odd printer may report a line height of 0.
    m.linesPerPage = m.lineHeight > 0 ? m.pageHeight / m.lineHeight : 0;
}

namespace {

// Reads "[-]digits[.digits]" as hundredths, truncating further decimals.
bool readHundredths(std::string_view text, int& hundredths) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (whole.empty() && frac.empty())
        return false;
    if (whole.size() > 4)
        return false;
    for (std::string_view part : {whole, frac})
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
    int value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    value *= 100;
    if (frac.size() > 0)
        value += (frac[0] - '0') * 10;
    if (frac.size() > 1)
        value += frac[1] - '0';
    hundredths = negative ? -value : value;
    return true;
}

} // namespace

int spacingTenths(std::string_view spacing) {
    int h = 0;
    if (spacing == kDefaultSpacing || !readHundredths(spacing, h))
        return 0;
    return std::clamp(h / 10, -15, 15);
}

std::string stepSpacing(std::string_view spacing, bool up) {
    int h = 0;
    readHundredths(spacing, h);
    h = std::clamp(h + (up ? 10 : -10), -150, 150);
    std::string text = h < 0 ? "-" : "";
    h = std::abs(h);
    text += std::to_string(h / 100);
    text += '.';
    text += char('0' + h / 10 % 10);
    text += char('0' + h % 10);
    return text;
}

int32_t spacingGap(std::string_view spacing, int32_t timeWidth) {
    int v = spacingTenths(spacing);
    if (v > 0)
        return 3 * (timeWidth / (20 - v));
    if (v < 0)
        return 3 * (timeWidth / (-20 - v));
    return 0;
}

ColumnSlots computeSlots(int32_t pathWidth, int32_t timeWidth, int32_t sizeWidth, int32_t gap) {
    const int32_t widths[kSlotCount - 1] = {pathWidth, timeWidth, timeWidth, timeWidth,
                                            sizeWidth, sizeWidth, sizeWidth};
    ColumnSlots x{};
    x[0] = kLeftMargin;
    for (int i = 1; i < kSlotCount; ++i)
        x[i] = x[i - 1] + widths[i - 1] + gap;
    return x;
}

namespace {

// Where the path starts: the left margin, or past the status column, which is
// as wide as its widest text and an average character, at most a fifth of the
// page (a long "Moved from" must not starve the path); room is where a status
// is shortened then, else 0.
int32_t pathStart(const std::array<bool, ColumnCount>& visible, const ColumnMeasures& m,
                  int32_t gap, int32_t pageWidth, int32_t& room) {
    room = 0;
    if (!visible[size_t(Column::Status)])
        return kLeftMargin;
    const int32_t wanted = m.widest[size_t(Column::Status)] + m.averageChar;
    const int32_t most = std::max(m.averageChar * 12, (pageWidth - kLeftMargin) / 5);
    if (wanted > most)
        room = most - m.averageChar;
    return kLeftMargin + std::min(wanted, most) + gap;
}

// Slots for the measures from left on: each visible column as wide as designed
// or as its widest text and an average character; pathWidth, when set, takes the
// path slot.
ColumnSlots fittedSlots(const std::array<bool, ColumnCount>& visible, std::string_view spacing,
                        const ColumnMeasures& m, int32_t left, int32_t pathWidth = -1) {
    const int32_t designed[kSlotCount - 1] = {m.pathWidth, m.timeWidth, m.timeWidth, m.timeWidth,
                                              m.sizeWidth, m.sizeWidth, m.sizeWidth};
    const int32_t gap = spacingGap(spacing, m.timeWidth);
    ColumnSlots x{};
    x[0] = left;
    int slot = 0;
    for (int c = 0; c < kSlotCount; ++c) {
        if (!visible[c] || slot + 1 >= kSlotCount)
            continue;
        int32_t width = std::max(designed[slot], m.widest[c] + m.averageChar);
        if (slot == 0 && pathWidth >= 0)
            width = pathWidth;
        x[slot + 1] = x[slot] + width + gap;
        ++slot;
    }
    // Slots no column takes stay as designed.
    for (; slot + 1 < kSlotCount; ++slot)
        x[slot + 1] = x[slot] + designed[slot] + gap;
    return x;
}

// Where the texts after the path end, at most; the path's start when there are none.
int32_t rightEdgeAfterPath(const std::array<bool, ColumnCount>& visible, const ColumnSlots& x,
                           const ColumnMeasures& m) {
    int32_t right = x[0];
    int slot = 0;
    for (int c = 1; c < kSlotCount; ++c)
        if (visible[c]) {
            ++slot;
            right = std::max(right, x[slot] + m.widest[c]);
        }
    return right;
}

} // namespace

ColumnFit fitColumns(const std::array<bool, ColumnCount>& visible, std::string_view spacing,
                     int32_t pageWidth, const MeasureAt& measure) {
    bool others = false;
    for (int c = 1; c < kSlotCount; ++c)
        others = others || visible[c];
    double size = kCanvasPointSize;
    for (int attempt = 0;; ++attempt) {
        const ColumnMeasures m = measure(size);
        const int32_t gap = spacingGap(spacing, m.timeWidth);
        int32_t statusRoom = 0;
        const int32_t left = pathStart(visible, m, gap, pageWidth, statusRoom);
        ColumnSlots x = fittedSlots(visible, spacing, m, left);
        const int32_t pathSlot = x[1] - x[0] - gap;
        // The path text keeps an average character clear of the next column.
        const int32_t clearance = others ? m.averageChar : 0;
        const int32_t least = m.pathTitle + clearance;
        // The path slot gives up what the columns after it run over the page.
        const int32_t over = std::max(0, rightEdgeAfterPath(visible, x, m) - pageWidth);
        const bool fits = pathSlot - over >= least && left + m.pathTitle <= pageWidth;
        if (fits || size <= kLeastPointSize || attempt == 40) {
            const int32_t pathWidth = std::max(pathSlot - over, least);
            if (over > 0)
                x = fittedSlots(visible, spacing, m, left, pathWidth);
            const int32_t room = std::min(pathWidth - clearance, pageWidth - left);
            return {x, statusRoom, m.widest[0] > room ? std::max(room, m.pathTitle) : 0, size};
        }
        // Everything but the left margin grows with the font: shrink it by what
        // the row with the narrowest path slot runs over, and a little more.
        const int32_t narrowest =
            std::max(rightEdgeAfterPath(visible, x, m) - (pathSlot - least), left + m.pathTitle);
        const double ratio = double(pageWidth - kLeftMargin) / (narrowest - kLeftMargin);
        size = std::max(kLeastPointSize, size * std::min(ratio, 0.99));
    }
}

std::array<bool, ColumnCount> visibleColumns(const FormatOptions& flags) {
    std::array<bool, ColumnCount> visible{};
    for (const ColumnDescriptor& d : kColumnTable)
        visible[size_t(d.column)] = columnShown(flags, d.column);
    return visible;
}

} // namespace pellex
