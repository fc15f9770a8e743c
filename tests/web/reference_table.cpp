// SPDX-License-Identifier: GPL-3.0-or-later
// The table as the Linux game draws it, at a pixel ratio of 1, at the moments
// the page test takes pictures of the page (tests/web/pictures.py):
//
//   blackjack_web_reference <folder>
//
// writes start.png (the table as the game opens), deal.png (hand 1 of the
// page's scripted table dealt on a bet of 1 + 5) and stand.png (the same hand
// after "Pedir" and "Parar", settled), each the table's 679×400 client area.
// Run it on the offscreen platform with QT_SCALE_FACTOR=1.

#include "assets/picture_box.hpp"
#include "table/table_window.hpp"
#include "tools/scripted_deck.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: blackjack_web_reference <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 3;

    // Hand 1 of tests/web/test_page.cpp's "hands" table.
    auto *table = new frmZarn(scripted::deck({scripted::twentyOneHand}));
    table->Load();
    auto *client = table->centralWidget();
    auto *timer = element<QTimer>(table, "Timer");
    auto *secondPass = element<QTimer>(table, "tmrZarn");
    auto *hit = element<QPushButton>(table, "cmdHit");
    auto *next = element<QPushButton>(table, "cmdContinue");

    const auto take = [&](const char *name) {
        const QString path = folder.filePath(QLatin1String(name));
        if (!client->grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return false;
        }
        return true;
    };

    // As the game opens, once its first bankroll check has run.
    if (!settle([&] { return table->isActiveWindow() && !timer->isActive(); }) ||
        !take("start.png"))
        return 4;
    for (const char *chip : {"imgCoin1", "imgCoin2"})
        emit element<PictureBox>(table, chip)->clicked();
    element<QPushButton>(table, "cmd2")->click();
    if (!settle([&] { return hit->isEnabled(); }) || !take("deal.png"))
        return 4;
    hit->click();
    element<QPushButton>(table, "cmdStand")->click();
    if (!settle([&] { return next->isEnabled() && !secondPass->isActive(); }) || !take("stand.png"))
        return 4;
    return 0;
}
