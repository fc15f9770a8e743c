// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The deck of 52 cards and its shuffle, free of widgets.
//
// Deck card k (1..52) runs suit by suit, clubs, diamonds, hearts, spades, and
// within a suit Ace, 2 to 10, Jack, Queen, King.

#include <array>
#include <cstdint>
#include <functional>

inline constexpr int deckSize = 52;

// A uniform source of numbers in [0, 1).
using RandomSource = std::function<double()>;

// The game's own source: a 64-bit Mersenne Twister seeded from the system's
// entropy, with the clock stirred in before every draw. Stirring never reseeds,
// so two draws within one clock tick still differ.
RandomSource clockStirredSource();

// One draw: a deck index from 1 to 52, a = Int(r * 52 + 1). A value outside
// [0, 1) is folded back into the deck rather than reaching past it.
int drawDeckIndex(const RandomSource &random);

// The table's three deck variables, indexed from 1 like the deck itself.
using UsedCardFlags = std::array<std::int8_t, deckSize + 1>;
using ShuffledOrder = std::array<std::int8_t, deckSize + 1>;

// Rejection sampling: each position draws from all 52 cards and draws again
// while it hits a card already placed. Leaves a permutation of 1..52 in
// order[1..52] and every used flag at 1.
void shuffleDeck(UsedCardFlags &used, ShuffledOrder &order, const RandomSource &random);
