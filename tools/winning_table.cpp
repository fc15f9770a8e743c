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

#include <vector>

namespace {

using scripted::card;

// Places 1 to 5 are the dealer's (place 1 face down), 6 to 10 the player's:
// the dealer holds the 10 of spades and the 6 of hearts and draws the 8 of
// clubs; the player holds the 10 of diamonds and the King of clubs.
const std::vector<int> hand{card(10, 3), card(6, 2),  card(8, 0), card(2, 1), card(3, 3),
                            card(10, 1), card(13, 0), card(4, 2), card(5, 0), card(7, 2)};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));

    auto *table = new frmZarn(scripted::deck({hand}));
    table->Load();
    // Before the first bankroll check, which finds nothing to say at 4990.
    auto *money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney"));
    if (!money)
        qFatal("the table has no txtMoney");
    money->setText(QStringLiteral("4990"));

    return QApplication::exec();
}
