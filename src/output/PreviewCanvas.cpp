// SPDX-License-Identifier: MIT
#include "output/PreviewCanvas.h"

#include "output/ColumnTexts.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace pellex {

namespace {

QString fromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

PreviewCanvas::PreviewCanvas(QPainter& painter, const QPaintDevice& printer)
    : painter_(painter), printer_(printer) {}

bool PreviewCanvas::beginDocument(double pointSize) {
    const QFont font = printFont(pointSize);
    elide_.emplace(font, &printer_);
    metrics_.emplace(font, &printer_);
    ascent_ = elide_->ascent();
    lineHeight_ = elide_->height();
    // The painter sizes a font by its own device's resolution: this size makes
    // the glyphs as many printer pixels high as on paper.
    QFont scaled = font;
    scaled.setPointSizeF(pointSize * printer_.logicalDpiY() /
                         std::max(1, painter_.device()->logicalDpiY()));
    painter_.setFont(scaled);
    visible_ = painter_.hasClipping() ? painter_.clipBoundingRect() : QRectF();
    return true;
}

void PreviewCanvas::drawText(int32_t x, int32_t y, std::string_view text, int32_t room) {
    // Shaping the texts of a page costs more than the test.
    if (!visible_.isNull() && (y + lineHeight_ < visible_.top() || y > visible_.bottom()))
        return;
    QString s = fromBytes(text);
    if (room != kAnyWidth && elide_->horizontalAdvance(s) > room)
        s = elide_->elidedText(s, Qt::ElideMiddle, room);
    painter_.drawText(x, y + ascent_, s);
}

int32_t PreviewCanvas::textWidth(std::string_view text) const {
    // As the printer's canvas rounds it.
    return int32_t(std::ceil(metrics_->horizontalAdvance(fromBytes(text)) - 1e-6));
}

} // namespace pellex
