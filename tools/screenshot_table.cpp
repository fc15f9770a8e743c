// SPDX-License-Identifier: GPL-3.0-or-later

// Plays one chosen hand on the real table and keeps the window open, for a
// screenshot taken from outside (tools/screenshot.sh): a bet of 25, the
// player draws to 21 with three cards, the dealer draws past 21, and the
// table shows the win. When the table is still, prints the window's id on a
// line of its own and waits to be ended.

#include "table/table_window.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "assets/picture_box.hpp"
#include "tools/scripted_deck.hpp"

#include <cstdio>

namespace {

template <typename T> T *element(QWidget *table, const char *name)
{
    auto *found = table->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the table has no element %s", name);
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));

    auto *table = new frmZarn(scripted::deck({scripted::twentyOneHand}));
    table->Load();

    // Give the window time to be mapped and painted before the hand starts.
    QTimer::singleShot(500, table, [table] {
        for (const char *chip : {"imgCoin5", "imgCoin2"})
            emit element<PictureBox>(table, chip)->clicked();
        element<QPushButton>(table, "cmd2")->click();
        element<QPushButton>(table, "cmdHit")->click();
        element<QPushButton>(table, "cmdStand")->click();
    });

    // Once the second settlement pass is over and the table has repainted,
    // say which window to take.
    auto *settled = new QTimer(table);
    settled->setInterval(100);
    QObject::connect(settled, &QTimer::timeout, table, [table, settled] {
        const bool handOver = element<QPushButton>(table, "cmdContinue")->isEnabled() &&
                              !element<QTimer>(table, "tmrZarn")->isActive();
        if (!handOver)
            return;
        settled->stop();
        QTimer::singleShot(500, table, [table] {
            std::printf("0x%llx\n", static_cast<unsigned long long>(table->winId()));
            std::fflush(stdout);
        });
    });
    settled->start();

    return QApplication::exec();
}
