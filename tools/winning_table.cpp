// SPDX-License-Identifier: GPL-3.0-or-later

// The real table one hand away from the winner window, for trying that window
// on a desktop (the desktop tests and tools/orca_keys.sh): the money starts at
// 4990, and the deck is stacked so that a bet of 10 wins. The player plays the
// hand, by keys or the mouse: a chip of 10, "Repartir", "Parar" on 20, and the
// dealer's 16 draws an 8 and passes 21. The money is then 5000, and after
// "Continuar" the table's bankroll check opens "Felicitaciones!!!".

#include "table/table_window.hpp"
#include "tools/scripted_deck.hpp"

#include <QApplication>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));

    auto *table = new frmZarn(scripted::deck({scripted::winningHand}));
    table->Load();
    // Before the first bankroll check, which finds nothing to say at 4990.
    auto *money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney"));
    if (!money)
        qFatal("the table has no txtMoney");
    money->setText(QStringLiteral("4990"));

    return QApplication::exec();
}
