// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader finds on the card table, and what it is told without
// asking.
//
// - The chips are buttons named after their worth ("Ficha de 5"), pressed as
//   by a click while they can bet.
// - A card that lies face up is named with its owner ("Tu carta: As de
//   corazones", "Carta del dealer: 7 de picas"); a place without a face-up
//   card is neither named nor shown. The dealer's hole card under the card
//   back, the cards waiting in hidden places and the hidden value and total
//   fields behind them are never told: those fields are not in the tree at
//   all, and neither are the felt, the painted lines and the spare place.
// - The bet and money fields carry their names and answer every text question
//   a reader asks, at once (amount_field_interface.hpp).
// - Each time a chip bets, cards turn up, a hand is settled or a new game
//   starts, the news is shown in a notification, which screen readers speak
//   by themselves (table_news.hpp: what a reader is told, and when).

class QMessageBox;
class QWidget;

// Gives the table's elements their accessible names and roles and starts
// telling the news. Call it once for each table, when its elements exist and
// before it is shown; calling it again changes nothing.
void installTableAccessibility(QWidget *table);

// Gives a message box over the table (the out-of-money message) its shape
// for a reader: the window with its words and its buttons right in it. Call
// it once its buttons exist, before it is shown.
void installMessageBoxAccessibility(QMessageBox *box);
