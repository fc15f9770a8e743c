// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every picture of the game is painted here by code, at exactly the pixel size
// it is shown at, so that cards, chips and felt stay sharp at any screen scale.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace art {

enum class Kind {
    CardFace,  // index: deck card 1..52 (clubs, diamonds, hearts, spades; Ace..King)
    CardBack,
    Chip,      // index: 1..5 for the chips worth 1, 5, 10, 15, 20
    Felt,
    TableIcon, // the miniature card table: window icon and the winner's blinking picture
    Logo,      // the maker's logo
    RulesIcon, // question-mark speech balloon
    AboutIcon, // small sailboat
};

struct Picture
{
    Kind kind = Kind::CardBack;
    int index = 0;
    // Chips only: the chip holds the keyboard focus and wears the focus ring.
    bool focusRing = false;

    friend bool operator==(const Picture &, const Picture &) = default;
};

// Size of the picture at 1x, in logical pixels (a card is 71x96, a chip 48x48, ...).
QSize naturalSize(Kind kind);

// Paints the picture to fill an image of exactly `pixels` device pixels, drawn
// for that size (not scaled from another one). No cache. A card face painted at
// its natural size keeps to a 16-colour palette.
QImage render(Picture picture, QSize pixels);

// The picture for an element of `logical` size on a screen with device pixel
// ratio `dpr`: painted once for round(logical * dpr) pixels, then cached.
// The pixmap carries `dpr` as its device pixel ratio.
QPixmap pixmap(Picture picture, QSize logical, qreal dpr);

// The felt is a texture that repeats itself every feltTilePixels device
// pixels, so a felt element paints this one tile over its whole area
// (QPainter::drawTiledPixmap) instead of a picture of its full size: the
// same pixels for a fraction of the painting and memory.
inline constexpr int feltTilePixels = 128;
QPixmap feltTile(qreal dpr);

// The keyboard focus mark, the same on every element of the table: a light
// band round the element's edge, standing out against the felt, with a dark
// line inside it that stands out against the element itself.
QColor focusMarkLight();
QColor focusMarkDark();
// The light band's and the dark line's width, in logical pixels.
inline constexpr int focusMarkBand = 2;
inline constexpr int focusMarkLine = 1;
// Paints the focus mark just inside `rect` (a button's or a field's own
// rectangle), over what the element has already painted. A chip wears the
// same mark as a ring drawn with its picture (Picture::focusRing).
void paintFocusFrame(QPainter &painter, const QRect &rect);

// A window icon holding the picture painted at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon windowIcon(Kind kind);

} // namespace art
