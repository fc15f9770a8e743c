// SPDX-License-Identifier: GPL-3.0-or-later

// CPU time of one whole hand, driven without waiting for the timers: a bet,
// the deal, three "Pedir", "Parar" (the first settlement pass), the second pass
// (tmrZarn's tick, sent at once) and "Continuar", whose reset paints the table
// as it would on screen. Every hand is dealt the same cards and ends in a tie,
// so the money never runs out and every iteration does the same work.
//
// Prints Google Benchmark's table, then "RESULT hand_cpu_us <value>".

#include "table/table_window.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int deckIndex(int rank, int suit)
{
    return suit * 13 + rank;
}

// Places 1 to 10: the dealer holds King + 2 and draws a 2 to reach 14; the
// player holds 2, 3, 2, 3, 4, also 14. The rest of the deck follows in order.
std::vector<int> benchDeck()
{
    constexpr int clubs = 0, diamonds = 1, hearts = 2, spades = 3;
    std::vector<int> order{deckIndex(13, diamonds), deckIndex(2, hearts),   deckIndex(2, spades),
                           deckIndex(5, spades),    deckIndex(6, spades),   deckIndex(2, clubs),
                           deckIndex(3, clubs),     deckIndex(2, diamonds), deckIndex(3, diamonds),
                           deckIndex(4, clubs)};
    for (int k = 1; k <= 52; ++k)
        if (std::find(order.begin(), order.end(), k) == order.end())
            order.push_back(k);
    return order;
}

// The same order at every shuffle: each draw lands in the middle of its card's slot.
RandomSource sameDeckEveryShuffle()
{
    return [order = benchDeck(), next = std::size_t{0}]() mutable {
        const int k = order[next];
        next = (next + 1) % order.size();
        return (k - 0.5) / 52.0;
    };
}

frmZarn *table = nullptr;

template <typename T> T *element(const char *name)
{
    return table->findChild<T *>(QLatin1String(name));
}

void wholeHand(benchmark::State &state)
{
    QWidget *chip = element<QWidget>("imgCoin3");
    QPushButton *deal = element<QPushButton>("cmd2");
    QPushButton *hit = element<QPushButton>("cmdHit");
    QPushButton *stand = element<QPushButton>("cmdStand");
    QPushButton *next = element<QPushButton>("cmdContinue");
    QTimer *secondPass = element<QTimer>("tmrZarn");
    const QPoint chipCentre = chip->rect().center();

    for (auto _ : state) {
        QTest::mouseClick(chip, Qt::LeftButton, {}, chipCentre);
        deal->click();
        hit->click();
        hit->click();
        hit->click();
        stand->click();
        QMetaObject::invokeMethod(secondPass, "timeout");
        next->click();
    }
    // Every hand a tie: the money stays where it was.
    if (element<QLineEdit>("txtMoney")->text() != QLatin1String("300"))
        state.SkipWithError("the hands were not played as dealt");
}
BENCHMARK(wholeHand)->Unit(benchmark::kMicrosecond);

// Keeps the console table and notes the whole hand's CPU time for the summary:
// the median when the run is repeated, else the one measurement.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: the script reads it.
    SummaryReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_name.function_name != "wholeHand" || run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                handCpuMicroseconds = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && !m_repeated)
                handCpuMicroseconds = run.GetAdjustedCPUTime();
            m_repeated = m_repeated || run.run_type == Run::RT_Aggregate;
        }
    }

    double handCpuMicroseconds = -1;

private:
    bool m_repeated = false;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    table = new frmZarn(sameDeckEveryShuffle());
    table->Load();

    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("RESULT hand_cpu_us %.1f\n", reporter.handCpuMicroseconds);

    table->close();
    return reporter.handCpuMicroseconds > 0 ? 0 : 1;
}
