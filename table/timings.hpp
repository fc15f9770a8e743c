#pragma once

#include <chrono>

// Every clock of the table and its windows, in one place.
namespace timings {
using namespace std::chrono_literals;

// `Timer`, `tmrPlay` and `tmrZarn`: the bankroll check, the automatic stand and
// the second settlement pass.
inline constexpr auto tableTick = 100ms;
// The winner window's blinking picture.
inline constexpr auto winnerBlink = 500ms;
} // namespace timings
