// SPDX-License-Identifier: MIT
#include "output/PageLayout.h"

#include "search/ColumnTable.h"
#include "search/Utf8.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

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

namespace {

// The designed width of each slot but the last: the path, three times, then the
// attributes, the sizes and any column after them as wide as a size.
std::array<int32_t, kSlotCount - 1> designedWidths(int32_t pathWidth, int32_t timeWidth,
                                                   int32_t sizeWidth) {
    std::array<int32_t, kSlotCount - 1> widths;
    widths.fill(sizeWidth);
    widths[0] = pathWidth;
    widths[1] = widths[2] = widths[3] = timeWidth;
    return widths;
}

} // namespace

ColumnSlots computeSlots(int32_t pathWidth, int32_t timeWidth, int32_t sizeWidth, int32_t gap) {
    const auto widths = designedWidths(pathWidth, timeWidth, sizeWidth);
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
    const auto designed = designedWidths(m.pathWidth, m.timeWidth, m.sizeWidth);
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

// Where the right-aligned columns end: at the end of their widest text.
std::array<int32_t, ColumnCount> rightEdges(const std::array<bool, ColumnCount>& visible,
                                            const ColumnSlots& x, const ColumnMeasures& m) {
    std::array<int32_t, ColumnCount> edge{};
    int slot = 0;
    for (int c = 1; c < kSlotCount; ++c)
        if (visible[c]) {
            ++slot;
            if (Column(c) == Column::SizeKB || Column(c) == Column::SizeByte)
                edge[size_t(c)] = x[slot] + m.widest[size_t(c)];
        }
    return edge;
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
        // The path slot gives up what the columns after it run over the page.
        const int32_t over = std::max(0, rightEdgeAfterPath(visible, x, m) - pageWidth);
        // Each file's name whole while the font may shrink for it; past that,
        // room for the title.
        const bool forNames = size > kLeastNamePointSize;
        const int32_t shortest = std::max(m.pathTitle, m.shortestPath);
        const int32_t named = shortest + clearance;
        const int32_t titled = m.pathTitle + clearance;
        const bool namesFit = pathSlot - over >= named && left + shortest <= pageWidth;
        const bool titleFits = pathSlot - over >= titled && left + m.pathTitle <= pageWidth;
        if (namesFit || (!forNames && (titleFits || size <= kLeastPointSize)) || attempt == 40) {
            const int32_t pathWidth = std::max(pathSlot - over, titled);
            if (over > 0)
                x = fittedSlots(visible, spacing, m, left, pathWidth);
            const int32_t room = std::min(pathWidth - clearance, pageWidth - left);
            ColumnFit fit;
            fit.slotX = x;
            fit.statusRoom = statusRoom;
            fit.pathRoom = m.widest[0] > room ? std::max(room, m.pathTitle) : 0;
            fit.pointSize = size;
            fit.rightEdge = rightEdges(visible, x, m);
            fit.averageChar = m.averageChar;
            return fit;
        }
        // Everything but the left margin grows with the font: shrink it by what
        // the row with the narrowest path slot runs over, and a little more.
        const int32_t least = forNames ? named : titled;
        const int32_t narrowest = std::max(rightEdgeAfterPath(visible, x, m) - (pathSlot - least),
                                           left + least - clearance);
        const double ratio = double(pageWidth - kLeftMargin) / (narrowest - kLeftMargin);
        size = std::max(forNames ? kLeastNamePointSize : kLeastPointSize,
                        size * std::min(ratio, 0.99));
    }
}

size_t pathNameStart(std::string_view path) {
    const size_t end = path.ends_with('/') ? path.size() - 1 : path.size();
    if (end == 0)
        return 0;
    const size_t slash = path.rfind('/', end - 1);
    return slash == std::string_view::npos ? 0 : slash + 1;
}

namespace {

constexpr std::string_view kEllipsis = "…";

// The places where text may be cut, its start and end included: between
// characters as a reader sees them (a letter and its accents are one), a run of
// bytes that are not UTF-8 kept in one piece.
std::vector<size_t> cutPoints(std::string_view text) {
    // The text as Qt draws it, and the byte each UTF-16 unit starts at.
    QString s;
    std::vector<size_t> byteAt;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            cp = QChar::ReplacementCharacter;
            len = 1;
            char32_t ignored = 0;
            while (i + len < text.size() && decodeUtf8(text, i + len, ignored) == 0)
                ++len;
        }
        const char32_t one[] = {cp};
        const QString unit = QString::fromUcs4(one, 1);
        s += unit;
        byteAt.insert(byteAt.end(), size_t(unit.size()), i);
        i += len;
    }
    byteAt.push_back(text.size());
    std::vector<size_t> cuts;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    for (qsizetype at = 0; at >= 0; at = graphemes.toNextBoundary())
        cuts.push_back(byteAt[size_t(at)]);
    if (cuts.empty() || cuts.back() != text.size())
        cuts.push_back(text.size());
    return cuts;
}

// The first of [0, count) for which fits holds, fits being false then true; count if none.
template <typename Fits> size_t firstFitting(size_t count, const Fits& fits) {
    size_t lo = 0, hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::string joined(std::string_view head, std::string_view tail) {
    std::string text;
    text.reserve(head.size() + kEllipsis.size() + tail.size());
    text.append(head).append(kEllipsis).append(tail);
    return text;
}

// A name shortened inside: its start, "…", and its end (the extension and what
// comes before it, up to a third of the room).
std::string shortenName(std::string_view name, int32_t room, const TextWidth& width) {
    if (width(name) <= room)
        return std::string(name);
    const std::vector<size_t> cuts = cutPoints(name);
    const int32_t left = room - width(kEllipsis);
    size_t extension = name.ends_with('/') ? name.size() - 1 : name.rfind('.');
    if (extension == 0 || extension == std::string_view::npos)
        extension = name.size();
    const int32_t extensionWidth = width(name.substr(extension));
    const int32_t tailRoom = std::max(left / 3, extensionWidth <= left / 2 ? extensionWidth : 0);
    // The longest end within tailRoom, then the longest start beside it.
    const size_t fromEnd = firstFitting(
        cuts.size(), [&](size_t k) { return width(name.substr(cuts[k])) <= tailRoom; });
    size_t tail = fromEnd < cuts.size() ? cuts[fromEnd] : name.size();
    for (int pass = 0; pass < 2; ++pass) {
        const size_t ends = size_t(std::upper_bound(cuts.begin(), cuts.end(), tail) - cuts.begin());
        // Heads by decreasing length: cuts[ends - 1 - k].
        const size_t k = firstFitting(ends, [&](size_t k) {
            return width(joined(name.substr(0, cuts[ends - 1 - k]), name.substr(tail))) <= room;
        });
        const size_t head = k < ends ? cuts[ends - 1 - k] : 0;
        // Without room for the name's start beside its end, the start stays.
        if (head > 0 || tail == name.size() || pass == 1)
            return joined(name.substr(0, head), name.substr(tail));
        tail = name.size();
    }
    return std::string(kEllipsis);
}

} // namespace

std::string fitPath(std::string_view path, int32_t room, const TextWidth& width) {
    if (width(path) <= room)
        return std::string(path);
    const size_t name = pathNameStart(path);
    if (name > 0) {
        // "…" and the folder part's tail from a '/' on, the longest that fits.
        std::vector<size_t> slashes;
        for (size_t i = 1; i < name; ++i)
            if (path[i] == '/')
                slashes.push_back(i);
        const size_t k = firstFitting(slashes.size(), [&](size_t k) {
            return width(joined({}, path.substr(slashes[k]))) <= room;
        });
        if (k < slashes.size())
            return joined({}, path.substr(slashes[k]));
    }
    return shortenName(path.substr(name), room, width);
}

std::array<bool, ColumnCount> visibleColumns(const FormatOptions& flags) {
    std::array<bool, ColumnCount> visible{};
    for (const ColumnDescriptor& d : kColumnTable)
        visible[size_t(d.column)] = columnShown(flags, d.column);
    return visible;
}

} // namespace pellex
