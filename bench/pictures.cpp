// SPDX-License-Identifier: GPL-3.0-or-later

// What each picture costs to paint from scratch (art::render, no cache) at
// the size the table shows it at 1x, and what the first paint of the table
// pays for its pictures: the felt and the five chips, through art::pixmap.

#include "assets/art.hpp"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void render(benchmark::State &state, art::Picture picture, QSize pixels)
{
    for (auto _ : state) {
        QImage image = art::render(picture, pixels);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(render, felt_681x401, art::Picture{art::Kind::Felt}, QSize(681, 401))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, chip_1, art::Picture{art::Kind::Chip, 1}, QSize(48, 48))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, chip_20, art::Picture{art::Kind::Chip, 5}, QSize(48, 48))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, card_back, art::Picture{art::Kind::CardBack}, QSize(71, 96))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, ace_of_clubs, art::Picture{art::Kind::CardFace, 1}, QSize(71, 96))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, seven_of_hearts, art::Picture{art::Kind::CardFace, 33}, QSize(71, 96))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, king_of_spades, art::Picture{art::Kind::CardFace, 52}, QSize(71, 96))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, logo_300x150, art::Picture{art::Kind::Logo}, QSize(300, 150))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, table_icon_32, art::Picture{art::Kind::TableIcon}, QSize(32, 32))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
