// SPDX-License-Identifier: MIT
#include "output/ColumnTexts.h"

#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pellex {

namespace {

QString fromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The small allowance keeps floating-point noise from costing a whole unit: 42.0000001 stays 42,
// while 42.3 becomes 43.
int32_t ceilWidth(qreal width) {
    return int32_t(std::ceil(width - 1e-6));
}

// A text's width in a font without shaping and kerning, where a printable ASCII
// text is as wide as the sum of its characters; anything else is measured whole.
class QuickWidth {
public:
    // Looks up the advance of each printable ASCII character once, so that measuring an ASCII text
    // later needs only table reads and additions.
    explicit QuickWidth(std::shared_ptr<const QFontMetricsF> fm) : fm_(std::move(fm)) {
        for (char c = ' '; c < 127; ++c)
            advance_[size_t(c)] = fm_->horizontalAdvance(QChar(c));
    }
    qreal operator()(std::string_view text) const {
        qreal width = 0;
        for (char ch : text) {
            // Bytes of a multi-byte UTF-8 character are caught whether char is signed (they are
            // negative) or unsigned (they are 128 or more). One such byte discards the sum so far.
            if (ch < ' ' || ch >= 127)
                return fm_->horizontalAdvance(fromBytes(text));
            // Adding up advances is right only while printFont() keeps shaping and kerning off;
            // with either on, neighbouring characters would change each other's width.
            width += advance_[size_t(ch)];
        }
        return width;
    }

private:
    // Shared, so a copy of this object, such as the one printWidth() captures, keeps the metrics
    // alive.
    std::shared_ptr<const QFontMetricsF> fm_;
    std::array<qreal, 128> advance_{};
};

// The candidates of one column while the rows are read.
class Widest {
public:
    // Keeps a text within the tolerance of the widest so far. With a best of 100 and a tolerance
    // of 3, 96 is refused and 98 kept. Only the view is stored, so the characters must stay valid
    // until take() copies them.
    void offer(qreal width, std::string_view text) {
        if (width < best_ - tolerance_)
            return;
        best_ = std::max(best_, width);
        list_.emplace_back(width, text);
        // Pruning leaves at most 32 entries, so at least 33 more must be accepted before it runs
        // again.
        if (list_.size() > 64)
            prune();
    }
    std::vector<std::string> take() {
        prune();
        std::vector<std::string> texts;
        for (const auto& [width, text] : list_)
            texts.emplace_back(text);
        // Sorting brings equal texts together, which unique() needs to merge them.
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        return texts;
    }
    void setTolerance(qreal t) { tolerance_ = t; }

private:
    // First drops entries that a later, wider text has left behind, then caps the rest at the 32
    // widest.
    void prune() {
        std::erase_if(list_, [this](const auto& e) { return e.first < best_ - tolerance_; });
        if (list_.size() > 32) {
            std::partial_sort(list_.begin(), list_.begin() + 32, list_.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            list_.resize(32);
        }
    }

    qreal best_ = 0;
    qreal tolerance_ = 0;
    std::vector<std::pair<qreal, std::string_view>> list_;
};

} // namespace

QFont printFont(double pointSize) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    // Latin text then skips shaping, which is where "fi" became one glyph.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    font.setKerning(false);
    return font;
}

int32_t measurePrinterText(const QPaintDevice& device, double pointSize, std::string_view text,
                           int32_t chars) {
    if (chars <= 0)
        return 0;
    const QFontMetrics fm(printFont(pointSize), &device);
    const QString s = fromBytes(text);
    // Take whole code points, so a surrogate pair is never split.
    qsizetype end = 0;
    int32_t taken = 0;
    // A surrogate pair is two UTF-16 units but counts as one character. A lone high surrogate at
    // the end advances by one, so end never passes the size.
    while (end < s.size() && taken < chars) {
        end += s.at(end).isHighSurrogate() && end + 1 < s.size() ? 2 : 1;
        ++taken;
    }
    // For "ab" and 5 characters this is the width of "ab" plus three average characters.
    return fm.horizontalAdvance(s.left(end)) + (chars - taken) * fm.averageCharWidth();
}

TextWidth printWidth(const QPaintDevice& device, double pointSize) {
    const QuickWidth width(std::make_shared<const QFontMetricsF>(printFont(pointSize), &device));
    return [width](std::string_view text) { return ceilWidth(width(text)); };
}

ColumnTexts::ColumnTexts(const ListingView& rows, uint32_t maxPathLength,
                         const QPaintDevice& device, DigestKind checksum)
    : maxPathLength_(maxPathLength), checksum_(checksum) {
    // Without rows the lists stay empty, and measure() falls back on titles and average
    // characters.
    if (rows.size() == 0)
        return;
    const ListingRow first = rows[0];
    firstPath_ = first.path;
    firstCreated_ = first.created;

    const auto metrics = std::make_shared<const QFontMetricsF>(printFont(), &device);
    const QFontMetricsF& fm = *metrics;
    const QuickWidth measure(metrics);
    const qreal ellipsis = fm.horizontalAdvance(QStringLiteral("…"));
    Widest widest[ColumnCount], tails, wholes;
    // Widths need not scale evenly with the font size, so near-widest texts are kept too and
    // measure() decides among them.
    for (Widest* w : {&tails, &wholes})
        w->setTolerance(fm.averageCharWidth() / 2);
    for (Widest& w : widest)
        w.setTolerance(fm.averageCharWidth() / 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ListingRow row = rows[i];
        for (int c = 0; c < ColumnCount; ++c) {
            const std::string_view text = row.field(Column(c));
            const qreal width = measure(text);
            widest[c].offer(width, text);
            // A heading prints over the empty cells beside it: no name to keep.
            if (c != 0 || rows.kind(i) == RowKind::Directory)
                continue;
            const size_t name = pathNameStart(text);
            // Starting at name - 1 keeps the slash: "/srv/data/report.txt" shortens to
            // "…/report.txt". For "/a.txt" the ellipsis would only add width, so the path counts
            // as a whole one.
            const qreal tail = name > 0 ? ellipsis + measure(text.substr(name - 1)) : width;
            if (name > 0 && tail < width)
                tails.offer(tail, text.substr(name - 1));
            else
                wholes.offer(width, text);
        }
    }
    for (int c = 0; c < ColumnCount; ++c)
        candidates_[size_t(c)] = widest[c].take();
    shortTails_ = tails.take();
    shortWholes_ = wholes.take();
}

ColumnMeasures ColumnTexts::measure(const QPaintDevice& device, double pointSize) const {
    const QFontMetricsF fm(printFont(pointSize), &device);
    ColumnMeasures m;
    // Clamped because a larger value would turn negative as int32_t, and measurePrinterText()
    // would then return 0.
    m.pathWidth = measurePrinterText(device, pointSize, firstPath_,
                                     int32_t(std::min<uint32_t>(maxPathLength_, INT32_MAX)));
    m.timeWidth = measurePrinterText(device, pointSize, firstCreated_, 20);
    m.sizeWidth = measurePrinterText(device, pointSize, "Unknown", 12);
    for (int c = 0; c < ColumnCount; ++c) {
        // Starting from the title makes the column at least as wide as its heading.
        qreal w = fm.horizontalAdvance(fromBytes(printTitle(Column(c), checksum_)));
        for (const std::string& text : candidates_[size_t(c)])
            w = std::max(w, fm.horizontalAdvance(fromBytes(text)));
        m.widest[size_t(c)] = ceilWidth(w);
    }
    m.pathTitle =
        ceilWidth(fm.horizontalAdvance(fromBytes(columnDescriptor(Column::Path).printTitle)));
    m.averageChar = ceilWidth(fm.averageCharWidth());
    qreal shortest = 0;
    // The tails are stored without their ellipsis, so it is put back before measuring.
    for (const std::string& tail : shortTails_)
        shortest = std::max(shortest, fm.horizontalAdvance(QStringLiteral("…") + fromBytes(tail)));
    for (const std::string& whole : shortWholes_)
        shortest = std::max(shortest, fm.horizontalAdvance(fromBytes(whole)));
    m.shortestPath = ceilWidth(shortest);
    return m;
}

} // namespace pellex
