// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRectF>

#include <optional>

class QPainter;
class QPaintDevice;

namespace pellex {

// Draws a page of a run on a painter, for the print preview. Texts are measured
// and shortened as on the printer, so each lands where Print puts it; only the
// glyphs are drawn at the painter's scale.
class PreviewCanvas : public PrintCanvas {
public:
    // painter: active, its coordinates printer pixels from the corner of the
    // printable area. printer: the device Print measures on.
    PreviewCanvas(QPainter& painter, const QPaintDevice& printer);

    bool beginDocument(double pointSize) override;
    bool beginPage(int32_t) override { return true; }
    void drawText(int32_t x, int32_t y, std::string_view text, int32_t room) override;
    int32_t textWidth(std::string_view text) const override;
    bool endDocument() override { return true; }
    void abortDocument() override {}

private:
    QPainter& painter_;
    const QPaintDevice& printer_;
    QRectF visible_; // the painter's clip in printer pixels; lines outside are skipped
    std::optional<QFontMetrics> elide_;
    std::optional<QFontMetricsF> metrics_;
    int32_t ascent_ = 0;
    int32_t lineHeight_ = 0;
};

} // namespace pellex
