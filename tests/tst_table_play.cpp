// SPDX-License-Identifier: GPL-3.0-or-later

// Whole hands played through the real window, the way a player plays them:
// chips, "Repartir", "Pedir", "Parar", the dealer's turn, the settlement with
// its message and payout, the resets and the bankroll check.

#include "side_windows/winner_window.hpp"
#include "support/table_fixture.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

// Ten cards for places 1 to 10; 0 marks a place whose card never matters and
// gets any card not otherwise used (so the hand is still a real deck).
std::vector<int> hand(std::vector<int> cards)
{
    int filler = 52;
    for (int &c : cards) {
        if (c != 0)
            continue;
        while (std::find(cards.begin(), cards.end(), filler) != cards.end())
            --filler;
        c = filler--;
    }
    return cards;
}

using Cards = QList<int>;

// The player stands on 19; the dealer holds 16, draws an 8 and busts.
const std::vector<int> playerWinsOn19 = hand({card(10, 'C'), card(6, 'C'), card(8, 'C'), 0, 0,
                                              card(10, 'H'), card(9, 'H'), 0, 0, 0});

QMessageBox *outOfMoneyBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

int openMessageBoxes()
{
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w) && w->isVisible())
            ++open;
    return open;
}

} // namespace

class TestTablePlay : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- Bets --------------------------------------------------------------

    void chipsMoveMoneyIntoTheBet_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("money");
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("moneyAfter");
        QTest::addColumn<QString>("betAfter");
        QTest::addColumn<bool>("dealEnabled");

        QTest::newRow("1 from 300") << "C" << "300" << 1 << "299" << "1" << true;
        QTest::newRow("20 from 300") << "C" << "300" << 5 << "280" << "20" << true;
        QTest::newRow("15 from 12 refused") << "C" << "12" << 4 << "12" << "0" << false;
        QTest::newRow("10 from 12") << "C" << "12" << 3 << "2" << "10" << true;
        QTest::newRow("exactly the money") << "C" << "5" << 2 << "0" << "5" << true;
        QTest::newRow("nothing from 0") << "C" << "0" << 1 << "0" << "0" << false;
        QTest::newRow("1 from 2.5") << "C" << "2.5" << 1 << "1.5" << "1" << true;
        QTest::newRow("1 from 2,5 in Spain") << "es_ES" << "2,5" << 1 << "1,5" << "1" << true;
        QTest::newRow("5 from 4,5 refused") << "es_ES" << "4,5" << 2 << "4,5" << "0" << false;
    }
    void chipsMoveMoneyIntoTheBet()
    {
        QFETCH(QString, locale);
        QFETCH(QString, money);
        QFETCH(int, chip);
        QFETCH(QString, moneyAfter);
        QFETCH(QString, betAfter);
        QFETCH(bool, dealEnabled);
        QLocale::setDefault(QLocale(locale));
        TableFixture t;
        t.setMoney(money);
        t.clickChip(chip);
        QCOMPARE(t.money(), moneyAfter);
        QCOMPARE(t.bet(), betAfter);
        QCOMPARE(t.enabled("cmd2"), dealEnabled);
    }

    void chipsAddUp()
    {
        TableFixture t;
        t.placeBet({1, 2, 3, 4, 5, 5});
        QCOMPARE(t.bet(), QStringLiteral("71"));
        QCOMPARE(t.money(), QStringLiteral("229"));
    }

    // --- The deal and the player's turn ------------------------------------

    void dealShowsOneDealerCardAndTwoPlayerCards()
    {
        const std::vector<int> cards = hand({card(9, 'C'), card(5, 'D'), card(2, 'H'), card(3, 'H'), card(4, 'H'),
                                             card(10, 'S'), card(7, 'C'), card(2, 'S'), card(3, 'S'), card(4, 'S')});
        TableFixture t({cards});
        t.placeBet({3});
        t.click("cmd2");

        for (int i = 1; i <= 10; ++i)
            QCOMPARE(t.cardIn(i), cards[i - 1]);
        QVERIFY(t.cardBackShown());
        QVERIFY(!t.shown(1));
        QVERIFY(t.shown(2) && t.shown(6) && t.shown(7));
        for (int i : {3, 4, 5, 8, 9, 10})
            QVERIFY(!t.shown(i));
        QVERIFY(t.enabled("cmdHit") && t.enabled("cmdStand"));
        QVERIFY(!t.enabled("cmd2") && !t.enabled("cmdContinue"));
        for (int chip = 1; chip <= 5; ++chip)
            QVERIFY(!t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled());
        QVERIFY(t.timer("tmrPlay")->isActive());
        // Every card is valued at once, the hole card counted from the start.
        QCOMPARE(t.field("txtPlayer")->text(), QStringLiteral("17"));
        QCOMPARE(t.field("txtDealer")->text(), QStringLiteral("14"));
        QCOMPARE(t.field("Dealer5")->text(), QStringLiteral("4"));
        QCOMPARE(t.field("Play5")->text(), QStringLiteral("4"));

        // A chip during the turn does nothing.
        t.clickChip(1);
        QCOMPARE(t.bet(), QStringLiteral("10"));
    }

    void hitShowsTheNextCardAndRecounts()
    {
        TableFixture t({hand({card(10, 'C'), card(7, 'C'), 0, 0, 0,
                              card(2, 'C'), card(3, 'C'), card(4, 'C'), card(1, 'D'), card(5, 'D')})});
        t.placeBet({1});
        t.click("cmd2");
        QCOMPARE(t.field("txtPlayer")->text(), QStringLiteral("5"));
        const QStringList totals{"9", "10", "15"}; // an Ace drawn later counts 1
        for (int hit = 0; hit < 3; ++hit) {
            t.click("cmdHit");
            for (int p = 8; p <= 10; ++p)
                QCOMPARE(t.shown(p), p <= 8 + hit);
            QCOMPARE(t.field("txtPlayer")->text(), totals[hit]);
        }
        // With every place out a further "Pedir" only recounts.
        t.field("txtPlayer")->setText(QStringLiteral("0"));
        t.click("cmdHit");
        QCOMPARE(t.field("txtPlayer")->text(), QStringLiteral("15"));
        // Five cards: the stand follows on the next tick.
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.message(), QStringLiteral("Perdiste, tienes 15 y el dealer tiene 17"));
    }

    void twentyOneIsNotStoodAutomatically()
    {
        TableFixture t({hand({card(10, 'C'), card(7, 'C'), 0, 0, 0, card(1, 'H'), card(13, 'S'), 0, 0, 0})});
        t.placeBet({3});
        t.click("cmd2");
        QCOMPARE(t.field("txtPlayer")->text(), QStringLiteral("21"));
        // Let several ticks of the automatic stand go by.
        QTimer *play = t.timer("tmrPlay");
        int ticks = 0;
        connect(play, &QTimer::timeout, this, [&ticks] { ++ticks; });
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(play->isActive());
        QVERIFY(t.enabled("cmdHit"));
        QCOMPARE(t.message(), QString());
    }

    // --- Whole hands -------------------------------------------------------

    void playsHands_data()
    {
        QTest::addColumn<Cards>("cards");
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("stand");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("money");
        QTest::addColumn<Cards>("dealerShown");

        // Bet 10 from 300 in every hand: 290 is left during the hand.
        const auto C = [](int rank) { return card(rank, 'C'); };
        const auto D = [](int rank) { return card(rank, 'D'); };
        const auto H = [](int rank) { return card(rank, 'H'); };
        const auto S = [](int rank) { return card(rank, 'S'); };
        const auto cards = [](std::vector<int> c) {
            const std::vector<int> full = hand(std::move(c));
            return Cards(full.begin(), full.end());
        };

        QTest::newRow("Ace first makes 21")
            << cards({C(10), D(9), C(5), 0, 0, H(1), S(13), 0, 0, 0}) << 0 << true
            << "Ganaste, tienes 21 y el dealer tiene 24" << "310" << Cards{1, 2, 3};
        QTest::newRow("Ace second counts 1")
            << cards({C(10), D(7), 0, 0, 0, S(13), H(1), 0, 0, 0}) << 0 << true
            << "Perdiste, tienes 11 y el dealer tiene 17" << "290" << Cards{1, 2};
        QTest::newRow("dealer ahead draws nothing")
            << cards({C(10), D(10), 0, 0, 0, H(10), S(8), 0, 0, 0}) << 0 << true
            << "Perdiste, tienes 18 y el dealer tiene 20" << "290" << Cards{1, 2};
        QTest::newRow("dealer stands on a tie")
            << cards({C(10), D(2), C(7), C(9), 0, H(10), S(9), 0, 0, 0}) << 0 << true
            << "Empate, tienes 19 y el dealer tiene 19" << "300" << Cards{1, 2, 3};
        QTest::newRow("dealer draws while behind")
            << cards({C(2), D(3), C(4), C(5), C(3), H(10), S(9), 0, 0, 0}) << 0 << true
            << "Ganaste, tienes 19 y el dealer tiene 17" << "310" << Cards{1, 2, 3, 4, 5};
        QTest::newRow("dealer's hole Ace counts 11")
            << cards({C(1), D(9), 0, 0, 0, H(10), S(9), 0, 0, 0}) << 0 << true
            << "Perdiste, tienes 19 y el dealer tiene 20" << "290" << Cards{1, 2};
        QTest::newRow("dealer never draws against a bust")
            << cards({C(10), D(2), C(3), 0, 0, H(10), S(5), D(9), 0, 0}) << 1 << false
            << "Perdiste, tienes 24 y el dealer tiene 12" << "290" << Cards{1, 2};
        QTest::newRow("dealer busts")
            << cards({C(10), D(6), C(8), 0, 0, H(10), S(9), 0, 0, 0}) << 0 << true
            << "Ganaste, tienes 19 y el dealer tiene 24" << "310" << Cards{1, 2, 3};
        QTest::newRow("five cards stand automatically")
            << cards({S(10), H(2), S(2), 0, 0, C(2), C(3), C(4), D(2), D(3)}) << 3 << false
            << "Empate, tienes 14 y el dealer tiene 14" << "300" << Cards{1, 2, 3};
        QTest::newRow("fifth card passing 21 stands twice")
            << cards({D(10), D(7), 0, 0, 0, C(2), C(3), C(4), C(5), C(13)}) << 3 << false
            << "Perdiste, tienes 24 y el dealer tiene 17" << "290" << Cards{1, 2};
        QTest::newRow("suited blackjack, dealer short")
            << cards({C(2), C(3), D(2), D(3), D(4), H(1), H(12), 0, 0, 0}) << 0 << true
            << "Ganaste! Black Jack!" << "335" << Cards{1, 2, 3, 4, 5};
        QTest::newRow("suited blackjack, dealer bust")
            << cards({C(10), C(7), D(9), 0, 0, S(1), S(10), 0, 0, 0}) << 0 << true
            << "Ganaste! Black Jack!" << "335" << Cards{1, 2, 3};
        QTest::newRow("suited blackjack, dealer on 21")
            << cards({C(1), C(10), 0, 0, 0, D(1), D(11), 0, 0, 0}) << 0 << true
            << "Ganaste! Black Jack!" << "325" << Cards{1, 2};
        QTest::newRow("Ace with a ten-card of another suit")
            << cards({C(10), D(9), C(5), 0, 0, H(1), S(12), 0, 0, 0}) << 0 << true
            << "Ganaste, tienes 21 y el dealer tiene 24" << "310" << Cards{1, 2, 3};
        QTest::newRow("ten-card then Ace of the suit")
            << cards({C(10), D(7), 0, 0, 0, H(12), H(1), 0, 0, 0}) << 0 << true
            << "Perdiste, tienes 11 y el dealer tiene 17" << "290" << Cards{1, 2};
        QTest::newRow("bonus kept after passing 21")
            << cards({C(10), C(7), 0, 0, 0, H(1), H(13), C(5), 0, 0}) << 1 << false
            << "Ganaste! Black Jack!" << "315" << Cards{1, 2};
    }
    void playsHands()
    {
        QFETCH(Cards, cards);
        QFETCH(int, hits);
        QFETCH(bool, stand);
        QFETCH(QString, message);
        QFETCH(QString, money);
        QFETCH(Cards, dealerShown);

        TableFixture t({std::vector<int>(cards.begin(), cards.end())});
        t.placeBet({3});
        t.click("cmd2");
        for (int i = 0; i < hits; ++i)
            t.click("cmdHit");
        if (stand)
            t.click("cmdStand");
        QVERIFY(t.waitForSettlement());

        QCOMPARE(t.message(), message);
        QCOMPARE(t.money(), money);
        QCOMPARE(t.bet(), QStringLiteral("0"));
        // The hole card is turned up and the card back put away.
        QVERIFY(t.shown(1));
        QVERIFY(!t.cardBackShown());
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(t.shown(p), dealerShown.contains(p));
        for (int p = 6; p <= 10; ++p)
            QCOMPARE(t.shown(p), p <= 7 + hits);
        QVERIFY(t.enabled("cmdContinue"));
        for (const char *name : {"cmd2", "cmdHit", "cmdStand"})
            QVERIFY2(!t.enabled(name), name);
        for (int chip = 1; chip <= 5; ++chip)
            QVERIFY(!t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled());
    }

    // The first settlement pass writes the outcome; the second, 100 ms later,
    // pays nothing more and puts the blackjack message back.
    void secondPassRestoresTheBlackjackMessage()
    {
        TableFixture t({hand({card(10, 'C'), card(9, 'C'), card(5, 'C'), 0, 0,
                              card(1, 'H'), card(12, 'H'), 0, 0, 0})});
        t.placeBet({3});
        t.click("cmd2");
        t.click("cmdStand");
        QCOMPARE(t.message(), QStringLiteral("Ganaste, tienes 21 y el dealer tiene 24"));
        QCOMPARE(t.money(), QStringLiteral("335"));
        QVERIFY(t.timer("tmrZarn")->isActive());
        QTRY_VERIFY(!t.timer("tmrZarn")->isActive());
        QCOMPARE(t.message(), QStringLiteral("Ganaste! Black Jack!"));
        QCOMPARE(t.money(), QStringLiteral("335"));
    }

    void bonusOnABetOfOneIsFractional_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("money");
        QTest::newRow("C") << "C" << "302.5";
        QTest::newRow("Spain") << "es_ES" << "302,5";
    }
    void bonusOnABetOfOneIsFractional()
    {
        QFETCH(QString, locale);
        QFETCH(QString, money);
        QLocale::setDefault(QLocale(locale));
        // The dealer also holds 21: 2.5 for the bonus and the bet of 1 back.
        TableFixture t({hand({card(1, 'C'), card(10, 'C'), 0, 0, 0,
                              card(1, 'S'), card(11, 'S'), 0, 0, 0})});
        QVERIFY(t.playHand({1}));
        QCOMPARE(t.money(), money);
        QCOMPARE(t.message(), QStringLiteral("Ganaste! Black Jack!"));
    }

    // A bet reset to 0 by "Juego Nuevo" after a chip can still be dealt.
    void dealingABetOfNothingPaysNothing()
    {
        TableFixture t({{}, playerWinsOn19});
        t.clickChip(5);
        t.trigger("NewGame");
        QVERIFY(t.enabled("cmd2"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        t.click("cmd2");
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.message(), QStringLiteral("Ganaste, tienes 19 y el dealer tiene 24"));
        QCOMPARE(t.money(), QStringLiteral("300"));
    }

    // --- Resets ------------------------------------------------------------

    void continueClearsTheTableAndKeepsTheMoney()
    {
        TableFixture t({playerWinsOn19});
        QVERIFY(t.playHand({3}));
        t.click("cmdContinue");
        for (int p = 1; p <= 10; ++p)
            QVERIFY(!t.shown(p));
        QCOMPARE(t.money(), QStringLiteral("310"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QCOMPARE(t.message(), QString());
        QCOMPARE(t.deck->shuffles(), 2);
        QVERIFY(!t.enabled("cmdContinue"));
        QVERIFY(!t.enabled("cmd2"));
        QVERIFY(t.element("imgCoin3")->isEnabled());
        QVERIFY(t.timer("Timer")->isActive());
        // The cards stay in their places, hidden, until the next deal.
        QCOMPARE(t.cardIn(6), card(10, 'H'));

        // The next hand deals from the fresh shuffle (deck order: no hand is
        // scripted for it).
        t.clickChip(1);
        t.click("cmd2");
        QCOMPARE(t.cardIn(1), 1);
        QCOMPARE(t.cardIn(6), 6);
    }

    void newGameBetweenHandsStartsAgain()
    {
        TableFixture t({playerWinsOn19});
        QVERIFY(t.playHand({3}));
        t.click("cmdContinue");
        t.placeBet({5, 5});
        t.trigger("NewGame");
        QCOMPARE(t.money(), QStringLiteral("300"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QCOMPARE(t.message(), QString());
        QVERIFY(!t.enabled("cmdContinue"));
        QCOMPARE(t.deck->shuffles(), 3);
    }

    // "Juego Nuevo" during the player's turn really starts a new game: the
    // old hand's buttons, card back and timers are gone with its cards.
    void newGameEndsTheHandInPlay()
    {
        TableFixture t({hand({card(10, 'C'), card(6, 'C'), 0, 0, 0, card(10, 'H'), card(9, 'H'), 0, 0, 0})});
        t.table->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.table));
        t.placeBet({5});
        t.click("cmd2");
        t.click("cmdHit");
        QTest::keyClick(t.table, Qt::Key_F2);
        QCOMPARE(t.money(), QStringLiteral("300"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        for (int p = 1; p <= 10; ++p)
            QVERIFY(!t.shown(p));
        QVERIFY(!t.cardBackShown());
        QVERIFY(!t.enabled("cmdHit") && !t.enabled("cmdStand"));
        QVERIFY(!t.timer("tmrPlay")->isActive());
        QVERIFY(!t.timer("tmrZarn")->isActive());
        QVERIFY(t.element("imgCoin1")->isEnabled());
        // Once the bankroll check is through, nothing of the old hand is back.
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QCOMPARE(t.message(), QString());
        QCOMPARE(t.money(), QStringLiteral("300"));
    }

    // "Continuar" clicked within 100 ms of a stand: the pending second pass
    // must not re-open the old hand on the cleared table.
    void continueRightAfterStandLeavesTableClear()
    {
        TableFixture t({hand({card(10, 'C'), card(6, 'C'), card(8, 'C'), 0, 0, card(1, 'H'), card(12, 'H'), 0, 0, 0})});
        t.placeBet({3});
        t.click("cmd2");
        t.click("cmdStand");
        QVERIFY(t.timer("tmrZarn")->isActive());
        t.click("cmdContinue");
        QVERIFY(!t.timer("tmrZarn")->isActive());
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QCOMPARE(t.message(), QString());
        QVERIFY(!t.enabled("cmdContinue"));
        for (int p = 1; p <= 10; ++p)
            QVERIFY(!t.shown(p));
        QCOMPARE(t.money(), QStringLiteral("335"));
    }

    // --- The bankroll check ------------------------------------------------

    void reachingFiveThousandCongratulates()
    {
        TableFixture t({playerWinsOn19});
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.setMoney(QStringLiteral("4980"));
        QVERIFY(t.playHand({5}));
        QCOMPARE(t.money(), QStringLiteral("5000"));
        // Nothing until "Continuar".
        QVERIFY(!frmWinner::instance());
        t.click("cmdContinue");
        QTRY_VERIFY(frmWinner::instance() && frmWinner::instance()->isVisible());
        // The table stays usable meanwhile.
        t.clickChip(5);
        QCOMPARE(t.bet(), QStringLiteral("20"));
        QCOMPARE(t.money(), QStringLiteral("4980"));
    }

    void bankrollCheckIgnoresOtherAmounts_data()
    {
        QTest::addColumn<QString>("money");
        QTest::newRow("past 5000") << "5020";
        QTest::newRow("5000 and a half") << "5000.5";
        QTest::newRow("just short") << "4999";
        QTest::newRow("half a unit") << "0.5";
    }
    void bankrollCheckIgnoresOtherAmounts()
    {
        QFETCH(QString, money);
        TableFixture t;
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.setMoney(money);
        t.table->Load(); // arms the check again, as every new hand does
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QVERIFY(!frmWinner::instance());
        QCOMPARE(openMessageBoxes(), 0);
    }

    void continueAtFiveThousandAgainBringsWinnerForward()
    {
        TableFixture t;
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.setMoney(QStringLiteral("5000"));
        t.table->Load();
        QTRY_VERIFY(frmWinner::instance());
        const QPointer<frmWinner> first = frmWinner::instance();
        t.table->Load();
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QCOMPARE(frmWinner::instance(), first.data());
        QVERIFY(first->isVisible());
    }

    void losingEverythingEndsTheGame()
    {
        TableFixture t({hand({card(10, 'C'), card(10, 'D'), 0, 0, 0, card(10, 'H'), card(8, 'H'), 0, 0, 0})});
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        for (int i = 0; i < 15; ++i)
            t.clickChip(5);
        QCOMPARE(t.money(), QStringLiteral("0"));
        t.click("cmd2");
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.money(), QStringLiteral("0"));
        QCOMPARE(openMessageBoxes(), 0);
        t.click("cmdContinue");
        QTRY_VERIFY(outOfMoneyBox());
        QMessageBox *box = outOfMoneyBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("Black Jack"));
        QCOMPARE(box->text(), QStringLiteral("Lo siento, ya no tienes dinero"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);

        // The check ran once; another check while the box is open opens no second box.
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.table->CheckBankroll();
        QCOMPARE(openMessageBoxes(), 1);

        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        QTRY_COMPARE(openMessageBoxes(), 0);
        // No chip can be afforded; only "Juego Nuevo" helps.
        for (int chip = 1; chip <= 5; ++chip)
            t.clickChip(chip);
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QVERIFY(!t.enabled("cmd2"));
        t.trigger("NewGame");
        QCOMPARE(t.money(), QStringLiteral("300"));
        t.clickChip(1);
        QVERIFY(t.enabled("cmd2"));
    }

    // Game after game through the real window until the money is gone.
    void playsFromStartToRuin()
    {
        std::deque<std::vector<int>> hands;
        // Each hand: the player stands on 18 against the dealer's 20.
        for (int i = 0; i < 20; ++i)
            hands.push_back(hand({card(10, 'C'), card(10, 'D'), 0, 0, 0, card(10, 'H'), card(8, 'H'), 0, 0, 0}));
        TableFixture t(hands);
        int played = 0;
        while (t.moneyAmount() > 0 && played < 20) {
            QTRY_VERIFY(!t.timer("Timer")->isActive());
            QVERIFY(t.playHand({5, 5, 5}));
            t.click("cmdContinue");
            ++played;
        }
        QCOMPARE(played, 5);
        QCOMPARE(t.money(), QStringLiteral("0"));
        QTRY_VERIFY(outOfMoneyBox());
    }
};

QTEST_MAIN(TestTablePlay)
#include "tst_table_play.moc"
