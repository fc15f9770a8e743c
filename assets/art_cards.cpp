// SPDX-License-Identifier: GPL-3.0-or-later

// The card faces and the card back, in the card's 71x96 coordinates.

#include "assets/art_painters.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>
#include <cmath>

namespace art::painters {

namespace {

enum Suit
{
    Clubs,
    Diamonds,
    Hearts,
    Spades
};

constexpr qreal CardWidth = 71;
constexpr qreal CardHeight = 96;
constexpr QPointF CardCentre(CardWidth / 2, CardHeight / 2);

// Card colours, all taken from the card palette.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor DarkGrey(80, 80, 80);
const QColor Grey(150, 150, 150);
const QColor LightGrey(212, 212, 212);
const QColor Red(208, 16, 24);
const QColor Pink(244, 170, 170);
const QColor DarkRed(128, 0, 0);
const QColor Blue(28, 60, 168);
const QColor LightBlue(140, 172, 232);
const QColor Navy(12, 24, 96);
const QColor Gold(242, 194, 48);
const QColor Ochre(168, 112, 16);
const QColor Skin(248, 212, 176);
const QColor Brown(106, 58, 20);

bool isRed(int suit)
{
    return suit == Diamonds || suit == Hearts;
}
QColor suitColour(int suit)
{
    return isRed(suit) ? Red : Black;
}

// ---- suit symbols -------------------------------------------------------

// Each suit symbol is one outline, 1 high, centred on the origin.
QPainterPath makeSuitPath(int suit)
{
    QPainterPath path;
    switch (suit) {
    case Hearts:
        path.moveTo(0, -0.27);
        path.cubicTo(-0.07, -0.43, -0.18, -0.5, -0.28, -0.5);
        path.cubicTo(-0.42, -0.5, -0.5, -0.38, -0.5, -0.22);
        path.cubicTo(-0.5, 0.02, -0.22, 0.2, 0, 0.5);
        path.cubicTo(0.22, 0.2, 0.5, 0.02, 0.5, -0.22);
        path.cubicTo(0.5, -0.38, 0.42, -0.5, 0.28, -0.5);
        path.cubicTo(0.18, -0.5, 0.07, -0.43, 0, -0.27);
        path.closeSubpath();
        break;
    case Diamonds:
        path.moveTo(0, -0.5);
        path.quadTo(0.13, -0.2, 0.38, 0);
        path.quadTo(0.13, 0.2, 0, 0.5);
        path.quadTo(-0.13, 0.2, -0.38, 0);
        path.quadTo(-0.13, -0.2, 0, -0.5);
        path.closeSubpath();
        break;
    case Spades:
        path.moveTo(0, -0.5);
        path.cubicTo(0.1, -0.32, 0.46, -0.14, 0.46, 0.1);
        path.cubicTo(0.46, 0.27, 0.34, 0.36, 0.23, 0.36);
        path.cubicTo(0.13, 0.36, 0.06, 0.31, 0.035, 0.25);
        path.cubicTo(0.045, 0.37, 0.1, 0.46, 0.19, 0.5);
        path.lineTo(-0.19, 0.5);
        path.cubicTo(-0.1, 0.46, -0.045, 0.37, -0.035, 0.25);
        path.cubicTo(-0.06, 0.31, -0.13, 0.36, -0.23, 0.36);
        path.cubicTo(-0.34, 0.36, -0.46, 0.27, -0.46, 0.1);
        path.cubicTo(-0.46, -0.14, -0.1, -0.32, 0, -0.5);
        path.closeSubpath();
        break;
    case Clubs: {
        QPainterPath leaves;
        leaves.setFillRule(Qt::WindingFill);
        const qreal r = 0.225;
        leaves.addEllipse(QPointF(0, -0.27), r, r);
        leaves.addEllipse(QPointF(-0.255, 0.075), r, r);
        leaves.addEllipse(QPointF(0.255, 0.075), r, r);
        leaves.addEllipse(QPointF(0, -0.02), 0.14, 0.14);
        QPainterPath stem;
        stem.moveTo(-0.035, 0.0);
        stem.cubicTo(-0.04, 0.28, -0.1, 0.44, -0.19, 0.5);
        stem.lineTo(0.19, 0.5);
        stem.cubicTo(0.1, 0.44, 0.04, 0.28, 0.035, 0.0);
        stem.closeSubpath();
        path = leaves.united(stem).simplified();
        break;
    }
    }
    return path;
}

const QPainterPath &suitPath(int suit)
{
    static const std::array<QPainterPath, 4> paths = {makeSuitPath(Clubs), makeSuitPath(Diamonds),
                                                      makeSuitPath(Hearts), makeSuitPath(Spades)};
    return paths[suit];
}

// Draws a suit symbol `height` high centred on `centre`; `upsideDown` turns it
// round as on the lower half of a card.
void drawPip(QPainter &painter, int suit, QPointF centre, qreal height, bool upsideDown = false,
             QColor colour = {})
{
    painter.save();
    painter.translate(centre);
    if (upsideDown)
        painter.rotate(180);
    painter.scale(height, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.isValid() ? colour : suitColour(suit));
    painter.drawPath(suitPath(suit));
    painter.restore();
}

// ---- corner index -------------------------------------------------------

QString rankText(int rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral("A");
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    default:
        return QString::number(rank);
    }
}

// Rank and small suit symbol in the top-left corner (the painter is turned
// round for the bottom-right one).
void drawCornerIndex(QPainter &painter, int rank, int suit)
{
    constexpr qreal ColumnCentre = 7.5;
    constexpr qreal Top = 3.5;
    constexpr qreal LetterHeight = 10;
    constexpr qreal MaxWidth = 11.5;

    const TextOutline &glyph = sansOutline(rankText(rank));
    const QRectF bounds = glyph.path.boundingRect();
    const qreal scale = LetterHeight / glyph.capHeight;
    const qreal xScale = qMin(scale, MaxWidth / bounds.width());
    painter.save();
    painter.translate(ColumnCentre, Top + LetterHeight);
    painter.scale(xScale, scale);
    painter.translate(-bounds.center().x(), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(suitColour(suit));
    painter.drawPath(glyph.path);
    painter.restore();

    drawPip(painter, suit, QPointF(ColumnCentre, Top + LetterHeight + 7.5), 8.5);
}

void drawCardShape(QPainter &painter)
{
    painter.setPen(QPen(DarkGrey, 1));
    painter.setBrush(White);
    painter.drawRoundedRect(QRectF(0.5, 0.5, CardWidth - 1, CardHeight - 1), 4.5, 4.5);
}

// ---- pip cards ----------------------------------------------------------

struct PipPlace
{
    int column; // 0 left, 1 middle, 2 right
    qreal row;  // 0 top .. 1 bottom
};

QList<PipPlace> pipPlaces(int rank)
{
    const qreal third = 1.0 / 3;
    const QList<PipPlace> sides = {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    switch (rank) {
    case 2:
        return {{1, 0}, {1, 1}};
    case 3:
        return {{1, 0}, {1, 0.5}, {1, 1}};
    case 4:
        return sides;
    case 5:
        return sides + QList<PipPlace>{{1, 0.5}};
    case 6:
        return sides + QList<PipPlace>{{0, 0.5}, {2, 0.5}};
    case 7:
        return sides + QList<PipPlace>{{0, 0.5}, {2, 0.5}, {1, 0.25}};
    case 8:
        return sides + QList<PipPlace>{{0, 0.5}, {2, 0.5}, {1, 0.25}, {1, 0.75}};
    case 9:
        return sides +
               QList<PipPlace>{{0, third}, {2, third}, {0, 2 * third}, {2, 2 * third}, {1, 0.5}};
    case 10:
        return sides + QList<PipPlace>{{0, third},     {2, third},   {0, 2 * third},
                                       {2, 2 * third}, {1, 1.0 / 6}, {1, 5.0 / 6}};
    default:
        return {};
    }
}

void drawPips(QPainter &painter, int rank, int suit)
{
    constexpr qreal Columns[3] = {22.5, CardWidth / 2, CardWidth - 22.5};
    constexpr qreal TopRow = 16;
    constexpr qreal BottomRow = CardHeight - 16;
    constexpr qreal PipHeight = 13;
    for (const PipPlace &place : pipPlaces(rank)) {
        const qreal y = TopRow + place.row * (BottomRow - TopRow);
        drawPip(painter, suit, QPointF(Columns[place.column], y), PipHeight, place.row > 0.5);
    }
}

void drawAce(QPainter &painter, int suit)
{
    const qreal height = suit == Spades ? 40 : 34;
    drawPip(painter, suit, CardCentre, height);
    if (suit == Spades) {
        // The ace of spades traditionally carries a little flourish.
        painter.save();
        painter.setPen(QPen(White, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.translate(CardCentre);
        painter.scale(40, 40);
        painter.setPen(QPen(White, 1.2 / 40));
        painter.drawPath(QTransform::fromScale(0.62, 0.62).map(suitPath(Spades)));
        painter.restore();
    }
}

// ---- court cards --------------------------------------------------------

struct CourtColours
{
    QColor robe;
    QColor panel;
    QColor trim;
    QColor hair;
};

CourtColours courtColours(int rank, int suit)
{
    CourtColours colours;
    switch (suit) {
    case Clubs:
        colours = {Blue, Gold, Red, Brown};
        break;
    case Diamonds:
        colours = {Red, Gold, Blue, Ochre};
        break;
    case Hearts:
        colours = {Red, Blue, Gold, Brown};
        break;
    default:
        colours = {Blue, Red, Gold, Ochre};
        break;
    }
    if (rank == 12)
        std::swap(colours.robe, colours.panel == Gold ? colours.trim : colours.panel);
    return colours;
}

QPen outlinePen(qreal width = 0.7)
{
    return QPen(Navy, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawFace(QPainter &painter, const CourtColours &colours, int rank)
{
    // neck and face
    painter.setPen(outlinePen());
    painter.setBrush(Skin);
    painter.drawRect(QRectF(-2.2, -19.5, 4.4, 4.5));
    painter.drawEllipse(QPointF(0, -24.5), 4.8, 6);

    // eyes, brows, nose and mouth
    painter.setPen(Qt::NoPen);
    painter.setBrush(Black);
    painter.drawEllipse(QPointF(-1.9, -25.4), 0.75, 0.6);
    painter.drawEllipse(QPointF(1.9, -25.4), 0.75, 0.6);
    painter.setPen(QPen(colours.hair, 0.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(-3, -27), QPointF(-0.9, -26.9));
    painter.drawLine(QPointF(0.9, -26.9), QPointF(3, -27));
    painter.setPen(QPen(DarkGrey, 0.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPolyline(QPolygonF{{0, -25}, {-0.5, -22.8}, {0.4, -22.6}});
    if (rank != 13) {
        painter.setPen(QPen(Red, 0.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(-1.2, -20.9), QPointF(1.2, -20.9));
    }
}

void drawKingHead(QPainter &painter, const CourtColours &colours)
{
    // hair behind the face
    painter.setPen(outlinePen());
    painter.setBrush(colours.hair);
    painter.drawEllipse(QPointF(-4.6, -24), 2.2, 4.5);
    painter.drawEllipse(QPointF(4.6, -24), 2.2, 4.5);
    drawFace(painter, colours, 13);

    // beard and moustache
    QPainterPath beard;
    beard.moveTo(-4.8, -24);
    beard.cubicTo(-4.8, -18.5, -2.5, -15, 0, -14.5);
    beard.cubicTo(2.5, -15, 4.8, -18.5, 4.8, -24);
    beard.lineTo(3.6, -22.5);
    beard.quadTo(0, -17.5, -3.6, -22.5);
    beard.closeSubpath();
    painter.setPen(outlinePen(0.5));
    painter.setBrush(colours.hair);
    painter.drawPath(beard);
    QPainterPath moustache;
    moustache.moveTo(0, -22.6);
    moustache.quadTo(-2.5, -23, -3.4, -21);
    moustache.quadTo(-1.5, -21.8, 0, -21.6);
    moustache.quadTo(1.5, -21.8, 3.4, -21);
    moustache.quadTo(2.5, -23, 0, -22.6);
    painter.setPen(Qt::NoPen);
    painter.drawPath(moustache);
    painter.setPen(QPen(Red, 0.7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(-0.9, -20.2), QPointF(0.9, -20.2));

    // crown
    QPolygonF crown{{-5.8, -29.2}, {-6.4, -36.2}, {-3.2, -32.4}, {0, -37},
                    {3.2, -32.4},  {6.4, -36.2},  {5.8, -29.2}};
    painter.setPen(outlinePen());
    painter.setBrush(Gold);
    painter.drawPolygon(crown);
    painter.setBrush(colours.trim == Gold ? Red : colours.trim);
    painter.drawRect(QRectF(-5.8, -31, 11.6, 1.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(White);
    for (qreal x : {-3.5, 0.0, 3.5})
        painter.drawEllipse(QPointF(x, -30.1), 0.6, 0.6);
}

void drawQueenHead(QPainter &painter, const CourtColours &colours)
{
    // long hair falling to the shoulders
    QPainterPath hair;
    hair.moveTo(-4.5, -30);
    hair.cubicTo(-8.5, -27, -8, -19, -8.5, -15.5);
    hair.lineTo(8.5, -15.5);
    hair.cubicTo(8, -19, 8.5, -27, 4.5, -30);
    hair.closeSubpath();
    painter.setPen(outlinePen());
    painter.setBrush(colours.hair);
    painter.drawPath(hair);
    drawFace(painter, colours, 12);
    // fringe
    QPainterPath fringe;
    fringe.moveTo(-4.8, -25);
    fringe.quadTo(-4.5, -30.5, 0, -30.6);
    fringe.quadTo(4.5, -30.5, 4.8, -25);
    fringe.quadTo(2, -29, 0, -28);
    fringe.quadTo(-2, -29, -4.8, -25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.hair);
    painter.drawPath(fringe);

    // a small crown topped with pearls
    QPolygonF crown{{-4.6, -30}, {-5, -34}, {-2.5, -32}, {0, -35.3},
                    {2.5, -32},  {5, -34},  {4.6, -30}};
    painter.setPen(outlinePen());
    painter.setBrush(Gold);
    painter.drawPolygon(crown);
    painter.setBrush(White);
    painter.setPen(outlinePen(0.4));
    for (QPointF pearl : {QPointF(-5, -34.4), QPointF(0, -35.7), QPointF(5, -34.4)})
        painter.drawEllipse(pearl, 0.9, 0.9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.trim == Gold ? Red : colours.trim);
    painter.drawEllipse(QPointF(0, -31.3), 0.9, 0.9);
}

void drawJackHead(QPainter &painter, const CourtColours &colours)
{
    // curls over the ears
    painter.setPen(outlinePen());
    painter.setBrush(colours.hair);
    painter.drawEllipse(QPointF(-4.7, -22.5), 2.3, 3.8);
    painter.drawEllipse(QPointF(4.7, -22.5), 2.3, 3.8);
    drawFace(painter, colours, 11);

    // a feather on a flat cap with a band
    QPainterPath feather;
    feather.moveTo(3, -31);
    feather.cubicTo(6, -36.5, 11, -37, 13, -35.5);
    feather.cubicTo(10, -35, 7, -33, 4.5, -29.5);
    feather.closeSubpath();
    painter.setPen(outlinePen(0.5));
    painter.setBrush(White);
    painter.drawPath(feather);

    QPainterPath cap;
    cap.moveTo(-6.5, -28.5);
    cap.cubicTo(-7.5, -34.5, 6, -35.5, 7.5, -30);
    cap.lineTo(6.5, -28.5);
    cap.closeSubpath();
    painter.setPen(outlinePen());
    painter.setBrush(colours.robe == Red ? Blue : Red);
    painter.drawPath(cap);
    painter.setBrush(Gold);
    painter.drawRect(QRectF(-6.3, -29.6, 12.8, 1.9));
}

void drawRobe(QPainter &painter, const CourtColours &colours, int rank)
{
    QPainterPath robe;
    robe.moveTo(-5, -16.5);
    robe.lineTo(5, -16.5);
    robe.cubicTo(10, -16.5, 16, -16, 17.5, -12);
    robe.lineTo(19.5, 0.5);
    robe.lineTo(-19.5, 0.5);
    robe.lineTo(-17.5, -12);
    robe.cubicTo(-16, -16, -10, -16.5, -5, -16.5);
    robe.closeSubpath();
    painter.setPen(outlinePen());
    painter.setBrush(colours.robe);
    painter.drawPath(robe);

    // the front panel with its pattern
    const QPolygonF panel{{-5, -15}, {5, -15}, {6.5, 0.5}, {-6.5, 0.5}};
    painter.setBrush(colours.panel);
    painter.drawPolygon(panel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.trim);
    for (qreal y : {-10.5, -5.0}) {
        const QPolygonF mark{{0, y - 2}, {1.6, y}, {0, y + 2}, {-1.6, y}};
        painter.drawPolygon(mark);
    }

    // trimmed hems down both sides
    painter.setPen(QPen(colours.trim, 1.2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-10.5, -15.5), QPointF(-12, 0));

    // the left arm lies across the body, the right one holds up the
    // king's sword, the queen's flower or the jack's halberd
    QPainterPath leftSleeve;
    leftSleeve.moveTo(-16.5, -14);
    leftSleeve.cubicTo(-17, -8, -12, -4.5, -7, -4.5);
    leftSleeve.lineTo(-7, -8);
    leftSleeve.cubicTo(-10.5, -8, -12, -10, -12.5, -14.5);
    leftSleeve.closeSubpath();
    QPainterPath rightSleeve;
    rightSleeve.moveTo(16.5, -14.5);
    rightSleeve.cubicTo(18.5, -11, 18, -9, 17.5, -7.5);
    rightSleeve.lineTo(12, -7.5);
    rightSleeve.cubicTo(11.5, -10, 12, -13, 12.5, -15.5);
    rightSleeve.closeSubpath();
    painter.setPen(outlinePen());
    painter.setBrush(colours.robe);
    painter.drawPath(leftSleeve);
    painter.drawPath(rightSleeve);
    painter.setBrush(colours.trim == Gold || colours.panel == Gold ? Gold : White);
    painter.drawRect(QRectF(-8, -8.3, 1.7, 4.1));
    painter.setBrush(Skin);
    painter.drawEllipse(QPointF(-4.6, -6.3), 2, 1.9);

    // collar: ermine for the king and queen, a gold band for the jack
    QPainterPath collar;
    collar.moveTo(-8, -17);
    collar.quadTo(0, -9.5, 8, -17);
    collar.quadTo(0, -13.8, -8, -17);
    collar.closeSubpath();
    painter.setPen(outlinePen(0.5));
    painter.setBrush(rank == 11 ? Gold : White);
    painter.drawPath(collar);
    if (rank != 11) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Black);
        for (qreal x : {-4.5, 0.0, 4.5})
            painter.drawRect(QRectF(x - 0.35, -14.2 + qAbs(x) * 0.12, 0.7, 1.3));
    }
}

// The right hand with a cuff, holding whatever the figure carries.
void drawRightHand(QPainter &painter, const CourtColours &colours, QPointF hand)
{
    painter.setPen(outlinePen(0.5));
    painter.setBrush(colours.trim == Gold || colours.panel == Gold ? Gold : White);
    painter.drawRect(QRectF(12.2, -8.6, 5.2, 1.6));
    painter.setBrush(Skin);
    painter.drawEllipse(hand, 2.2, 1.9);
}

void drawSword(QPainter &painter)
{
    QPolygonF blade{{14.8, -37}, {16, -35.5}, {16, -13}, {13.6, -13}, {13.6, -35.5}};
    painter.setPen(outlinePen(0.5));
    painter.setBrush(LightGrey);
    painter.drawPolygon(blade);
    painter.setBrush(Gold);
    painter.drawRect(QRectF(11.4, -13.6, 6.8, 1.7));
    painter.setBrush(Brown);
    painter.drawRect(QRectF(14.1, -11.9, 1.4, 5));
}

void drawFlower(QPainter &painter, const CourtColours &colours)
{
    painter.setPen(QPen(Brown, 0.8));
    painter.drawLine(QPointF(13.6, -7), QPointF(14.2, -24));
    painter.setPen(outlinePen(0.4));
    painter.setBrush(colours.robe == Red ? Pink : Red);
    for (int petal = 0; petal < 5; ++petal) {
        const qreal angle = qDegreesToRadians(petal * 72.0);
        painter.drawEllipse(QPointF(14.2 + 1.7 * std::sin(angle), -26 - 1.7 * std::cos(angle)), 1.5,
                            1.5);
    }
    painter.setBrush(Gold);
    painter.drawEllipse(QPointF(14.2, -26), 1.1, 1.1);
}

void drawHalberd(QPainter &painter)
{
    painter.setPen(outlinePen(0.4));
    painter.setBrush(Ochre);
    painter.drawRect(QRectF(14.3, -34, 1.3, 33));
    QPainterPath head;
    head.moveTo(15.6, -33.5);
    head.quadTo(19.5, -33, 20, -29);
    head.quadTo(18, -30.5, 15.6, -29.5);
    head.closeSubpath();
    head.moveTo(14.95, -37.5);
    head.lineTo(16, -33.5);
    head.lineTo(13.9, -33.5);
    head.closeSubpath();
    painter.setPen(outlinePen(0.5));
    painter.setBrush(LightGrey);
    painter.drawPath(head);
}

// One half of a court figure, drawn with the origin at the card's centre
// and the figure standing upwards from there; the other half is the same
// turned round.
void drawCourtHalf(QPainter &painter, int rank, int suit)
{
    const CourtColours colours = courtColours(rank, suit);
    drawRobe(painter, colours, rank);
    switch (rank) {
    case 11:
        drawJackHead(painter, colours);
        drawHalberd(painter);
        drawRightHand(painter, colours, QPointF(14.9, -6));
        break;
    case 12:
        drawQueenHead(painter, colours);
        drawFlower(painter, colours);
        drawRightHand(painter, colours, QPointF(13.6, -6));
        break;
    default:
        drawKingHead(painter, colours);
        drawSword(painter);
        drawRightHand(painter, colours, QPointF(14.8, -6));
        break;
    }
    drawPip(painter, suit, QPointF(-15, -31.5), 8);
}

void drawCourt(QPainter &painter, int rank, int suit)
{
    const QRectF frame(14.5, 10.5, CardWidth - 29, CardHeight - 21);
    painter.save();
    painter.setClipRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.translate(CardCentre);
    drawCourtHalf(painter, rank, suit);
    painter.rotate(180);
    drawCourtHalf(painter, rank, suit);
    painter.restore();

    painter.setPen(QPen(DarkGrey, 0.6));
    painter.drawLine(QPointF(frame.left(), CardCentre.y()), QPointF(frame.right(), CardCentre.y()));
    painter.setPen(QPen(suitColour(suit) == Red ? Red : Navy, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}

} // namespace

void paintSuit(QPainter &painter, int suit, QPointF centre, qreal height, QColor colour)
{
    drawPip(painter, suit, centre, height, false, colour);
}

void paintCardFace(QPainter &painter, int index)
{
    const int rank = (index - 1) % 13 + 1;
    const int suit = (index - 1) / 13;

    drawCardShape(painter);
    if (rank == 1)
        drawAce(painter, suit);
    else if (rank <= 10)
        drawPips(painter, rank, suit);
    else
        drawCourt(painter, rank, suit);

    drawCornerIndex(painter, rank, suit);
    painter.save();
    painter.translate(CardCentre);
    painter.rotate(180);
    painter.translate(-CardCentre);
    drawCornerIndex(painter, rank, suit);
    painter.restore();
}

void paintCardBack(QPainter &painter)
{
    drawCardShape(painter);

    const QRectF field(4.5, 4.5, CardWidth - 9, CardHeight - 9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Blue);
    painter.drawRoundedRect(field, 2, 2);

    // a lattice of light threads over the blue, with knots where they cross
    constexpr qreal Step = 6;
    static const QList<QLineF> threads = [] {
        QList<QLineF> lines;
        for (qreal d = -CardHeight; d < CardWidth + CardHeight; d += Step) {
            lines.append(QLineF(d, 0, d + CardHeight, CardHeight));
            lines.append(QLineF(d, 0, d - CardHeight, CardHeight));
        }
        return lines;
    }();
    static const QPolygonF knots = [] {
        QPolygonF points;
        for (int row = 0; row * Step / 2 <= CardHeight; ++row) {
            for (qreal x = (row % 2) * Step / 2; x <= CardWidth; x += Step)
                points.append(QPointF(x, row * Step / 2));
        }
        return points;
    }();
    painter.save();
    painter.setClipRect(field);
    painter.setPen(QPen(LightBlue, 0.9));
    painter.drawLines(threads);
    painter.setPen(QPen(White, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(knots);
    painter.restore();

    // double frame and a centre medallion
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(White, 1));
    painter.drawRect(field.adjusted(2, 2, -2, -2));
    painter.setPen(QPen(Navy, 1));
    painter.drawRect(field);
    painter.drawRect(field.adjusted(3, 3, -3, -3));

    painter.setPen(QPen(Navy, 1));
    painter.setBrush(White);
    painter.drawEllipse(CardCentre, 12, 16);
    painter.setBrush(Blue);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(CardCentre, 9.5, 13.5);
    drawPip(painter, Spades, CardCentre, 14, false, White);
}

} // namespace art::painters
