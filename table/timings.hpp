// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

// The table's clocks, in one place.
namespace timings {
using namespace std::chrono_literals;

// `Timer`, `tmrPlay` and `tmrZarn`: the bankroll check, the automatic stand and
// the second settlement pass.
inline constexpr auto tableTick = 100ms;

// News for a screen reader: what comes within this pause after a piece of
// news is gathered and told with what follows as one piece, so that chips
// pressed in a row are not told one by one.
inline constexpr auto newsPause = 250ms;
// How long a piece of news stays shown, with its words unchanged, before its
// notification may tell other news: far longer than a reader on a busy
// desktop takes to get to it.
inline constexpr auto newsShownFor = 10s;
} // namespace timings
