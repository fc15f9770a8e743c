// SPDX-License-Identifier: GPL-3.0-or-later

// The painted pictures: sizes, palettes, sharpness at every pixel ratio,
// the cache and the window icons.

#include "assets/art.hpp"
#include "assets/picture_box.hpp"

#include <QSet>
#include <QtTest>

#include <cmath>
#include <numbers>

using art::Kind;
using art::Picture;

namespace {

// Rounds each side separately: 71x96 at 1.25 gives 88.75 rounded to 89, and 120, so 89x120.
QSize scaledSize(QSize natural, qreal ratio)
{
    return {qRound(natural.width() * ratio), qRound(natural.height() * ratio)};
}

// Converting to ARGB32 first lets each scan line be read as QRgb values whatever the source
// format; alpha counts too, so two pixels of one colour but different opacity are distinct.
QSet<QRgb> coloursOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(line[x]);
    }
    return colours;
}

// A pixel counts as red only if it is over half opaque, strong in red and weak in both green and
// blue, so dark or grey ink never counts.
bool isReddish(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

// QRect's right() and bottom() are inclusive, hence the <= bounds.
int reddishPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += isReddish(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Any pixel with non-zero alpha counts, however faint.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// The pixels of a pixmap, to compare with a rendered image.
QImage pixelsOf(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A pixmap keeps its screen ratio; setting it to 1 leaves only size and pixels for the
    // comparison.
    image.setDevicePixelRatio(1);
    return image;
}

// Mean absolute difference per channel between two images of the same size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images are converted to non-premultiplied ARGB32 so channels compare as straight
    // values; the size of a sets the loop, and the result runs from 0 to 255, e.g. every channel
    // of every pixel off by 4 gives 4.0.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return total / (4.0 * left.width() * left.height());
}

// How much the green changes from one pixel to the next, on average: a
// texture stretched from a smaller picture changes far less per pixel.
double grainStrength(const QImage &felt)
{
    // Only horizontal neighbours are compared, so each row gives width - 1 pairs, which is what
    // the divisor counts.
    double total = 0;
    for (int y = 0; y < felt.height(); ++y) {
        for (int x = 1; x < felt.width(); ++x)
            total += std::abs(qGreen(felt.pixel(x, y)) - qGreen(felt.pixel(x - 1, y)));
    }
    return total / (double(felt.width() - 1) * felt.height());
}

// Hue wraps round at 360: 350 and 10 give |-340| % 360 = 340, then min(340, 20) = 20.
int hueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return qMin(d, 360 - d);
}

// All eight kinds, used to build one row per kind and ratio.
const QList<Kind> AllKinds = {Kind::CardFace,  Kind::CardBack, Kind::Chip,      Kind::Felt,
                              Kind::TableIcon, Kind::Logo,     Kind::RulesIcon, Kind::AboutIcon};

// Gives row names only; "?" is reached only if the kind matches no case.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::CardFace:
        return "face";
    case Kind::CardBack:
        return "back";
    case Kind::Chip:
        return "chip";
    case Kind::Felt:
        return "felt";
    case Kind::TableIcon:
        return "table icon";
    case Kind::Logo:
        return "logo";
    case Kind::RulesIcon:
        return "rules icon";
    case Kind::AboutIcon:
        return "about icon";
    }
    return "?";
}

} // namespace

// Each test function has a _data partner that fills rows, and Qt Test runs the test once per row,
// fetching the columns with QFETCH.
class TestArt : public QObject
{
    Q_OBJECT

private slots:
    void naturalSizes_data();
    void naturalSizes();
    void rendersAtExactPixelSize_data();
    void rendersAtExactPixelSize();
    void paintsNothingForBadInput_data();
    void paintsNothingForBadInput();

    void cardsKeepToOneSixteenColourPalette();
    void cardFacesAreAllDifferent();
    void suitColours_data();
    void suitColours();
    void cornerIndexRepeatsTurnedRound_data();
    void cornerIndexRepeatsTurnedRound();
    void largerCardsAreDrawnNotStretched_data();
    void largerCardsAreDrawnNotStretched();

    void chips_data();
    void chips();

    void feltIsSteadyGreenGrain_data();
    void feltIsSteadyGreenGrain();
    void feltElementTilesTheSameFelt_data();
    void feltElementTilesTheSameFelt();

    void pixmapIsPaintedForRatioAndCached_data();
    void pixmapIsPaintedForRatioAndCached();
    void windowIconsPaintEverySize_data();
    void windowIconsPaintEverySize();
};

// Sizes are in pixels at ratio 1; the other tests scale from these.
void TestArt::naturalSizes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("face") << Kind::CardFace << QSize(71, 96);
    QTest::newRow("back") << Kind::CardBack << QSize(71, 96);
    QTest::newRow("chip") << Kind::Chip << QSize(48, 48);
    QTest::newRow("felt") << Kind::Felt << QSize(300, 300);
    QTest::newRow("table icon") << Kind::TableIcon << QSize(32, 32);
    QTest::newRow("logo") << Kind::Logo << QSize(300, 150);
    QTest::newRow("rules icon") << Kind::RulesIcon << QSize(32, 32);
    QTest::newRow("about icon") << Kind::AboutIcon << QSize(32, 32);
}

void TestArt::naturalSizes()
{
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    QCOMPARE(art::naturalSize(kind), size);
}

void TestArt::rendersAtExactPixelSize_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("pixels");
    for (Kind kind : AllKinds) {
        // Faces need an index from 1 to 52 and chips from 1 to 5 (index 0 paints nothing in
        // paintsNothingForBadInput), so 38 and 4 are used; the other kinds take 0.
        const int index = kind == Kind::CardFace ? 38 : kind == Kind::Chip ? 4 : 0;
        // A chip at 1.25 becomes 60x60 and a face at 1.5 becomes 107x144 (106.5 rounds up).
        for (qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            const QSize pixels = scaledSize(art::naturalSize(kind), ratio);
            // The %g gives names such as "face at 1.25x".
            QTest::addRow("%s at %gx", kindName(kind), ratio) << kind << index << pixels;
        }
    }
    // the shapes the game stretches pictures to
    QTest::newRow("felt over the table") << Kind::Felt << 0 << QSize(681, 401);
    QTest::newRow("felt over the about window") << Kind::Felt << 0 << QSize(409, 209);
    QTest::newRow("logo in a square") << Kind::Logo << 0 << QSize(64, 64);
    QTest::newRow("table icon in the winner window") << Kind::TableIcon << 0 << QSize(80, 80);
    QTest::newRow("icon at 16") << Kind::TableIcon << 0 << QSize(16, 16);
    QTest::newRow("face, odd shape") << Kind::CardFace << 1 << QSize(89, 120);
}

void TestArt::rendersAtExactPixelSize()
{
    QFETCH(Kind, kind);
    QFETCH(int, index);
    QFETCH(QSize, pixels);
    const QImage image = art::render(Picture{kind, index}, pixels);
    QCOMPARE(image.size(), pixels);
    // a picture, not an empty canvas: most of it is covered
    QVERIFY2(opaquePixels(image) > pixels.width() * pixels.height() / 3,
             qPrintable(QStringLiteral("only %1 painted pixels").arg(opaquePixels(image))));
    QVERIFY(coloursOf(image).size() > 2);
}

void TestArt::paintsNothingForBadInput_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("index");
    // Faces run from 1 to 52 and chips from 1 to 5, so these indices lie just outside or below
    // those ranges.
    QTest::newRow("face 0") << Kind::CardFace << 0;
    QTest::newRow("face 53") << Kind::CardFace << 53;
    QTest::newRow("face -1") << Kind::CardFace << -1;
    QTest::newRow("chip 0") << Kind::Chip << 0;
    QTest::newRow("chip 6") << Kind::Chip << 6;
}

void TestArt::paintsNothingForBadInput()
{
    QFETCH(Kind, kind);
    QFETCH(int, index);
    // A bad index still gives an image of the full requested size, but fully transparent.
    const QImage image = art::render(Picture{kind, index}, art::naturalSize(kind));
    QCOMPARE(image.size(), art::naturalSize(kind));
    QCOMPARE(opaquePixels(image), 0);

    // an empty size gives no image and no pixmap at all
    QVERIFY(art::render(Picture{Kind::CardFace, 1}, QSize(0, 96)).isNull());
    QVERIFY(art::pixmap(Picture{Kind::Chip, 1}, QSize(48, 0), 2.0).isNull());
}

void TestArt::cardsKeepToOneSixteenColourPalette()
{
    // The back shares the face's 71x96, so both are drawn at the face size.
    const QSize card = art::naturalSize(Kind::CardFace);
    // The palette starts with the back's colours and gains each face's, so the final check covers
    // all 53 pictures together.
    QSet<QRgb> palette = coloursOf(art::render(Picture{Kind::CardBack, 0}, card));
    for (int index = 1; index <= 52; ++index) {
        const QSet<QRgb> colours = coloursOf(art::render(Picture{Kind::CardFace, index}, card));
        QVERIFY2(
            colours.size() <= 16,
            qPrintable(QStringLiteral("card %1 uses %2 colours").arg(index).arg(colours.size())));
        palette.unite(colours);
    }
    // one palette for the whole deck and its back
    QVERIFY2(palette.size() <= 16, qPrintable(QString::number(palette.size())));

    // drawn larger, the edges are smoothed with in-between shades
    QVERIFY(coloursOf(art::render(Picture{Kind::CardFace, 1}, card * 2)).size() > 16);
}

void TestArt::cardFacesAreAllDifferent()
{
    for (qreal ratio : {1.0, 2.0}) {
        const QSize pixels = scaledSize(art::naturalSize(Kind::CardFace), ratio);
        QList<QImage> faces;
        for (int index = 1; index <= 52; ++index)
            faces.append(art::render(Picture{Kind::CardFace, index}, pixels));
        // The back is appended last, so in the failure message it is picture 53.
        faces.append(art::render(Picture{Kind::CardBack, 0}, pixels));
        // Every pair is checked: 53 pictures give 1378 comparisons per ratio.
        for (int a = 0; a < faces.size(); ++a) {
            for (int b = a + 1; b < faces.size(); ++b) {
                QVERIFY2(faces[a] != faces[b],
                         qPrintable(QStringLiteral("pictures %1 and %2 at %3x are the same")
                                        .arg(a + 1)
                                        .arg(b + 1)
                                        .arg(ratio)));
            }
        }
    }
}

void TestArt::suitColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("red");
    const char *suits[4] = {"clubs", "diamonds", "hearts", "spades"};
    const char *ranks[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    // Suits come in blocks of 13 in the order above: 38 gives suit 37 / 13 = 2 (hearts) and rank
    // 37 % 13 = 11 (Q).
    for (int index = 1; index <= 52; ++index) {
        const int suit = (index - 1) / 13;
        QTest::addRow("%s of %s", ranks[(index - 1) % 13], suits[suit])
            << index << (suit == 1 || suit == 2);
    }
}

void TestArt::suitColours()
{
    QFETCH(int, index);
    QFETCH(bool, red);
    for (qreal ratio : {1.0, 2.0}) {
        const QSize pixels = scaledSize(art::naturalSize(Kind::CardFace), ratio);
        const QImage face = art::render(Picture{Kind::CardFace, index}, pixels);
        // the corner index: rank and small suit symbol
        const QRect corner(1, 1, 13, 27);
        // Position and size scale alike, e.g. at 2x the corner is 26x54 at (2, 2).
        const QRect scaledCorner(
            QPoint(qRound(corner.left() * ratio), qRound(corner.top() * ratio)),
            scaledSize(corner.size(), ratio));
        const int reddish = reddishPixels(face, scaledCorner);
        if (red)
            QVERIFY2(reddish > 20 * ratio * ratio, qPrintable(QString::number(reddish)));
        else
            QCOMPARE(reddish, 0);
        // the rest of a pip card or an ace follows its suit too
        if ((index - 1) % 13 < 10) {
            const int everywhere = reddishPixels(face, face.rect());
            if (red)
                QVERIFY(everywhere > reddish);
            else
                QCOMPARE(everywhere, 0);
        }
    }
}

void TestArt::cornerIndexRepeatsTurnedRound_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("ace of clubs") << 1;
    QTest::newRow("10 of diamonds") << 23;
    QTest::newRow("queen of hearts") << 38;
    QTest::newRow("king of spades") << 52;
}

void TestArt::cornerIndexRepeatsTurnedRound()
{
    QFETCH(int, index);
    const QImage face = art::render(Picture{Kind::CardFace, index}, QSize(71, 96));
    // right() of this rect is 13 and bottom() is 27, so the far corner below starts at 71 - 13 - 1
    // = 57 and 96 - 27 - 1 = 68, spanning x 57 to 69, the mirror of x 1 to 13.
    const QRect topLeft(1, 1, 13, 27);
    const QImage top = face.copy(topLeft);
    // Mirroring both ways turns the bottom-right corner through 180 degrees, so it should match
    // the top-left one.
    const QImage bottom =
        face.copy(QRect(71 - topLeft.right() - 1, 96 - topLeft.bottom() - 1, 13, 27))
            .mirrored(true, true);
    // turned round, the two corners match but for a few edge pixels
    QVERIFY2(meanDifference(top, bottom) < 6,
             qPrintable(QString::number(meanDifference(top, bottom))));
    // and the index is really there: rank and suit cover part of the corner
    int inked = 0;
    // At least 41 of the corner's 351 pixels must be darker than grey 160 to count as printed.
    for (int y = 0; y < top.height(); ++y) {
        for (int x = 0; x < top.width(); ++x)
            inked += qGray(top.pixel(x, y)) < 160 ? 1 : 0;
    }
    QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
}

void TestArt::largerCardsAreDrawnNotStretched_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("ratio");
    // By the suit order used in suitColours, 40 is the ace of spades, 33 the seven of hearts, 24
    // the jack of diamonds and 13 the king of clubs.
    QTest::newRow("ace of spades, 2x") << Kind::CardFace << 40 << 2.0;
    QTest::newRow("7 of hearts, 2x") << Kind::CardFace << 33 << 2.0;
    QTest::newRow("jack of diamonds, 2x") << Kind::CardFace << 24 << 2.0;
    QTest::newRow("king of clubs, 3x") << Kind::CardFace << 13 << 3.0;
    QTest::newRow("back, 2x") << Kind::CardBack << 0 << 2.0;
    QTest::newRow("chip 20, 2x") << Kind::Chip << 5 << 2.0;
}

void TestArt::largerCardsAreDrawnNotStretched()
{
    QFETCH(Kind, kind);
    QFETCH(int, index);
    QFETCH(qreal, ratio);
    const QSize natural = art::naturalSize(kind);
    const QSize pixels = scaledSize(natural, ratio);
    const QImage drawn = art::render(Picture{kind, index}, pixels);
    // FastTransformation repeats pixels without blending, giving the blocky result that drawing at
    // full size must differ from.
    const QImage stretched = art::render(Picture{kind, index}, natural)
                                 .scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(stretched.size(), drawn.size());
    // Over 1.5 shows the picture was drawn again at that size; under 40 shows it is still the same
    // picture.
    QVERIFY2(meanDifference(drawn, stretched) > 1.5,
             qPrintable(QString::number(meanDifference(drawn, stretched))));
    // yet it is the same picture, only finer
    QVERIFY2(meanDifference(drawn, stretched) < 40,
             qPrintable(QString::number(meanDifference(drawn, stretched))));
}

void TestArt::chips_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("hue");
    // Hue is in degrees on QColor's circle, where red is 0 and green 120.
    QTest::newRow("1, green") << 1 << 120;
    QTest::newRow("5, cyan") << 2 << 185;
    QTest::newRow("10, magenta") << 3 << 300;
    QTest::newRow("15, yellow") << 4 << 52;
    QTest::newRow("20, red") << 5 << 0;
}

void TestArt::chips()
{
    QFETCH(int, index);
    QFETCH(int, hue);
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        // The chip is 48 wide at 1x, so 72 at 1.5 and 144 at 3x.
        const int side = qRound(48 * ratio);
        const QImage chip = art::render(Picture{Kind::Chip, index}, QSize(side, side));
        QCOMPARE(chip.size(), QSize(side, side));

        // transparent round the circle, so the felt shows through
        const int last = side - 1;
        // Besides the four corners, (4, 4) at 1x is sqrt(800) = 28.3 from the centre (24, 24),
        // beyond the half-width of 24, so it too must be fully transparent.
        for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last),
                              QPoint(qRound(4 * ratio), qRound(4 * ratio)),
                              QPoint(last - qRound(4 * ratio), last - qRound(4 * ratio))}) {
            QCOMPARE(qAlpha(chip.pixel(corner)), 0);
        }
        // opaque inside, the ring in the chip's colour
        const QPointF centre(side / 2.0, side / 2.0);
        QCOMPARE(qAlpha(chip.pixel(centre.toPoint())), 255);
        // At 1x this is (24, 2), 22 from the centre, just inside the edge.
        QCOMPARE(qAlpha(chip.pixel(QPoint(side / 2, qRound(2 * ratio)))), 255);
        // round the edge: the chip's colour with white marks on it
        const qreal radius = 20 * ratio;
        int coloured = 0;
        int white = 0;
        for (int step = 0; step < 72; ++step) {
            const qreal angle = step * 5 * std::numbers::pi / 180;
            const QPoint onEdge =
                (centre + QPointF(radius * std::cos(angle), radius * std::sin(angle))).toPoint();
            const QColor pixel = QColor::fromRgba(chip.pixel(onEdge));
            QCOMPARE(pixel.alpha(), 255);
            // Saturation above 150 is checked first, so a grey pixel (whose QColor hue is -1)
            // cannot count as coloured; pixels that are neither coloured nor near-white count
            // toward neither total.
            if (pixel.saturation() > 150 && hueDistance(pixel.hue(), hue) <= 25)
                ++coloured;
            else if (pixel.lightness() > 230)
                ++white;
        }
        // At least 30 of the 72 samples must be in the chip's hue and 10 near white.
        QVERIFY2(coloured >= 30, qPrintable(QString::number(coloured)));
        QVERIFY2(white >= 10, qPrintable(QString::number(white)));
    }
    // every chip is its own
    for (int other = 1; other <= 5; ++other) {
        // Every chip must differ from the other four at natural size.
        if (other != index)
            QVERIFY(art::render(Picture{Kind::Chip, index}, QSize(48, 48)) !=
                    art::render(Picture{Kind::Chip, other}, QSize(48, 48)));
    }
}

void TestArt::feltIsSteadyGreenGrain_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("natural") << QSize(300, 300);
    QTest::newRow("over the table") << QSize(681, 401);
    QTest::newRow("over the table at 2x") << QSize(1362, 802);
    QTest::newRow("small") << QSize(40, 30);
}

void TestArt::feltIsSteadyGreenGrain()
{
    QFETCH(QSize, pixels);
    const QImage felt = art::render(Picture{Kind::Felt, 0}, pixels);
    QCOMPARE(felt.size(), pixels);
    // the same size gives the same felt every time
    QCOMPARE(art::render(Picture{Kind::Felt, 0}, pixels), felt);

    double red = 0, green = 0, blue = 0;
    for (int y = 0; y < felt.height(); ++y) {
        for (int x = 0; x < felt.width(); ++x) {
            const QRgb pixel = felt.pixel(x, y);
            // The felt is fully opaque at every pixel.
            QCOMPARE(qAlpha(pixel), 255);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const double count = double(pixels.width()) * pixels.height();
    // on average the table's own green, RGB(0, 128, 0)
    QVERIFY2(red / count < 6 && blue / count < 6 && std::abs(green / count - 128) < 4,
             qPrintable(
                 QStringLiteral("%1 %2 %3").arg(red / count).arg(green / count).arg(blue / count)));
    // with a grain as fine at this size as at 300x300, not stretched from it
    const double natural = grainStrength(art::render(Picture{Kind::Felt, 0}, QSize(300, 300)));
    QVERIFY(natural > 1);
    QVERIFY2(grainStrength(felt) > 0.8 * natural,
             qPrintable(QStringLiteral("%1 against %2").arg(grainStrength(felt)).arg(natural)));
}

void TestArt::pixmapIsPaintedForRatioAndCached_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<qreal>("dpr");
    for (qreal dpr : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QTest::addRow("face at %g", dpr) << Kind::CardFace << 27 << QSize(71, 96) << dpr;
        QTest::addRow("chip at %g", dpr) << Kind::Chip << 2 << QSize(48, 48) << dpr;
    }
    QTest::newRow("felt stretched at 1.25") << Kind::Felt << 0 << QSize(681, 401) << 1.25;
    QTest::newRow("logo in a square at 1.5") << Kind::Logo << 0 << QSize(64, 64) << 1.5;
}

void TestArt::pixmapIsPaintedForRatioAndCached()
{
    QFETCH(Kind, kind);
    QFETCH(int, index);
    QFETCH(QSize, logical);
    QFETCH(qreal, dpr);
    const Picture picture{kind, index};
    // A face at 1.25 needs 89x120 pixels; a chip at 1.5 needs 72x72.
    const QSize pixels(qRound(logical.width() * dpr), qRound(logical.height() * dpr));

    const QPixmap first = art::pixmap(picture, logical, dpr);
    QCOMPARE(first.size(), pixels);
    QCOMPARE(first.devicePixelRatio(), dpr);
    // painted for those pixels, not stretched from another size
    QCOMPARE(pixelsOf(first), art::render(picture, pixels));

    const QPixmap second = art::pixmap(picture, logical, dpr);
    // A second call with the same picture, size and ratio gives the same cacheKey, so the same
    // pixmap data is returned.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QCOMPARE(second.devicePixelRatio(), dpr);

    // another ratio is another picture
    const QPixmap other = art::pixmap(picture, logical, dpr + 1);
    QVERIFY(other.cacheKey() != first.cacheKey());
    QCOMPARE(other.size(),
             QSize(qRound(logical.width() * (dpr + 1)), qRound(logical.height() * (dpr + 1))));
}

void TestArt::windowIconsPaintEverySize_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("table") << Kind::TableIcon;
    QTest::newRow("rules") << Kind::RulesIcon;
    QTest::newRow("about") << Kind::AboutIcon;
}

void TestArt::windowIconsPaintEverySize()
{
    QFETCH(Kind, kind);
    const QIcon icon = art::windowIcon(kind);
    QVERIFY(!icon.isNull());
    const QList<QSize> expected = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                   {64, 64}, {128, 128}, {256, 256}};
    // The icon must offer exactly these seven sizes, in this order.
    QCOMPARE(icon.availableSizes(), expected);
    for (QSize size : expected) {
        const QPixmap pixmap = icon.pixmap(size);
        QCOMPARE(pixmap.size(), size);
        // Each size is painted for its own pixels, not scaled from another size.
        QCOMPARE(pixelsOf(pixmap), art::render(Picture{kind, 0}, size));
    }
    // on a 2x screen the icon is painted with twice the pixels
    const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
    QCOMPARE(sharp.size(), QSize(64, 64));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(pixelsOf(sharp), art::render(Picture{kind, 0}, QSize(64, 64)));

    // a disabled icon looks different but keeps its size
    const QPixmap disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled);
    QCOMPARE(disabled.size(), QSize(32, 32));
    // The disabled mode keeps the size but must change the pixels.
    QVERIFY(disabled.toImage() != icon.pixmap(QSize(32, 32)).toImage());

    // the different icons are different pictures
    for (Kind other : {Kind::TableIcon, Kind::RulesIcon, Kind::AboutIcon}) {
        // Each window icon must differ from the other two at 32 pixels.
        if (other != kind)
            QVERIFY(icon.pixmap(32).toImage() != art::windowIcon(other).pixmap(32).toImage());
    }
}

// A felt element paints the felt's tile over its whole area: the pixels must
// be those of the felt painted whole at that size, with no seam or offset.
void TestArt::feltElementTilesTheSameFelt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("table") << QSize(681, 401);
    QTest::newRow("winner window") << QSize(433, 129);
    QTest::newRow("smaller than a tile") << QSize(100, 60);
}

void TestArt::feltElementTilesTheSameFelt()
{
    QFETCH(QSize, size);
    PictureBox felt;
    // The widget is sized before the picture is set, and grab paints it at that size.
    felt.resize(size);
    felt.setPicture({art::Kind::Felt, 0});
    // Both images go to RGB32, which drops alpha, so only the colours are compared; the felt is
    // opaque anyway.
    const QImage shown = felt.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = art::render({art::Kind::Felt, 0}, size).convertToFormat(QImage::Format_RGB32);
    // This also holds when the widget is smaller than the 300x300 felt, as in the 100x60 row.
    QCOMPARE(shown, whole);
}

// A full application object is created here, which the PictureBox widget needs to be painted by
// grab.
QTEST_MAIN(TestArt)
#include "tst_art.moc"
