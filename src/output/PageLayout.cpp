#include "output/PageLayout.h"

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
    m.pageHeight = orientation == PageOrientation::Portrait ? m.portraitHeight : m.portraitWidth;
    // An odd printer may report a line height of 0.
    m.linesPerPage = m.lineHeight > 0 ? m.pageHeight / m.lineHeight : 0;
}

namespace {

// Reads "[-]digits[.digits]" as hundredths, truncating further decimals.
bool ReadHundredths(std::string_view text, int& hundredths) {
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
    if (spacing == kDefaultSpacing || !ReadHundredths(spacing, h))
        return 0;
    return std::clamp(h / 10, -15, 15);
}

std::string stepSpacing(std::string_view spacing, bool up) {
    int h = 0;
    ReadHundredths(spacing, h);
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
    const int32_t widths[ColumnCount - 1] = {pathWidth, timeWidth, timeWidth,
                                             timeWidth, sizeWidth, sizeWidth};
    ColumnSlots x{};
    x[0] = kLeftMargin;
    for (int i = 1; i < ColumnCount; ++i)
        x[i] = x[i - 1] + widths[i - 1] + gap;
    return x;
}

ColumnSlots computeLayout(const ListingStore& rows, uint32_t maxPathLength,
                          std::string_view spacing, const TextMeasure& measure) {
    const ListingRow first = rows[0];
    int32_t a = measure(first.path, int32_t(std::min<uint32_t>(maxPathLength, INT32_MAX)));
    int32_t b = measure(first.created, 20);
    int32_t d = measure("Unknown", 12);
    return computeSlots(a, b, d, spacingGap(spacing, b));
}

std::array<bool, ColumnCount> visibleColumns(const FormatOptions& f) {
    return {true,         f.showCreationTime, f.showLastAccess, f.showWrittenLast, f.showAttributes,
            f.showSizeKB, f.showSizeBytes};
}

} // namespace pellex
