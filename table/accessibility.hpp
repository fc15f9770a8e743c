// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader finds on the card table. The chips are buttons named
// after their worth ("Ficha de 5") that can be pressed; a card that lies face
// up on the table is named in Spanish ("As de corazones"); the bet and money
// fields carry their names. Nothing is ever said about a card the player may
// not see: the dealer's hole card under the card back, the cards waiting in
// hidden places, and the hidden value and total fields behind them.

#include <QString>

class QWidget;

// Gives the table's elements their accessible names and roles. Call it once
// for each table, when its elements exist and before it is shown; calling it
// again changes nothing.
void installTableAccessibility(QWidget *table);

// The Spanish name of deck card 1 to 52 ("10 de picas", "Rey de tréboles"),
// or an empty text for anything else.
QString spokenCardName(int deckIndex);
