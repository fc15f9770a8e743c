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

} // namespace scripted
