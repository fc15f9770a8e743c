// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

// The table's clocks, in one place.
namespace timings {
using namespace std::chrono_literals;

// `Timer`, `tmrPlay` and `tmrZarn`: the bankroll check, the automatic stand and
// the second settlement pass.
inline constexpr auto tableTick = 100ms;
} // namespace timings
