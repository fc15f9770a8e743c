// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets/art.hpp"
#include "assets/art_painters.hpp"

#include <QHash>
#include <QIconEngine>
#include <QPainter>

#include <array>
#include <cmath>
#include <limits>

namespace art {

namespace {

bool hasValidIndex(Picture picture)
{
    switch (picture.kind) {
    case Kind::CardFace:
        return picture.index >= 1 && picture.index <= 52;
    case Kind::Chip:
        return picture.index >= 1 && picture.index <= 5;
    default:
        return true;
    }
}

// Icons are drawn with fewer, bolder details when they get this small.
constexpr int SmallIconLimit = 20;

struct CacheKey
{
    Kind kind;
    int index;
    bool focusRing;
    QSize pixels;
    qreal dpr;

    friend bool operator==(const CacheKey &, const CacheKey &) = default;
};

size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.index, key.focusRing, key.pixels.width(),
                      key.pixels.height(), key.dpr);
}

// Painted pixmaps are kept for the life of the program. The game asks for a few
// dozen; should something ask for endless sizes, the cache starts over.
constexpr qint64 CacheByteLimit = qint64(256) * 1024 * 1024;

struct PixmapCache
{
    QHash<CacheKey, QPixmap> pixmaps;
    qint64 bytes = 0;
};

PixmapCache &pixmapCache()
{
    static PixmapCache cache;
    return cache;
}

// The picture painted for `pixels`, carrying `dpr`: painted on first use, then
// kept.
QPixmap cachedPixmap(Picture picture, QSize pixels, qreal dpr)
{
    if (pixels.isEmpty())
        return {};
    PixmapCache &cache = pixmapCache();
    const CacheKey key{picture.kind, picture.index, picture.focusRing, pixels, dpr};
    const auto found = cache.pixmaps.constFind(key);
    if (found != cache.pixmaps.constEnd())
        return *found;

    QPixmap painted = QPixmap::fromImage(render(picture, pixels));
    painted.setDevicePixelRatio(dpr);
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    if (cache.bytes + bytes > CacheByteLimit) {
        cache.pixmaps.clear();
        cache.bytes = 0;
    }
    cache.pixmaps.insert(key, painted);
    cache.bytes += bytes;
    return painted;
}

QPixmap disabledLook(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

// Paints an icon only when a size of it is asked for, so that setting a window
// icon costs nothing until the window system wants to show it.
class PictureIconEngine final : public QIconEngine
{
public:
    explicit PictureIconEngine(Kind kind) : m_kind(kind) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize side = actualSize(rect.size(), mode, state);
        const QPixmap picture = scaledPixmap(side * dpr, mode, state, dpr);
        const QRect target(rect.x() + (rect.width() - side.width()) / 2,
                           rect.y() + (rect.height() - side.height()) / 2, side.width(),
                           side.height());
        painter->drawPixmap(target, picture);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMax(0, qMin(size.width(), size.height()));
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // As QIcon asks for it: `size` in device pixels, for a screen at `scale`.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        const QSize side = actualSize(size, mode, state);
        if (side.isEmpty())
            return {};
        const QPixmap picture = cachedPixmap(Picture{m_kind, 0}, side, scale);
        return mode == QIcon::Disabled ? disabledLook(picture) : picture;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }

    QString key() const override { return QStringLiteral("BlackjackPicture"); }
    QIconEngine *clone() const override { return new PictureIconEngine(m_kind); }
    bool isNull() override { return false; }

private:
    Kind m_kind;
};

} // namespace

QSize naturalSize(Kind kind)
{
    switch (kind) {
    case Kind::CardFace:
    case Kind::CardBack:
        return {71, 96};
    case Kind::Chip:
        return {48, 48};
    case Kind::Felt:
        return {300, 300};
    case Kind::Logo:
        return {300, 150};
    case Kind::TableIcon:
    case Kind::RulesIcon:
    case Kind::AboutIcon:
        return {32, 32};
    }
    return {};
}

QPixmap feltTile(qreal dpr)
{
    return cachedPixmap(Picture{Kind::Felt, 0}, QSize(feltTilePixels, feltTilePixels), dpr);
}

QImage render(Picture picture, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    if (picture.kind == Kind::Felt)
        return painters::renderFelt(pixels);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!hasValidIndex(picture))
        return image;

    const QSize natural = naturalSize(picture.kind);
    const bool small = qMin(pixels.width(), pixels.height()) <= SmallIconLimit;
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        if (picture.kind != Kind::Logo)
            painter.scale(qreal(pixels.width()) / natural.width(),
                          qreal(pixels.height()) / natural.height());
        switch (picture.kind) {
        case Kind::CardFace:
            painters::paintCardFace(painter, picture.index);
            break;
        case Kind::CardBack:
            painters::paintCardBack(painter);
            break;
        case Kind::Chip:
            painters::paintChip(painter, picture.index, picture.focusRing);
            break;
        case Kind::TableIcon:
            painters::paintTableIcon(painter, small);
            break;
        case Kind::RulesIcon:
            painters::paintRulesIcon(painter, small);
            break;
        case Kind::AboutIcon:
            painters::paintAboutIcon(painter, small);
            break;
        case Kind::Logo:
            painters::paintLogo(painter, pixels);
            break;
        case Kind::Felt:
            break;
        }
    }
    const bool isCard = picture.kind == Kind::CardFace || picture.kind == Kind::CardBack;
    if (isCard && pixels == natural)
        painters::keepToCardPalette(image);
    return image;
}

QPixmap pixmap(Picture picture, QSize logical, qreal dpr)
{
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1.0;
    return cachedPixmap(picture,
                        QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)), dpr);
}

QColor focusMarkLight()
{
    return QColor(255, 255, 255);
}

QColor focusMarkDark()
{
    return QColor(0, 0, 0);
}

void paintFocusFrame(QPainter &painter, const QRect &rect)
{
    // Filled bands on whole logical pixels, without antialiasing, land on whole
    // device pixels at any pixel ratio: the mark stays sharp.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto frame = [&painter](const QRect &outer, int width, const QColor &colour) {
        painter.fillRect(outer.left(), outer.top(), outer.width(), width, colour);
        painter.fillRect(outer.left(), outer.bottom() - width + 1, outer.width(), width, colour);
        painter.fillRect(outer.left(), outer.top() + width, width, outer.height() - 2 * width,
                         colour);
        painter.fillRect(outer.right() - width + 1, outer.top() + width, width,
                         outer.height() - 2 * width, colour);
    };
    frame(rect, focusMarkBand, focusMarkLight());
    frame(rect.adjusted(focusMarkBand, focusMarkBand, -focusMarkBand, -focusMarkBand),
          focusMarkLine, focusMarkDark());
    painter.restore();
}

QIcon windowIcon(Kind kind)
{
    static QHash<int, QIcon> icons;
    auto found = icons.constFind(int(kind));
    if (found != icons.constEnd())
        return *found;
    const QIcon icon(new PictureIconEngine(kind));
    icons.insert(int(kind), icon);
    return icon;
}

namespace painters {

const CardPalette &cardPalette()
{
    static const CardPalette palette = {
        qRgba(0, 0, 0, 0),   // transparent corners
        qRgb(255, 255, 255), // card white
        qRgb(0, 0, 0),       // black
        qRgb(80, 80, 80),    // dark grey: border, outlines
        qRgb(150, 150, 150), // grey
        qRgb(212, 212, 212), // light grey
        qRgb(208, 16, 24),   // red
        qRgb(244, 170, 170), // pink
        qRgb(128, 0, 0),     // dark red
        qRgb(28, 60, 168),   // blue
        qRgb(140, 172, 232), // light blue
        qRgb(12, 24, 96),    // navy
        qRgb(242, 194, 48),  // gold
        qRgb(168, 112, 16),  // ochre
        qRgb(248, 212, 176), // skin
        qRgb(106, 58, 20),   // brown
    };
    return palette;
}

void keepToCardPalette(QImage &image)
{
    const CardPalette &palette = cardPalette();
    auto nearest = [&palette](QRgb in) {
        if (qAlpha(in) < 128)
            return palette[0];
        const QRgb colour = qUnpremultiply(in);
        QRgb out = palette[1];
        int best = std::numeric_limits<int>::max();
        for (std::size_t i = 1; i < palette.size(); ++i) {
            const int dr = qRed(colour) - qRed(palette[i]);
            const int dg = qGreen(colour) - qGreen(palette[i]);
            const int db = qBlue(colour) - qBlue(palette[i]);
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (distance < best) {
                best = distance;
                out = palette[i];
            }
        }
        return out;
    };

    // A card has few distinct colours even before this, so remember answers.
    struct Answer
    {
        QRgb in = 0;
        QRgb out = 0;
    };
    std::array<Answer, 512> answers{};
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb in = line[x];
            Answer &answer = answers[(in * 2654435761u) >> 23];
            if (answer.in != in || answer.out == 0) {
                answer.in = in;
                answer.out = nearest(in);
            }
            line[x] = answer.out;
        }
    }
}

} // namespace painters

} // namespace art
