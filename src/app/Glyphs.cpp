// SPDX-License-Identifier: MIT
#include "app/Glyphs.h"

#include <QPainter>
#include <QPixmap>

namespace pellex {

namespace {

// The colours of one drawing; the disabled state draws the same shapes in greys.
struct Ink {
    QColor line, body, paper, accent, shade;
};

const Ink kGrey{QColor(128, 128, 128), QColor(200, 200, 200), QColor(232, 232, 232),
                QColor(160, 160, 160), QColor(128, 128, 128)};
const Ink kWhite{Qt::white, Qt::white, Qt::white, Qt::white, Qt::white};

void box(QPainter& p, const QRect& r, const QColor& fill, const QColor& line) {
    p.fillRect(r, fill);
    p.setPen(line);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void drawFolder(QPainter& p, const Ink& ink) {
    // Open folder: back with a tab, the front flap tilted down over it.
    box(p, QRect(1, 3, 6, 3), ink.body, ink.line);
    box(p, QRect(1, 4, 13, 10), ink.body, ink.line);
    p.setBrush(ink.accent);
    p.setPen(ink.line);
    const QPoint flap[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
    p.drawPolygon(flap, 4);
}

void drawBook(QPainter& p, const Ink& ink) {
    // Closed book seen from the front: cover, spine and the page edges below.
    box(p, QRect(3, 1, 11, 13), ink.body, ink.line);
    p.fillRect(QRect(4, 2, 2, 11), ink.shade);
    p.fillRect(QRect(4, 13, 10, 2), ink.paper);
    p.setPen(ink.line);
    p.drawLine(3, 14, 3, 15);
    p.drawLine(3, 15, 13, 15);
    p.fillRect(QRect(8, 4, 4, 2), ink.paper);
}

void drawPrinter(QPainter& p, const Ink& ink) {
    box(p, QRect(4, 1, 8, 6), ink.paper, ink.line);   // sheet going in
    box(p, QRect(1, 6, 14, 6), ink.body, ink.line);   // body
    p.fillRect(QRect(11, 8, 2, 1), ink.accent);       // lamp
    box(p, QRect(3, 10, 10, 5), ink.paper, ink.line); // sheet coming out
    p.setPen(ink.shade);
    p.drawLine(5, 12, 10, 12);
}

void drawDisk(QPainter& p, const Ink& ink) {
    box(p, QRect(1, 1, 14, 14), ink.body, ink.line);
    box(p, QRect(4, 1, 8, 5), ink.paper, ink.line);  // shutter
    p.fillRect(QRect(9, 2, 2, 3), ink.shade);        // its window
    box(p, QRect(3, 8, 10, 7), ink.paper, ink.line); // label
    p.setPen(ink.shade);
    p.drawLine(5, 10, 10, 10);
    p.drawLine(5, 12, 10, 12);
}

void drawExit(QPainter& p, const Ink& ink) {
    // Door frame with the door open, and an arrow leaving through it.
    box(p, QRect(1, 1, 9, 14), ink.paper, ink.line);
    p.setBrush(ink.body);
    p.setPen(ink.line);
    const QPoint door[] = {{1, 1}, {6, 3}, {6, 15}, {1, 14}};
    p.drawPolygon(door, 4);
    p.fillRect(QRect(8, 7, 5, 2), ink.accent);
    const QPoint head[] = {{12, 4}, {15, 7}, {15, 8}, {12, 11}};
    p.setBrush(ink.accent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head, 4);
}

void drawProgram(QPainter& p, const Ink& ink) {
    // A list on a sheet: what the program makes.
    box(p, QRect(2, 1, 12, 14), ink.paper, ink.line);
    p.fillRect(QRect(4, 3, 8, 2), ink.accent);
    for (int y = 7; y <= 12; y += 2) {
        p.fillRect(QRect(4, y, 3, 1), ink.body);
        p.fillRect(QRect(8, y, 4, 1), ink.shade);
    }
}

using Drawing = void (*)(QPainter&, const Ink&);

struct GlyphDesign {
    Drawing draw;
    Ink ink;
};

GlyphDesign designOf(Glyph glyph) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    switch (glyph) {
    case Glyph::ChooseDir:
        return {drawFolder, {black, QColor(230, 190, 60), white, QColor(250, 220, 110), black}};
    case Glyph::Format:
        return {drawBook, {black, QColor(40, 80, 170), white, white, QColor(20, 40, 100)}};
    case Glyph::Print:
        return {drawPrinter,
                {black, QColor(192, 192, 192), white, QColor(0, 170, 0), QColor(96, 96, 96)}};
    case Glyph::SaveAs:
        return {drawDisk, {black, QColor(40, 80, 170), white, white, QColor(96, 96, 96)}};
    case Glyph::Exit:
        return {drawExit, {black, QColor(150, 90, 40), white, QColor(200, 30, 30), black}};
    case Glyph::Program:
        return {drawProgram,
                {black, QColor(40, 80, 170), white, QColor(230, 190, 60), QColor(128, 128, 128)}};
    }
    return {drawProgram, kGrey};
}

QPixmap paint(const GlyphDesign& design, int scale, bool disabled) {
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (disabled) {
        // The classic greyed picture: a white relief under a grey silhouette.
        p.translate(1, 1);
        design.draw(p, kWhite);
        p.translate(-1, -1);
        design.draw(p, kGrey);
    } else {
        design.draw(p, design.ink);
    }
    return pixmap;
}

} // namespace

QIcon glyphIcon(Glyph glyph) {
    const GlyphDesign design = designOf(glyph);
    QIcon icon;
    for (int scale : {1, 2}) {
        icon.addPixmap(paint(design, scale, false), QIcon::Normal);
        icon.addPixmap(paint(design, scale, true), QIcon::Disabled);
    }
    return icon;
}

} // namespace pellex
