// SPDX-License-Identifier: GPL-3.0-or-later

// The table's rules on their own: card values, the dealer's drawing rule,
// the settlement and the suited blackjack.

#include "support/table_fixture.hpp"
#include "table/card_rules.hpp"

#include <QTest>

class TestCardRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a deck index from the fixture's card(rank, suit) helper and a place in the
    // deal; the row names treat places 1 to 5 as the dealer's cards and 6 to 10 as the player's.
    // The expected value is the text that cardValueText returns.
    void valuesCardsByPlace_data()
    {
        QTest::addColumn<int>("deckIndex");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("value");

        // An Ace is worth 11 only as the first card of a hand (place 1 or 6). In every later
        // place, such as 2, 7, 5 or 10, it is worth 1.
        QTest::newRow("Ace as dealer's first") << card(1, 'C') << 1 << "11";
        QTest::newRow("Ace as player's first") << card(1, 'S') << 6 << "11";
        QTest::newRow("Ace as dealer's second") << card(1, 'D') << 2 << "1";
        QTest::newRow("Ace as player's second") << card(1, 'H') << 7 << "1";
        QTest::newRow("Ace as player's fifth") << card(1, 'H') << 10 << "1";
        QTest::newRow("Ace as dealer's fifth") << card(1, 'C') << 5 << "1";
        QTest::newRow("two") << card(2, 'D') << 6 << "2";
        QTest::newRow("nine") << card(9, 'S') << 3 << "9";
        QTest::newRow("ten") << card(10, 'C') << 1 << "10";
        // Jack, Queen and King are worth 10, like the ten.
        QTest::newRow("Jack") << card(11, 'D') << 7 << "10";
        QTest::newRow("Queen") << card(12, 'H') << 8 << "10";
        QTest::newRow("King") << card(13, 'S') << 2 << "10";
        // These two rows pass raw deck indices at both ends of the 1 to 52 range. Index 52 is a
        // ten-valued card, and index 1 at a non-first place is a one-valued card.
        QTest::newRow("last card") << 52 << 9 << "10";
        QTest::newRow("first card") << 1 << 4 << "1";
    }
    void valuesCardsByPlace()
    {
        QFETCH(int, deckIndex);
        QFETCH(int, place);
        QFETCH(QString, value);
        QCOMPARE(cardValueText(deckIndex, place), value);
    }

    // The dealer draws only while strictly below the player and with neither hand over 21. There
    // is no fixed standing total: 17 against 18 still draws.
    void dealerDrawsOnlyWhileBehind_data()
    {
        QTest::addColumn<double>("dealer");
        QTest::addColumn<double>("player");
        QTest::addColumn<bool>("draws");

        QTest::newRow("behind") << 12.0 << 19.0 << true;
        QTest::newRow("tie") << 19.0 << 19.0 << false;
        QTest::newRow("ahead") << 20.0 << 18.0 << false;
        // The player has already bust at 23, so the dealer holds at 12 even though it is lower.
        QTest::newRow("player bust") << 12.0 << 23.0 << false;
        QTest::newRow("dealer bust") << 22.0 << 21.0 << false;
        QTest::newRow("behind at 21") << 20.0 << 21.0 << true;
        QTest::newRow("dealer 17 behind") << 17.0 << 18.0 << true;
    }
    void dealerDrawsOnlyWhileBehind()
    {
        QFETCH(double, dealer);
        QFETCH(double, player);
        QFETCH(bool, draws);
        QCOMPARE(dealerMayDraw(dealer, player), draws);
    }

    // The payout factor is a multiple of the bet. Lose gives 0, Tie gives 1 (bet returned) and Win
    // gives 2. The opening is the Spanish start of the result message.
    void settlesHands_data()
    {
        QTest::addColumn<double>("dealer");
        QTest::addColumn<double>("player");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("payout");
        QTest::addColumn<QString>("opening");

        QTest::newRow("lower") << 20.0 << 18.0 << int(Outcome::Lose) << 0.0 << "Perdiste, tienes ";
        QTest::newRow("higher") << 18.0 << 20.0 << int(Outcome::Win) << 2.0 << "Ganaste, tienes ";
        QTest::newRow("equal") << 19.0 << 19.0 << int(Outcome::Tie) << 1.0 << "Empate, tienes ";
        QTest::newRow("player bust") << 15.0 << 23.0 << int(Outcome::Lose) << 0.0 << "Perdiste, tienes ";
        QTest::newRow("dealer bust") << 24.0 << 20.0 << int(Outcome::Win) << 2.0 << "Ganaste, tienes ";
        // When both hands bust, the outcome is a separate NobodyWins rather than a loss. Its
        // factor of 1 returns the bet, as a tie does.
        QTest::newRow("both bust") << 24.0 << 22.0 << int(Outcome::NobodyWins) << 1.0 << "Nadie ganó, tienes ";
        QTest::newRow("21 each") << 21.0 << 21.0 << int(Outcome::Tie) << 1.0 << "Empate, tienes ";
    }
    void settlesHands()
    {
        QFETCH(double, dealer);
        QFETCH(double, player);
        QFETCH(int, outcome);
        QFETCH(double, payout);
        QFETCH(QString, opening);
        const Outcome result = settle(dealer, player);
        QCOMPARE(int(result), outcome);
        QCOMPARE(payoutFactor(result), payout);
        QCOMPARE(outcomeOpening(result), opening);
    }

    // Builds 16 positive rows: an Ace of each suit followed by a 10, Jack, Queen or King of the
    // same suit.
    void paysBonusOnlyForSuitedAceFirst_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("bonus");

        for (char suit : {'C', 'D', 'H', 'S'})
            for (int rank = 10; rank <= 13; ++rank)
                QTest::addRow("Ace %c rank %d", suit, rank) << card(1, suit) << card(rank, suit) << true;
        QTest::newRow("other suit") << card(1, 'H') << card(12, 'S') << false;
        // Order matters: the ten-valued card first and the Ace second earns no bonus.
        QTest::newRow("ten-card first") << card(12, 'H') << card(1, 'H') << false;
        QTest::newRow("nine of suit") << card(1, 'C') << card(9, 'C') << false;
        QTest::newRow("two Aces") << card(1, 'C') << card(1, 'D') << false;
        // A deck index of 0 for both cards means no card has been dealt, and gives no bonus.
        QTest::newRow("no card yet") << 0 << 0 << false;
    }
    void paysBonusOnlyForSuitedAceFirst()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, bonus);
        QCOMPARE(isSuitedBlackjack(first, second), bonus);
    }

    // The expected result is the first argument plus 2.5 times the second. For example, 290 + 2.5
    // × 10 = 315, and 299 + 2.5 × 1 = 301.5.
    void bonusAddsTwoAndAHalfBets()
    {
        QCOMPARE(withBlackjackBonus(290, 10), 315.0);
        QCOMPARE(withBlackjackBonus(299, 1), 301.5);
        QCOMPARE(withBlackjackBonus(0, 0), 0.0);
    }
};

// The rules are plain functions, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCardRules)
#include "tst_card_rules.moc"
