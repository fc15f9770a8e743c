// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The table's own rules, free of widgets: what a card is worth in its place,
// when the dealer draws, how a hand is settled and when the bonus is paid.

#include <QString>

#include <array>

// Rank 1 (Ace) to 13 (King) and suit 0 (clubs) to 3 (spades) of deck card k.
constexpr int rankOf(int deckIndex) { return (deckIndex - 1) % 13 + 1; }
constexpr int suitOf(int deckIndex) { return (deckIndex - 1) / 13; }

// The value text of deck card k in card place p (1..10). An Ace is worth 11
// only as the first card of a hand (places 1 and 6), 1 everywhere else; 10,
// Jack, Queen and King are worth 10.
QString cardValueText(int deckIndex, int place);

// The chips, left to right: `imgCoin1` to `imgCoin5`.
inline constexpr std::array<double, 5> chipValues{1, 5, 10, 15, 20};

// The dealer turns up another card only while neither hand has passed 21 and
// the dealer is strictly behind.
constexpr bool dealerMayDraw(double dealer, double player)
{
    return dealer < 22 && player < 22 && dealer < player;
}

// Ace first, then a 10, Jack, Queen or King of the same suit, in the player's
// first two places.
constexpr bool isSuitedBlackjack(int firstCard, int secondCard)
{
    return firstCard >= 1 && firstCard <= 52 && secondCard >= 1 && secondCard <= 52
           && rankOf(firstCard) == 1 && rankOf(secondCard) >= 10
           && suitOf(firstCard) == suitOf(secondCard);
}

// What the bonus adds to the money: 2.5 times the bet, summed as the table does.
constexpr double withBlackjackBonus(double money, double bet)
{
    return money + 2 * bet + 0.5 * bet;
}

enum class Outcome { Lose, Win, Tie, NobodyWins };

// The settlement of a stood hand, from the dealer's and the player's totals.
Outcome settle(double dealer, double player);

// How many times the bet goes back into the money.
double payoutFactor(Outcome outcome);

// The opening of the outcome sentence ("Perdiste, tienes " ...).
QString outcomeOpening(Outcome outcome);

inline const QString blackjackMessage = QStringLiteral("Ganaste! Black Jack!");
