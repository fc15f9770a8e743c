// SPDX-License-Identifier: GPL-3.0-or-later
// The table as the Linux game draws it, at the moments the page tests take
// pictures of the page (tests/web/pictures.py, tests/web/layouts.py):
//
//   blackjack_web_reference <folder> [--layout usual|tall] [--window <w>x<h>]
//                           [--menu-bar <height>] [--only <moment>]
//                           [--compare <folder>] [--region <x>,<y>,<w>,<h>]
//                           [--shown <factor>]
//
// writes start.png (the table as the game opens), deal.png (hand 1 of the
// page's scripted table dealt on a bet of 1 + 5) and stand.png (the same hand
// after "Pedir" and "Parar", settled). Without options each is the table's
// 679×400 client area. With --layout, the table is laid out as the page lays
// it out (platform/web/page_layout.hpp, the same code): its window <w>×<h>
// pixels with its menu bar <height> tall (0, its own), and each picture is the
// whole window. Run it on the offscreen platform with QT_SCALE_FACTOR set to
// the pixel ratio to paint at (the page's ratio times its scale).
//
// --compare <folder> compares each picture with <folder>/page-<moment>.png,
// where one is there (a picture of the page's table window at the same pixel
// ratio), in blocks of 4×4 of the table's pixels: a block differs when a
// colour channel's mean differs by more than 24. For each it prints
//   <moment> <share of differing blocks> <width>x<height> <page width>x<height>
// and writes <folder>/difference-<moment>.png (differing blocks red over the
// Linux picture, greyed). Pictures of sizes more than a pixel apart are
// compared over what they share and reported with share 1. With --region,
// the page's picture is of that part of the window only (in pixels of the
// picture), and only that part is compared. --only takes the one moment.
// --shown says how many of the screen's pixels the page shows for each of
// the picture's, where that is under 1 (the page then has Qt paint a pixel
// for each of the table's and the browser shows the canvas smaller): the
// picture is made that much smaller, smoothly, before it is compared.

#include "assets/picture_box.hpp"
#include "platform/web/page_layout.hpp"
#include "table/table_window.hpp"
#include "tools/scripted_deck.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

template <typename T> T *element(QWidget *table, const char *name)
{
    auto *found = table->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the table has no element %s", name);
    return found;
}

// Lets the table's timers and queued work run until `done` holds.
template <typename Condition> bool settle(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// How much a block's mean colour may differ: glyph edges drawn by two
// FreeTypes differ in their grey levels, and a glyph may sit a pixel off.
constexpr int blockTolerance = 24;

// The share of blocks in which `page` differs from `linux`, over the part the
// two share, and the difference picture.
double compare(const QImage &page, const QImage &linux, int block, QImage *difference)
{
    const int width = std::min(page.width(), linux.width());
    const int height = std::min(page.height(), linux.height());
    const QImage a = page.convertToFormat(QImage::Format_RGB32);
    const QImage b = linux.convertToFormat(QImage::Format_RGB32);
    *difference = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(difference->scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grey = qGray(row[x]) / 2 + 64;
            out[x] = qRgb(grey, grey, grey);
        }
    }
    int blocks = 0;
    int differing = 0;
    for (int by = 0; by + block <= height; by += block) {
        for (int bx = 0; bx + block <= width; bx += block) {
            long sums[2][3] = {};
            for (int y = by; y < by + block; ++y) {
                const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = bx; x < bx + block; ++x) {
                    sums[0][0] += qRed(rowA[x]);
                    sums[0][1] += qGreen(rowA[x]);
                    sums[0][2] += qBlue(rowA[x]);
                    sums[1][0] += qRed(rowB[x]);
                    sums[1][1] += qGreen(rowB[x]);
                    sums[1][2] += qBlue(rowB[x]);
                }
            }
            ++blocks;
            const double area = double(block) * block;
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs |= std::abs(sums[0][c] - sums[1][c]) / area > blockTolerance;
            if (!differs)
                continue;
            ++differing;
            for (int y = by; y < by + block; ++y) {
                auto *out = reinterpret_cast<QRgb *>(difference->scanLine(y));
                for (int x = bx; x < bx + block; ++x)
                    out[x] = qRgb(255, 0, 0);
            }
        }
    }
    return blocks > 0 ? double(differing) / blocks : 1.0;
}

struct Options
{
    QString folder;
    bool laidOut = false;
    platform::web::LayoutChoice layout;
    QSize window;
    QString compareWith;
    QRect region;
    QString only;
    double shown = 1;
};

bool parse(int argc, char *argv[], Options *options)
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        const QString value = hasValue ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (argument == QLatin1String("--layout") && hasValue) {
            options->laidOut = true;
            options->layout.layout = value == QLatin1String("tall") ? platform::web::Layout::Tall
                                                                    : platform::web::Layout::Usual;
            ++i;
        } else if (argument == QLatin1String("--window") && hasValue) {
            const QStringList size = value.split(QLatin1Char('x'));
            if (size.size() != 2)
                return false;
            options->window = QSize(size[0].toInt(), size[1].toInt());
            ++i;
        } else if (argument == QLatin1String("--menu-bar") && hasValue) {
            options->layout.menuBarHeight = value.toInt();
            ++i;
        } else if (argument == QLatin1String("--compare") && hasValue) {
            options->compareWith = value;
            ++i;
        } else if (argument == QLatin1String("--shown") && hasValue) {
            options->shown = value.toDouble();
            ++i;
        } else if (argument == QLatin1String("--only") && hasValue) {
            options->only = value;
            ++i;
        } else if (argument == QLatin1String("--region") && hasValue) {
            const QStringList numbers = value.split(QLatin1Char(','));
            if (numbers.size() != 4)
                return false;
            options->region = QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                                    numbers[3].toInt());
            ++i;
        } else if (!argument.startsWith(QLatin1String("--")) && options->folder.isEmpty()) {
            options->folder = argument;
        } else {
            return false;
        }
    }
    return !options->folder.isEmpty() && (!options->laidOut || options->window.isValid());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: blackjack_web_reference <folder> [--layout usual|tall] "
                     "[--window <w>x<h>] [--menu-bar <height>] [--only <moment>] "
                     "[--compare <folder>] [--region <x>,<y>,<w>,<h>] [--shown <factor>]\n");
        return 2;
    }
    const QDir folder(options.folder);
    if (!folder.mkpath(QStringLiteral(".")))
        return 3;

    // Hand 1 of tests/web/test_page.cpp's "hands" table.
    auto *table = new frmZarn(scripted::deck({scripted::twentyOneHand}));
    table->Load();
    if (options.laidOut) {
        platform::web::setLayout(table, options.layout);
        table->resize(options.window);
    }
    QWidget *pictured = options.laidOut ? static_cast<QWidget *>(table) : table->centralWidget();
    auto *timer = element<QTimer>(table, "Timer");
    auto *secondPass = element<QTimer>(table, "tmrZarn");
    auto *hit = element<QPushButton>(table, "cmdHit");
    auto *next = element<QPushButton>(table, "cmdContinue");
    // A press by a finger on the page leaves the focus on what it pressed.
    const auto press = [](QPushButton *button) {
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    };

    const auto take = [&](const char *moment) {
        if (!options.only.isEmpty() && options.only != QLatin1String(moment))
            return true;
        const QString name = QStringLiteral("%1.png").arg(QLatin1String(moment));
        // Painted as the page's window is, at the window's pixel ratio to the
        // last digit (a grab takes the widget's, rounded to 1/65536, and a
        // place that falls on a pixel's edge can land on the other side).
        const QWindow *window = pictured->window()->windowHandle();
        const double ratio = window ? window->devicePixelRatio() : pictured->devicePixelRatioF();
        QImage picture((QSizeF(pictured->size()) * ratio).toSize(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::black);
        pictured->render(&picture);
        if (options.shown > 0 && options.shown < 1) {
            picture = picture.scaled(int(std::lround(picture.width() * options.shown)),
                                     int(std::lround(picture.height() * options.shown)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (options.region.isValid())
            picture = picture.copy(options.region);
        if (!picture.save(folder.filePath(name))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(folder.filePath(name)));
            return false;
        }
        if (options.compareWith.isEmpty())
            return true;
        const QDir pages(options.compareWith);
        const QImage page(pages.filePath(QStringLiteral("page-") + name));
        if (page.isNull())
            return true;
        // Blocks of 4×4 of the table's pixels, so that the measure is the same at any ratio.
        const int block = std::max(4, int(std::lround(4 * ratio * std::min(options.shown, 1.0))));
        QImage difference;
        double share = compare(page, picture, block, &difference);
        if (std::abs(page.width() - picture.width()) > 1 ||
            std::abs(page.height() - picture.height()) > 1)
            share = 1;
        difference.save(pages.filePath(QStringLiteral("difference-") + name));
        std::printf("%s %.5f %dx%d %dx%d\n", moment, share, picture.width(), picture.height(),
                    page.width(), page.height());
        std::fflush(stdout);
        return true;
    };

    // As the game opens, once its first bankroll check has run.
    if (!settle([&] { return table->isActiveWindow() && !timer->isActive(); }) || !take("start"))
        return 4;
    for (const char *chip : {"imgCoin1", "imgCoin2"})
        emit element<PictureBox>(table, chip)->clicked();
    press(element<QPushButton>(table, "cmd2"));
    if (!settle([&] { return hit->isEnabled(); }) || !take("deal"))
        return 4;
    press(hit);
    press(element<QPushButton>(table, "cmdStand"));
    if (!settle([&] { return next->isEnabled() && !secondPass->isActive(); }) || !take("stand"))
        return 4;
    return 0;
}
