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
//   a reader asks, at once.
// - Each time a chip bets, cards turn up or a hand is settled, the news (the
//   bet and the money, the new cards, the sentence on the table) is shown in a
//   notification element, which screen readers speak by themselves.

#include <QString>

class QWidget;

// Gives the table's elements their accessible names and roles and starts
// telling the news. Call it once for each table, when its elements exist and
// before it is shown; calling it again changes nothing.
void installTableAccessibility(QWidget *table);

// The Spanish name of deck card 1 to 52 ("10 de picas", "Rey de tréboles"),
// or an empty text for anything else.
QString spokenCardName(int deckIndex);

// The name a face-up card carries in card place 1 to 10: the card and whose it
// is ("Carta del dealer: 10 de picas", "Tu carta: As de corazones"); empty for
// anything else.
QString spokenPlaceName(int place, int deckIndex);
