// SPDX-License-Identifier: GPL-3.0-or-later

// Chips, felt, the small icons and the logo.

#include "assets/art.hpp"
#include "assets/art_painters.hpp"
#include "assets/fonts.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cstdint>

namespace art::painters {

namespace {

// Lettering on chips and icons is taken as outlines from the table's own
// caption type (bold 12 points), so no second bold font is loaded for it.
QFont boldSans()
{
    return gameFont(QStringLiteral("MS Sans Serif"), 12, true);
}

QFont boldSerif()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    font.setBold(true);
    font.setPixelSize(40);
    return font;
}

TextOutline textOutline(const QString &text, const QFont &font)
{
    TextOutline outline;
    outline.path.addText(0, 0, font, text);
    const qreal capHeight = QFontMetricsF(font).capHeight();
    outline.capHeight = capHeight > 0 ? capHeight : font.pixelSize() * 0.72;
    return outline;
}

// Draws text as an outline whose capital letters are `capHeight` high,
// centred on `centre` (capital height centred), at most `maxWidth` wide.
void drawText(QPainter &painter, const TextOutline &text, QPointF centre, qreal capHeight,
              qreal maxWidth, const QBrush &fill, const QPen &outline = Qt::NoPen)
{
    const QRectF bounds = text.path.boundingRect();
    const qreal scale = capHeight / text.capHeight;
    const qreal xScale = qMin(scale, maxWidth / bounds.width());
    painter.save();
    painter.translate(centre.x(), centre.y() + capHeight / 2);
    painter.scale(xScale, scale);
    painter.translate(-bounds.center().x(), 0);
    QPen pen = outline;
    if (pen.style() != Qt::NoPen)
        pen.setWidthF(pen.widthF() / scale);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawPath(text.path);
    painter.restore();
}

// A small integer hash: the same pixel always gets the same grain.
quint32 hashPixel(quint32 x, quint32 y, quint32 seed)
{
    quint32 h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// -1..1
float grain(int x, int y, quint32 seed)
{
    return float(hashPixel(quint32(x), quint32(y), seed) & 0xffff) / 32767.5f - 1.0f;
}

} // namespace

// Short texts in bold sans are kept as outlines: chips and card corners ask
// for the same few.
const TextOutline &sansOutline(const QString &text)
{
    static QHash<QString, TextOutline> outlines;
    auto found = outlines.find(text);
    if (found == outlines.end())
        found = outlines.insert(text, textOutline(text, boldSans()));
    return *found;
}

// ---- chips --------------------------------------------------------------

void paintChip(QPainter &painter, int index, bool focusRing)
{
    struct ChipStyle
    {
        const char *value;
        QColor colour;
        QColor ink;
    };
    static const ChipStyle styles[5] = {
        {"1", QColor(30, 175, 40), QColor(0, 90, 10)},
        {"5", QColor(0, 185, 210), QColor(0, 90, 115)},
        {"10", QColor(205, 20, 190), QColor(110, 0, 100)},
        {"15", QColor(245, 205, 0), QColor(125, 85, 0)},
        {"20", QColor(215, 25, 25), QColor(130, 0, 0)},
    };
    const ChipStyle &style = styles[index - 1];
    const QPointF centre(24, 24);

    // the body, lit from the top left
    QRadialGradient body(QPointF(17, 15), 34);
    body.setColorAt(0, style.colour.lighter(118));
    body.setColorAt(1, style.colour.darker(112));
    painter.setPen(QPen(style.ink, 1));
    painter.setBrush(body);
    painter.drawEllipse(centre, 23.3, 23.3);

    // white inserts round the edge
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 6.2, Qt::SolidLine, Qt::FlatCap));
    const QRectF insertCircle(centre.x() - 19.6, centre.y() - 19.6, 39.2, 39.2);
    for (int i = 0; i < 6; ++i)
        painter.drawArc(insertCircle, (i * 60 + 15) * 16, 22 * 16);

    // dashed ring and the face with its value
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine, Qt::FlatCap));
    painter.drawEllipse(centre, 15.6, 15.6);
    painter.setPen(QPen(style.ink, 1));
    painter.setBrush(QColor(252, 250, 242));
    painter.drawEllipse(centre, 13.8, 13.8);

    const QString value = QString::fromLatin1(style.value);
    const qreal capHeight = value.size() == 1 ? 15 : 13;
    drawText(painter, sansOutline(value), centre, capHeight, 21, style.ink);

    // The focus mark round the rim, well clear of the value: the light band
    // over the chip's edge against the felt, and inside it a dark line against
    // the chip's colour, as wide as the band so that it stands out from the
    // white inserts it crosses.
    if (focusRing) {
        painter.setBrush(Qt::NoBrush);
        constexpr qreal outer = 24;
        constexpr qreal band = focusMarkBand;
        painter.setPen(QPen(focusMarkLight(), band));
        painter.drawEllipse(centre, outer - band / 2, outer - band / 2);
        painter.setPen(QPen(focusMarkDark(), band));
        painter.drawEllipse(centre, outer - 1.5 * band, outer - 1.5 * band);
    }
}

// ---- felt ---------------------------------------------------------------

QImage renderFelt(QSize pixels)
{
    // The grain is worked out per pixel at the size shown, never stretched:
    // a fine grain on every pixel, a soft mottle over cells of a few pixels
    // and a faint twill of threads running diagonally. It is computed for one
    // tile that wraps round seamlessly, and larger felts repeat that tile.
    constexpr quint32 Seed = 0x5eed1e;
    constexpr int Tile = feltTilePixels;
    constexpr int Cell = 8;
    constexpr int Cells = Tile / Cell;
    const int width = pixels.width();
    const int height = pixels.height();
    const int tileWidth = qMin(width, Tile);
    const int tileHeight = qMin(height, Tile);

    // the mottle's values at the cell corners, and the smooth steps between
    std::array<float, Cells * Cells> corners;
    for (int row = 0; row < Cells; ++row) {
        for (int column = 0; column < Cells; ++column)
            corners[row * Cells + column] = grain(column, row, Seed + 1);
    }
    std::array<float, Cell> steps;
    for (int i = 0; i < Cell; ++i) {
        const float f = float(i) / Cell;
        steps[i] = f * f * (3 - 2 * f);
    }

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tileHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *upper = corners.data() + (y / Cell) * Cells;
        const float *lower = corners.data() + ((y / Cell + 1) % Cells) * Cells;
        const float sy = steps[y % Cell];
        // the fine grain: a xorshift run started afresh on every row
        quint32 state = hashPixel(0, quint32(y), Seed) | 1u;
        for (int x = 0; x < tileWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const float fine = float(state & 0xffff) / 32767.5f - 1.0f;
            const int left = x / Cell;
            const int right = (left + 1) % Cells;
            const float sx = steps[x % Cell];
            const float top = upper[left] + (upper[right] - upper[left]) * sx;
            const float bottom = lower[left] + (lower[right] - lower[left]) * sx;
            const float soft = top + (bottom - top) * sy;
            const float twill = ((x + y) & 3) == 0 ? 2.4f : -0.8f;
            const float cross = ((x - y) & 7) == 0 ? -1.6f : 0.23f;
            const float g = 128.5f + 4.5f * fine + 5.0f * soft + twill + cross;
            const float rb = 2.0f + 1.2f * fine + 1.0f * soft;
            line[x] = qRgb(std::clamp(int(rb), 0, 255), std::clamp(int(g), 0, 255),
                           std::clamp(int(rb), 0, 255));
        }
        for (int x = tileWidth; x < width; x += Tile)
            std::copy_n(line, qMin(Tile, width - x), line + x);
    }
    for (int y = tileHeight; y < height; ++y)
        std::copy_n(image.constScanLine(y - Tile), image.bytesPerLine(), image.scanLine(y));
    return image;
}

// ---- the card table icon ------------------------------------------------

void paintTableIcon(QPainter &painter, bool small)
{
    const QColor wood(176, 112, 40);
    const QColor darkWood(100, 56, 16);
    const QColor outline(50, 28, 8);
    const qreal line = small ? 1.6 : 0.9;

    // legs and the table's edge below its top
    painter.setPen(QPen(outline, line));
    painter.setBrush(darkWood);
    painter.drawRect(QRectF(6.5, 18, 3, 12.5));
    painter.drawRect(QRectF(22.5, 18, 3, 12.5));
    painter.drawEllipse(QRectF(1, 7.5, 30, 18));

    // the top: a wooden rim round the green cloth
    painter.setBrush(wood);
    painter.drawEllipse(QRectF(1, 4, 30, 18));
    QLinearGradient cloth(0, 6, 0, 20);
    cloth.setColorAt(0, QColor(30, 170, 30));
    cloth.setColorAt(1, QColor(0, 110, 0));
    painter.setPen(QPen(QColor(0, 70, 0), small ? 1.0 : 0.6));
    painter.setBrush(cloth);
    painter.drawEllipse(QRectF(3.6, 6.3, 24.8, 13.4));

    // two cards and a chip on the cloth
    auto card = [&](QPointF centre, qreal angle, QColor mark) {
        painter.save();
        painter.translate(centre);
        painter.rotate(angle);
        painter.setPen(QPen(QColor(60, 60, 60), small ? 1.0 : 0.6));
        painter.setBrush(Qt::white);
        const QRectF face(-3.2, -4.3, 6.4, 8.6);
        painter.drawRoundedRect(face, 0.8, 0.8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        if (small)
            painter.drawRect(QRectF(-1.5, -2, 3, 4));
        else
            paintSuit(painter, mark == Qt::black ? 3 : 2, QPointF(0, 0), 4.2, mark);
        painter.restore();
    };
    card(QPointF(12.2, 12.6), -14, Qt::black);
    card(QPointF(18.2, 12.4), 10, QColor(210, 0, 0));

    if (!small) {
        painter.setPen(QPen(QColor(110, 0, 0), 0.6));
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QPointF(24.8, 15.2), 2.6, 1.8);
        painter.setPen(QPen(Qt::white, 0.7, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(24.8, 15.2), 1.6, 1.0);
    }
}

// ---- the rules icon: a question mark in a speech balloon ---------------

void paintRulesIcon(QPainter &painter, bool small)
{
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(1.5, 1.5, 29, 22), 10, 10);
    QPainterPath tail;
    tail.moveTo(7, 20);
    tail.lineTo(4, 30.5);
    tail.lineTo(15, 22);
    tail.closeSubpath();
    balloon = balloon.united(tail);

    QLinearGradient fill(0, 0, 0, 24);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(220, 232, 255));
    painter.setPen(
        QPen(QColor(20, 40, 120), small ? 2.2 : 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(balloon);

    static const TextOutline question = textOutline(QStringLiteral("?"), boldSans());
    drawText(painter, question, QPointF(16, 12.5), small ? 17 : 15, 20, QColor(30, 70, 200));
}

// ---- the about icon: a small sailboat ----------------------------------

void paintAboutIcon(QPainter &painter, bool small)
{
    const QColor outline(40, 40, 60);
    const qreal line = small ? 1.4 : 0.8;

    // sea
    QPainterPath sea;
    sea.moveTo(0.5, 26);
    for (int i = 0; i < 4; ++i)
        sea.quadTo(4 + i * 8, 24, 8.5 + i * 8, 26);
    sea.lineTo(31.5, 31.5);
    sea.lineTo(0.5, 31.5);
    sea.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 110, 210));
    painter.drawPath(sea);

    // mast and pennant
    painter.setPen(QPen(outline, small ? 1.6 : 1.1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(16, 2), QPointF(16, 22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 20, 20));
    painter.drawPolygon(QPolygonF{{16.5, 1.5}, {21.5, 3}, {16.5, 4.5}});

    // sails
    painter.setPen(QPen(outline, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    QPainterPath mainsail;
    mainsail.moveTo(17.2, 4.5);
    mainsail.quadTo(25, 12, 28, 20);
    mainsail.lineTo(17.2, 20);
    mainsail.closeSubpath();
    painter.drawPath(mainsail);
    QPainterPath jib;
    jib.moveTo(14.8, 6.5);
    jib.lineTo(14.8, 20);
    jib.lineTo(5.5, 20);
    jib.quadTo(11, 14, 14.8, 6.5);
    jib.closeSubpath();
    painter.setBrush(QColor(235, 240, 250));
    painter.drawPath(jib);

    // hull
    QPainterPath hull;
    hull.moveTo(3, 21.2);
    hull.lineTo(29.5, 21.2);
    hull.quadTo(27, 26.5, 23, 27);
    hull.lineTo(8.5, 27);
    hull.quadTo(5, 25, 3, 21.2);
    hull.closeSubpath();
    painter.setBrush(QColor(150, 70, 20));
    painter.drawPath(hull);
    if (!small) {
        painter.setPen(QPen(QColor(240, 200, 80), 0.9));
        painter.drawLine(QPointF(6, 23.2), QPointF(27.2, 23.2));
    }
}

// ---- the maker's logo ---------------------------------------------------

void paintLogo(QPainter &painter, QSize pixels)
{
    // Laid out across for a wide picture, downwards for a squarish one; the
    // scale is the same both ways so letters and cards keep their shape.
    const bool wide = pixels.width() >= pixels.height() * 1.5;
    const qreal canvasWidth = wide ? 300 : 150;
    const qreal scale = pixels.width() / canvasWidth;
    const qreal canvasHeight = pixels.height() / scale;
    painter.scale(scale, scale);

    // badge
    const QRectF badge(2.5, 2.5, canvasWidth - 5, canvasHeight - 5);
    QLinearGradient cloth(0, 0, 0, canvasHeight);
    cloth.setColorAt(0, QColor(0, 112, 24));
    cloth.setColorAt(1, QColor(0, 58, 12));
    painter.setPen(QPen(QColor(214, 170, 60), 4));
    painter.setBrush(cloth);
    painter.drawRoundedRect(badge, 16, 16);
    painter.setPen(QPen(QColor(214, 170, 60, 150), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(badge.adjusted(6, 6, -6, -6), 11, 11);

    // a fan of three cards: a back, the ace of spades and the king of hearts
    const qreal cardHeight = wide ? 96 : qMin<qreal>(64, canvasHeight * 0.45);
    const QPointF pivot = wide ? QPointF(82, 122) : QPointF(75, 8 + cardHeight * 1.05);
    auto card = [&](qreal angle, int index) {
        painter.save();
        painter.translate(pivot);
        painter.rotate(angle);
        const qreal s = cardHeight / 96;
        painter.scale(s, s);
        painter.translate(-71.0 / 2, -96 * 0.95);
        // a soft shadow under each card
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(QRectF(2.5, 2.5, 71, 96), 5, 5);
        if (index == 0)
            paintCardBack(painter);
        else
            paintCardFace(painter, index);
        painter.restore();
    };
    card(-24, 0);
    card(-4, 40);
    card(16, 39);

    // the name, in gold letters with a dark edge and a shadow
    const TextOutline black = textOutline(QStringLiteral("Black"), boldSerif());
    const TextOutline jack = textOutline(QStringLiteral("Jack"), boldSerif());
    const QGradientStops gold = {
        {0, QColor(255, 236, 150)}, {0.5, QColor(236, 186, 50)}, {1, QColor(180, 120, 20)}};
    const QPen edge(QColor(70, 40, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto word = [&](const TextOutline &text, QPointF centre, qreal capHeight, qreal maxWidth) {
        drawText(painter, text, centre + QPointF(2, 2.5), capHeight, maxWidth,
                 QColor(0, 0, 0, 110));
        const QRectF bounds = text.path.boundingRect();
        const qreal yScale = capHeight / text.capHeight;
        const qreal xScale = qMin(yScale, maxWidth / bounds.width());
        QTransform toCanvas;
        toCanvas.translate(centre.x(), centre.y() + capHeight / 2);
        toCanvas.scale(xScale, yScale);
        toCanvas.translate(-bounds.center().x(), 0);
        QLinearGradient fill(0, centre.y() - capHeight / 2, 0, centre.y() + capHeight / 2);
        fill.setStops(gold);
        painter.setPen(edge);
        painter.setBrush(fill);
        painter.drawPath(toCanvas.map(text.path));
    };

    const QColor suitColours[4] = {Qt::white, QColor(235, 40, 40), QColor(235, 40, 40), Qt::white};
    if (wide) {
        word(black, QPointF(214, 48), 32, 140);
        word(jack, QPointF(214, 92), 32, 140);
        for (int suit = 0; suit < 4; ++suit)
            paintSuit(painter, suit, QPointF(184 + suit * 20, 126), 12, suitColours[suit]);
    } else {
        const qreal textTop = pivot.y() + 8;
        const qreal room = canvasHeight - 10 - textTop;
        const qreal capHeight = qMin<qreal>(24, room * 0.42);
        word(black, QPointF(75, textTop + capHeight * 0.6), capHeight, 124);
        word(jack, QPointF(75, textTop + capHeight * 1.95), capHeight, 124);
    }
}

} // namespace art::painters
