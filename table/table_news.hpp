// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader is told on the card table without asking: the Spanish
// names of the cards, and the news of each turn of play (each chip's bet and
// the money, the cards that turn up, the sentence on the table and the money
// after a hand, the money of a new game).
//
// The news is shown in notification elements, which screen readers speak by
// themselves, show on a braille display and keep in their list of
// notifications. Each piece of news is told once and whole, and its words
// never change while a reader may still be getting to them.

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

// The Spanish name of deck card 1 to 52 ("10 de picas", "Rey de tréboles"),
// or an empty text for anything else.
QString spokenCardName(int deckIndex);

// The name a face-up card carries in card place 1 to 10: the card and whose it
// is ("Carta del dealer: 10 de picas", "Tu carta: As de corazones"); empty for
// anything else.
QString spokenPlaceName(int place, int deckIndex);

// Starts telling the news of the table whose elements are the children of
// `table` (the client area), in notifications made inside it. The card places
// must already answer with their names (see accessibility.hpp).
void tellTableNews(QWidget *table);

// The interface of one of the table's notifications, or null for any other
// object; for the program's accessibility factory.
QAccessibleInterface *newsInterface(QObject *object);
