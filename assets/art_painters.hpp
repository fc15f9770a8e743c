// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The painters behind art::render(). Each one draws its picture in the
// picture's own logical coordinates (its natural size at 1x); render() has
// already scaled the painter to the pixel size asked for, so every line, curve
// and letter is drawn at the final resolution.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

#include <array>

class QPainter;

namespace art::painters {

// The 16 colours a card keeps to when painted at its natural 71x96 pixels.
// Entry 0 is full transparency (the rounded corners); the others are opaque.
using CardPalette = std::array<QRgb, 16>;
const CardPalette &cardPalette();

// Maps every pixel of a premultiplied ARGB32 image to the nearest colour of
// the card palette: half-transparent pixels become transparent or opaque.
void keepToCardPalette(QImage &image);

// Lettering is drawn from outlines, sharp at every size: the outline of a
// text with its baseline at y = 0, and the capital height of its font.
struct TextOutline
{
    QPainterPath path;
    qreal capHeight = 1;
};
// A short text in the game's bold sans (the table's caption type), made once.
const TextOutline &sansOutline(const QString &text);

// art_cards.cpp
void paintCardFace(QPainter &painter, int index); // deck card 1..52
void paintCardBack(QPainter &painter);
// A suit symbol (0 clubs, 1 diamonds, 2 hearts, 3 spades), `height` high.
void paintSuit(QPainter &painter, int suit, QPointF centre, qreal height, QColor colour);

// art_misc.cpp
void paintChip(QPainter &painter, int index, bool focusRing = false); // 1..5
void paintTableIcon(QPainter &painter, bool small);
void paintRulesIcon(QPainter &painter, bool small);
void paintAboutIcon(QPainter &painter, bool small);
// The logo fills `pixels` whatever their shape: it sets up its own scale and
// lays itself out across or down the picture.
void paintLogo(QPainter &painter, QSize pixels);
// The felt is computed pixel by pixel at the size asked for.
QImage renderFelt(QSize pixels);

} // namespace art::painters
