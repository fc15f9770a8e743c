// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/deck.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace {

// SplitMix64 finaliser: spreads the few changing bits of a clock reading over
// the whole word.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

struct StirredGenerator
{
    std::mt19937_64 engine;
    std::uint64_t stir = 0;

    StirredGenerator()
    {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device(), device(), device()};
        engine.seed(seeds);
    }

    double next()
    {
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        // The clock is folded into a running stir word; the engine's own
        // sequence runs on untouched, so its output stays uniform and a
        // repeated clock reading cannot repeat a draw.
        stir = mix(stir ^ static_cast<std::uint64_t>(now));
        const std::uint64_t bits = engine() ^ stir;
        return static_cast<double>(bits >> 11) * 0x1.0p-53; // 53 bits in [0, 1)
    }
};

} // namespace

RandomSource clockStirredSource()
{
    auto generator = std::make_shared<StirredGenerator>();
    return [generator] { return generator->next(); };
}

int drawDeckIndex(const RandomSource &random)
{
    // Int(r * 52 + 1), kept inside the deck even for a faulty source (NaN,
    // negative or 1 and above).
    const double r = random();
    double slot = std::isfinite(r) ? std::floor(r * deckSize) : 0.0;
    if (!(slot >= 0 && slot < deckSize))
        slot = std::fmod(std::fabs(slot), double(deckSize));
    return static_cast<int>(slot) + 1;
}

void shuffleDeck(UsedCardFlags &used, ShuffledOrder &order, const RandomSource &random)
{
    used.fill(0);
    order.fill(0);
    for (int i = 1; i <= deckSize; ++i) {
        int a = 0;
        do {
            a = drawDeckIndex(random);
        } while (used[a] != 0);
        used[a] = 1;
        order[i] = static_cast<std::int8_t>(a);
    }
}
