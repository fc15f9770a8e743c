// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the game's pictures as PNG files, painted at the pixel size asked for:
// for desktop icons, for the README, and for looking the art over.
//
//   blackjack_write_pictures <outdir> [ratio]
//       every picture at its natural size times `ratio` (default 1), the window
//       icons at 16 to 256 pixels, and sheet.png with all of them on the felt
//   blackjack_write_pictures --picture <name> --size <width>x<height> <file.png>
//       one picture; names: card-1 .. card-52, back, chip-1 .. chip-5, felt,
//       table-icon, logo, rules-icon, about-icon, and maskable-icon (the table
//       icon on an opaque square of felt green, for the web page's app icon)
//   blackjack_write_pictures --icon-file <file.ico>
//       the table icon at 16 to 256 pixels in one Windows icon file

#include "assets/art.hpp"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace {

struct NamedPicture
{
    QString name;
    art::Picture picture;
};

QList<NamedPicture> allPictures()
{
    QList<NamedPicture> pictures;
    for (int i = 1; i <= 52; ++i)
        pictures.append({QStringLiteral("card-%1").arg(i), {art::Kind::CardFace, i}});
    pictures.append({QStringLiteral("back"), {art::Kind::CardBack, 0}});
    for (int i = 1; i <= 5; ++i)
        pictures.append({QStringLiteral("chip-%1").arg(i), {art::Kind::Chip, i}});
    pictures.append({QStringLiteral("felt"), {art::Kind::Felt, 0}});
    pictures.append({QStringLiteral("table-icon"), {art::Kind::TableIcon, 0}});
    pictures.append({QStringLiteral("logo"), {art::Kind::Logo, 0}});
    pictures.append({QStringLiteral("rules-icon"), {art::Kind::RulesIcon, 0}});
    pictures.append({QStringLiteral("about-icon"), {art::Kind::AboutIcon, 0}});
    return pictures;
}

std::optional<art::Picture> pictureNamed(const QString &name)
{
    for (const NamedPicture &named : allPictures()) {
        if (named.name == name)
            return named.picture;
    }
    return std::nullopt;
}

QSize scaled(QSize natural, qreal ratio)
{
    return {qRound(natural.width() * ratio), qRound(natural.height() * ratio)};
}

// The web page's "maskable" app icon: a phone cuts an app icon to a circle, a
// rounded square or whatever its shape is, keeping at least the circle whose
// radius is 40% of the side. So the square is felt green to its edges, with
// nothing transparent, and the table icon stands in the middle at 70% of the
// side: its legs reach the corners of its own square, and at 70% they still
// fall inside that circle.
QImage maskableIcon(QSize pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    const int side = qRound(qMin(pixels.width(), pixels.height()) * 0.7);
    if (side > 0) {
        QPainter painter(&image);
        painter.drawImage((pixels.width() - side) / 2, (pixels.height() - side) / 2,
                          art::render({art::Kind::TableIcon, 0}, QSize(side, side)));
    }
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// All pictures on one page over the felt, at the ratio they were written.
QImage contactSheet(qreal ratio)
{
    const QSize card = scaled(art::naturalSize(art::Kind::CardFace), ratio);
    const int gap = qRound(8 * ratio);
    const int width = 13 * (card.width() + gap) + gap;
    const QSize felt = scaled(art::naturalSize(art::Kind::Felt), ratio);
    const QSize logo = scaled(art::naturalSize(art::Kind::Logo), ratio);
    const int height = 4 * (card.height() + gap) + logo.height() + felt.height() + 3 * gap;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0, 128, 0));
    QPainter painter(&sheet);
    for (int i = 1; i <= 52; ++i) {
        const int column = (i - 1) % 13;
        const int row = (i - 1) / 13;
        painter.drawImage(gap + column * (card.width() + gap), gap + row * (card.height() + gap),
                          art::render({art::Kind::CardFace, i}, card));
    }
    int x = gap;
    int y = gap + 4 * (card.height() + gap);
    painter.drawImage(x, y, art::render({art::Kind::CardBack, 0}, card));
    x += card.width() + gap;
    const QSize chip = scaled(art::naturalSize(art::Kind::Chip), ratio);
    for (int i = 1; i <= 5; ++i) {
        painter.drawImage(x, y, art::render({art::Kind::Chip, i}, chip));
        x += chip.width() + gap;
    }
    for (art::Kind kind : {art::Kind::TableIcon, art::Kind::RulesIcon, art::Kind::AboutIcon}) {
        const QSize icon = scaled(art::naturalSize(kind), ratio);
        painter.drawImage(x, y, art::render({kind, 0}, icon));
        painter.drawImage(x, y + icon.height() + gap,
                          art::render({kind, 0}, QSize(icon.width() / 2, icon.height() / 2)));
        x += icon.width() + gap;
    }
    painter.drawImage(x, y, art::render({art::Kind::Logo, 0}, logo));
    x += logo.width() + gap;
    const int square = qRound(64 * ratio);
    painter.drawImage(x, y, art::render({art::Kind::Logo, 0}, QSize(square, square)));

    y += logo.height() + gap;
    painter.drawImage(gap, y, art::render({art::Kind::Felt, 0}, felt));
    painter.drawImage(
        2 * gap + felt.width(), y,
        art::render({art::Kind::Felt, 0}, QSize(width - 3 * gap - felt.width(), felt.height())));
    return sheet;
}

const int iconSides[] = {16, 24, 32, 48, 64, 128, 256};

// A Windows icon file: a six-byte header, one sixteen-byte entry for each
// size, then each picture as a PNG, which Windows reads in icons since Vista.
// Every size is painted for itself, never scaled from another.
bool writeIconFile(const QString &path)
{
    QList<QByteArray> pngs;
    for (int side : iconSides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!art::render({art::Kind::TableIcon, 0}, QSize(side, side)).save(&buffer, "PNG"))
            return false;
        pngs.append(png);
    }
    QByteArray file;
    const auto add16 = [&file](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        file.append(reinterpret_cast<const char *>(&little), sizeof little);
    };
    const auto add32 = [&file](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        file.append(reinterpret_cast<const char *>(&little), sizeof little);
    };
    add16(0); // reserved
    add16(1); // an icon, not a cursor
    add16(quint16(pngs.size()));
    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const int side = iconSides[i];
        // A side of 256 is written as 0.
        file.append(char(side >= 256 ? 0 : side));
        file.append(char(side >= 256 ? 0 : side));
        file.append(char(0)); // no palette
        file.append(char(0)); // reserved
        add16(1);             // colour planes
        add16(32);            // bits per pixel
        add32(quint32(pngs.at(i).size()));
        add32(offset);
        offset += quint32(pngs.at(i).size());
    }
    for (const QByteArray &png : std::as_const(pngs))
        file.append(png);

    QFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

int writeAll(const QString &directory, qreal ratio)
{
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(directory));
        return 1;
    }
    const QDir dir(directory);
    bool ok = true;
    for (const NamedPicture &named : allPictures()) {
        const QSize pixels = scaled(art::naturalSize(named.picture.kind), ratio);
        ok &= save(art::render(named.picture, pixels), dir.filePath(named.name + ".png"));
    }
    for (int side : iconSides) {
        ok &= save(art::render({art::Kind::TableIcon, 0}, QSize(side, side)),
                   dir.filePath(QStringLiteral("table-icon-%1.png").arg(side)));
    }
    ok &= save(contactSheet(ratio), dir.filePath(QStringLiteral("sheet.png")));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application, but no screen is needed to paint.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the Black Jack pictures as PNG files.\n"
                       "  <outdir> [ratio]: every picture, the window icons and sheet.png\n"
                       "  --picture NAME --size WxH <file.png>: one picture\n"
                       "  --picture maskable-icon --size WxH <file.png>: the web app icon"));
    parser.addHelpOption();
    const QCommandLineOption pictureOption(QStringLiteral("picture"),
                                           QStringLiteral("The picture to write (e.g. card-27)."),
                                           QStringLiteral("name"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Pixel size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"));
    const QCommandLineOption iconFileOption(
        QStringLiteral("icon-file"),
        QStringLiteral("Write the table icon at every size into one Windows icon file."),
        QStringLiteral("file.ico"));
    parser.addOption(pictureOption);
    parser.addOption(sizeOption);
    parser.addOption(iconFileOption);
    parser.addPositionalArgument(QStringLiteral("target"),
                                 QStringLiteral("Output directory, or file with --picture."));
    parser.addPositionalArgument(QStringLiteral("ratio"),
                                 QStringLiteral("Device pixel ratio (default 1)."), "[ratio]");
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();

    if (parser.isSet(iconFileOption))
        return writeIconFile(parser.value(iconFileOption)) ? 0 : 1;

    if (parser.isSet(pictureOption)) {
        const bool maskable = parser.value(pictureOption) == QStringLiteral("maskable-icon");
        const std::optional<art::Picture> picture =
            maskable ? art::Picture{art::Kind::TableIcon, 0}
                     : pictureNamed(parser.value(pictureOption));
        if (!picture || arguments.size() != 1) {
            std::fprintf(stderr, "usage: %s --picture NAME [--size WxH] file.png\n", argv[0]);
            return 2;
        }
        QSize pixels = art::naturalSize(picture->kind);
        if (parser.isSet(sizeOption)) {
            static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
            const QRegularExpressionMatch match = sizePattern.match(parser.value(sizeOption));
            if (!match.hasMatch()) {
                std::fprintf(stderr, "size must look like 142x192\n");
                return 2;
            }
            pixels = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        }
        if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) {
            std::fprintf(stderr, "size out of range\n");
            return 2;
        }
        const QImage image = maskable ? maskableIcon(pixels) : art::render(*picture, pixels);
        return save(image, arguments.first()) ? 0 : 1;
    }

    if (arguments.isEmpty() || arguments.size() > 2) {
        parser.showHelp(2);
    }
    qreal ratio = 1;
    if (arguments.size() == 2) {
        bool ok = false;
        ratio = arguments.at(1).toDouble(&ok);
        if (!ok || ratio <= 0 || ratio > 16) {
            std::fprintf(stderr, "ratio must be a number between 0 and 16\n");
            return 2;
        }
    }
    return writeAll(arguments.first(), ratio);
}
