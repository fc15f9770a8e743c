// SPDX-License-Identifier: GPL-3.0-or-later

// The deck: every shuffle a permutation, the game's own generator fair and
// never repeating itself, and a scripted source dealing exactly the cards
// chosen.

#include "support/table_fixture.hpp"
#include "table/deck.hpp"

#include <QTest>

#include <cmath>
#include <limits>
#include <set>

namespace {

bool isPermutation(const ShuffledOrder &order)
{
    std::set<int> seen;
    for (int i = 1; i <= deckSize; ++i)
        if (order[i] < 1 || order[i] > deckSize || !seen.insert(order[i]).second)
            return false;
    return seen.size() == deckSize;
}

} // namespace

class TestDeck : public QObject
{
    Q_OBJECT

private slots:
    void shuffleIsAPermutation()
    {
        const RandomSource random = clockStirredSource();
        UsedCardFlags used{};
        ShuffledOrder order{};
        for (int round = 0; round < 200; ++round) {
            shuffleDeck(used, order, random);
            QVERIFY2(isPermutation(order), qPrintable(QStringLiteral("round %1").arg(round)));
            for (int k = 1; k <= deckSize; ++k)
                QCOMPARE(used[k], std::int8_t(1));
        }
    }

    void twoShufflesDiffer()
    {
        const RandomSource random = clockStirredSource();
        UsedCardFlags used{};
        ShuffledOrder first{}, second{};
        shuffleDeck(used, first, random);
        shuffleDeck(used, second, random);
        QVERIFY(first != second);

        // Two generators made at the same moment still differ.
        const RandomSource other = clockStirredSource();
        shuffleDeck(used, second, other);
        QVERIFY(first != second);
    }

    // Draws in quick succession (many within one clock tick) never settle
    // into a repeat: the clock stirs the generator without resetting it.
    void drawsWithinOneTickDiffer()
    {
        const RandomSource random = clockStirredSource();
        std::set<double> seen;
        for (int i = 0; i < 10000; ++i) {
            const double r = random();
            QVERIFY(r >= 0.0 && r < 1.0);
            seen.insert(r);
        }
        QCOMPARE(seen.size(), std::size_t(10000));
    }

    void drawMapsSourceOntoDeck_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("deckIndex");

        QTest::newRow("zero") << 0.0 << 1;
        QTest::newRow("just below first boundary") << (1.0 / 52) * 0.999 << 1;
        QTest::newRow("first boundary") << 1.0 / 52 + 1e-12 << 2;
        QTest::newRow("middle") << 0.5 << 27;
        QTest::newRow("largest double below 1") << std::nextafter(1.0, 0.0) << 52;
        // A faulty source never reaches past the deck.
        QTest::newRow("one") << 1.0 << 1;
        QTest::newRow("above one") << 1.5 << 27;
        QTest::newRow("negative") << -0.25 << 14;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1;
    }
    void drawMapsSourceOntoDeck()
    {
        QFETCH(double, r);
        QFETCH(int, deckIndex);
        QCOMPARE(drawDeckIndex([r] { return r; }), deckIndex);
    }

    // Rejection sampling: a source that keeps hitting used cards is asked again.
    void redrawsUsedCards()
    {
        int calls = 0;
        // Every card is offered twice in a row: the second offer is a repeat.
        const RandomSource twice = [&calls] { return ((calls++ / 2) % 52 + 0.5) / 52; };
        UsedCardFlags used{};
        ShuffledOrder order{};
        shuffleDeck(used, order, twice);
        QVERIFY(isPermutation(order));
        for (int i = 1; i <= deckSize; ++i)
            QCOMPARE(int(order[i]), i);
        QCOMPARE(calls, 2 * deckSize - 1);
    }

    // Where each card lands over many shuffles, against a uniform spread. The
    // threshold is the chi-square quantile for a failure chance of one in a
    // million (Wilson-Hilferty), with 51 x 51 degrees of freedom since every
    // row and column of the count table is fixed.
    void defaultShuffleIsFair()
    {
        constexpr int shuffles = 52 * 200;
        std::array<std::array<int, deckSize + 1>, deckSize + 1> counts{};
        const RandomSource random = clockStirredSource();
        UsedCardFlags used{};
        ShuffledOrder order{};
        for (int s = 0; s < shuffles; ++s) {
            shuffleDeck(used, order, random);
            for (int position = 1; position <= deckSize; ++position)
                ++counts[order[position]][position];
        }
        const double expected = double(shuffles) / deckSize;
        double chiSquare = 0;
        for (int k = 1; k <= deckSize; ++k)
            for (int position = 1; position <= deckSize; ++position)
                chiSquare += std::pow(counts[k][position] - expected, 2) / expected;

        const double dof = 51.0 * 51.0;
        const double z = 4.753424; // upper 1e-6 point of the standard normal
        const double h = 2.0 / (9.0 * dof);
        const double critical = dof * std::pow(1.0 - h + z * std::sqrt(h), 3);
        QVERIFY2(chiSquare < critical,
                 qPrintable(QStringLiteral("chi-square %1 >= %2").arg(chiSquare).arg(critical)));
    }

    // The fixture's scripted source, which the table tests stand on.
    void scriptedDeckDealsChosenCards()
    {
        auto deck = std::make_shared<ScriptedDeck>();
        deck->addHand({52, 1, 27, 14, 40});
        const RandomSource source = ScriptedDeck::source(deck);
        UsedCardFlags used{};
        ShuffledOrder order{};
        shuffleDeck(used, order, source);
        QVERIFY(isPermutation(order));
        QCOMPARE(int(order[1]), 52);
        QCOMPARE(int(order[5]), 40);
        QCOMPARE(int(order[6]), 2);
        shuffleDeck(used, order, source);
        QCOMPARE(int(order[1]), 1);
        QCOMPARE(deck->shuffles(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDeck)
#include "tst_deck.moc"
