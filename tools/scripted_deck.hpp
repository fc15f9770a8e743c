// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A table whose hands are chosen in advance, for the screenshot tool, the
// winner table and the Windows play test: the shuffle's uniform source gives
// the chosen cards of each hand first, then the rest of the deck in order,
// each drawn from the middle of its slot so that none is drawn twice and
// every shuffle takes exactly 52 draws.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace scripted {

// Deck index of rank 1 (Ace) to 13 (King) in suit 0 clubs, 1 diamonds,
// 2 hearts, 3 spades.
constexpr int card(int rank, int suit)
{
    return suit * 13 + rank;
}

// `hands` holds, for each shuffle in turn, the cards of places 1, 2, 3 ...
// (places 1 to 5 are the dealer's, 6 to 10 the player's). After the last
// hand the script starts again from the first.
inline std::function<double()> deck(const std::vector<std::vector<int>> &hands)
{
    std::vector<int> draws;
    for (const std::vector<int> &hand : hands) {
        draws.insert(draws.end(), hand.begin(), hand.end());
        for (int k = 1; k <= 52; ++k) {
            if (std::find(hand.begin(), hand.end(), k) == hand.end())
                draws.push_back(k);
        }
    }
    return [draws, next = std::size_t(0)]() mutable {
        const int k = draws[next];
        next = (next + 1) % draws.size();
        return (k - 0.5) / 52.0;
    };
}

// The hands the tools and tests play, in the form deck() takes for one
// shuffle: places 1 to 5 are the dealer's (place 1 face down), 6 to 10 the
// player's.

// The dealer holds the King of spades face down and the 5 of hearts (15) and
// draws the 9 of clubs (24); the player holds the 7 of diamonds and the 4 of
// clubs (11) and draws the Queen of hearts (21), and wins.
inline const std::vector<int> twentyOneHand{card(13, 3), card(5, 2), card(9, 0), card(2, 1),
                                            card(3, 3),  card(7, 1), card(4, 0), card(12, 2),
                                            card(6, 0),  card(8, 2)};

// The dealer holds the 10 of diamonds face down and the 8 of clubs (18); the
// player holds the 10 of spades and the 9 of hearts (19) and draws the King of
// clubs (29), which ends the hand by itself.
inline const std::vector<int> passedHand{card(10, 1), card(8, 0),  card(2, 3), card(3, 1),
                                         card(4, 2),  card(10, 3), card(9, 2), card(13, 0),
                                         card(5, 0),  card(6, 1)};

// The dealer holds the 10 of spades and the 6 of hearts and draws the 8 of
// clubs (24); the player holds the 10 of diamonds and the King of clubs (20),
// stands and wins: a bet of 10 takes 4990 to 5000.
inline const std::vector<int> winningHand{card(10, 3), card(6, 2),  card(8, 0),  card(2, 1),
                                          card(3, 3),  card(10, 1), card(13, 0), card(4, 2),
                                          card(5, 0),  card(7, 2)};

} // namespace scripted
