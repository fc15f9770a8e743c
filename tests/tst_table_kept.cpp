// SPDX-License-Identifier: GPL-3.0-or-later

// The table given back as a web page kept it (keptTable, giveBack), at every
// moment a reload can fall on: a new table takes up the kept one exactly,
// timers and windows included, and the hand played on from there ends as it
// would have without the break. A screen reader is told nothing of what the
// table gives back.

#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"
#include "support/table_fixture.hpp"
#include "table/kept_table.hpp"
#include "table/timings.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QVariantMap>

#include <functional>

namespace {

// The dealer holds the King of spades face down and the 5 of hearts (15) and
// draws the 9 of clubs (24); the player holds the 7 of diamonds and the 4 of
// clubs (11), draws the Queen of hearts (21) and the 6 of clubs (27).
const std::vector<int> twentyOne{card(13, 'S'), card(5, 'H'), card(9, 'C'), card(2, 'D'),
                                 card(3, 'S'),  card(7, 'D'), card(4, 'C'), card(12, 'H'),
                                 card(6, 'C'),  card(8, 'H')};
// The player's Ace and King of hearts: a suited blackjack; the dealer holds
// 19 and draws the 5 of clubs (24).
const std::vector<int> suitedBlackjack{card(10, 'S'), card(9, 'C'), card(5, 'C'),  card(3, 'C'),
                                       card(4, 'C'),  card(1, 'H'), card(13, 'H'), card(2, 'C'),
                                       card(6, 'C'),  card(7, 'C')};
// The player's 10 and 8 (18) against the dealer's 10 and Queen (20): lost.
const std::vector<int> lost{card(10, 'S'), card(12, 'H'), card(2, 'C'), card(3, 'D'), card(4, 'S'),
                            card(10, 'D'), card(8, 'C'),  card(5, 'H'), card(6, 'C'), card(7, 'H')};
// The dealer's 10 and 6 draw the 8 of clubs (24); the player's 10 and King
// (20) stand and win.
const std::vector<int> won{card(10, 'S'), card(6, 'H'),  card(8, 'C'), card(2, 'D'), card(3, 'S'),
                           card(10, 'D'), card(13, 'C'), card(4, 'H'), card(5, 'C'), card(7, 'H')};

QMessageBox *outOfMoneyBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

bool open(const QWidget *window)
{
    return window && window->isVisible();
}

// Everything of the table a player, a test or a timer can tell apart.
QVariantMap seen(const TableFixture &t)
{
    QVariantMap map;
    map[QStringLiteral("money")] = t.money();
    map[QStringLiteral("bet")] = t.bet();
    map[QStringLiteral("message")] = t.message();
    for (int i = 1; i <= 10; ++i) {
        map[QStringLiteral("place %1").arg(i)] =
            QStringLiteral("%1 %2")
                .arg(t.cardIn(i))
                .arg(t.place(i)->isHidden() ? "hidden" : "shown");
    }
    map[QStringLiteral("card back")] = !t.element(QStringLiteral("imgZarn"))->isHidden();
    for (const char *name : {"Dealer1", "Dealer2", "Dealer3", "Dealer4", "Dealer5", "Play1",
                             "Play2", "Play3", "Play4", "Play5", "txtDealer", "txtPlayer"})
        map[QLatin1String(name)] = t.field(name)->text();
    for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"})
        map[QLatin1String(name)] = t.enabled(name);
    for (int chip = 1; chip <= 5; ++chip)
        map[QStringLiteral("imgCoin%1").arg(chip)] =
            t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled();
    for (const char *name : {"Timer", "tmrPlay", "tmrZarn"})
        map[QLatin1String(name)] = t.timer(name)->isActive();
    map[QStringLiteral("rules")] = open(frmRules::instance());
    map[QStringLiteral("about")] = open(frmAcerca::instance());
    map[QStringLiteral("winner")] = open(frmWinner::instance());
    map[QStringLiteral("out of money")] = outOfMoneyBox() != nullptr;
    map[QStringLiteral("focus")] =
        t.table->focusWidget() ? t.table->focusWidget()->objectName() : QString();
    return map;
}

void closeEverything()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using Moves = std::function<void(TableFixture &)>;

} // namespace

Q_DECLARE_METATYPE(Moves)

class TestTableKept : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeEverything(); }

    // Played to a moment, the table is kept, the page goes (every window
    // closes) and a new table, whose own deck would deal other cards, takes
    // up what was kept: it shows what the first showed, and the moves after
    // it end where they ended on the first.
    void takesUpEveryMoment_data()
    {
        QTest::addColumn<std::vector<int>>("hand");
        QTest::addColumn<Moves>("toTheMoment");
        QTest::addColumn<Moves>("after");

        const Moves nothing = [](TableFixture &) {};
        const Moves standAndSettle = [](TableFixture &t) {
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
        };
        QTest::newRow("chips bet, never dealt") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({1, 2});
        }) << Moves([](TableFixture &t) {
            t.click("cmd2");
            t.click("cmdHit");
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
        });
        QTest::newRow("after \"Repartir\"") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({2});
            t.click("cmd2");
        }) << Moves([](TableFixture &t) {
            t.click("cmdHit");
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
        });
        QTest::newRow("after a \"Pedir\"") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({2});
            t.click("cmd2");
            t.click("cmdHit");
        }) << standAndSettle;
        QTest::newRow("passed 21, before the automatic stand")
            << twentyOne << Moves([](TableFixture &t) {
                   t.placeBet({2});
                   t.click("cmd2");
                   t.click("cmdHit");
                   t.click("cmdHit");
               })
            << Moves([](TableFixture &t) { QVERIFY(t.waitForSettlement()); });
        QTest::newRow("between a stand and its second pass")
            << suitedBlackjack << Moves([](TableFixture &t) {
                   t.placeBet({3});
                   t.click("cmd2");
                   t.click("cmdStand");
                   QVERIFY(t.timer("tmrZarn")->isActive());
               })
            << Moves([](TableFixture &t) {
                   QVERIFY(t.waitForSettlement());
                   QCOMPARE(t.message(), QStringLiteral("Ganaste! Black Jack!"));
               });
        QTest::newRow("a settled hand")
            << twentyOne << Moves([](TableFixture &t) { QVERIFY(t.playHand({2}, 1)); })
            << Moves([](TableFixture &t) { t.click("cmdContinue"); });
        QTest::newRow("during the bankroll check, at 0") << lost << Moves([](TableFixture &t) {
            t.setMoney(QStringLiteral("5"));
            QVERIFY(t.playHand({2}));
            t.click("cmdContinue");
            QVERIFY(t.timer("Timer")->isActive());
        }) << Moves([](TableFixture &t) {
            QTRY_VERIFY(outOfMoneyBox());
            QTRY_VERIFY(!t.timer("Timer")->isActive());
        });
        QTest::newRow("the out-of-money box open") << lost << Moves([](TableFixture &t) {
            t.setMoney(QStringLiteral("5"));
            QVERIFY(t.playHand({2}));
            t.click("cmdContinue");
            QTRY_VERIFY(outOfMoneyBox());
        }) << Moves([](TableFixture &t) {
            outOfMoneyBox()->button(QMessageBox::Ok)->click();
            t.trigger("NewGame");
        });
        QTest::newRow("the winner window open") << won << Moves([](TableFixture &t) {
            t.setMoney(QStringLiteral("4990"));
            QVERIFY(t.playHand({3}));
            t.click("cmdContinue");
            QTRY_VERIFY(frmWinner::instance());
        }) << Moves([](TableFixture &t) { t.placeBet({1}); });
        QTest::newRow("the rules open over a bet") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({4});
            t.trigger("Reglasz");
        }) << Moves([](TableFixture &t) {
            frmRules::instance()->close();
            t.click("cmd2");
        });
        QTest::newRow("About open in the player's turn") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({2});
            t.click("cmd2");
            t.trigger("About");
        }) << standAndSettle;
        QTest::newRow("a new game in the player's turn") << twentyOne << Moves([](TableFixture &t) {
            t.placeBet({2});
            t.click("cmd2");
            t.trigger("NewGame");
        }) << Moves([](TableFixture &t) { t.placeBet({1}); });
    }
    void takesUpEveryMoment()
    {
        QFETCH(std::vector<int>, hand);
        QFETCH(Moves, toTheMoment);
        QFETCH(Moves, after);

        auto first = std::make_unique<TableFixture>(std::deque<std::vector<int>>{hand});
        toTheMoment(*first);
        if (QTest::currentTestFailed())
            return;
        const KeptTable kept = first->table->keptTable();
        QCOMPARE(keptTableFault(kept), QString());
        const QByteArray text = writeKeptTable(kept, QStringLiteral("1.0.7"));
        const QVariantMap atTheMoment = seen(*first);
        after(*first);
        if (QTest::currentTestFailed())
            return;
        const QVariantMap atTheEnd = seen(*first);
        first.reset();
        closeEverything();

        // The next visit, whose deck deals in deck order.
        TableFixture second;
        const KeptTableReading reading = readKeptTable(text);
        QVERIFY2(reading.table, qPrintable(reading.refusal));
        second.table->giveBack(*reading.table);
        QCOMPARE(seen(second), atTheMoment);
        after(second);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(seen(second), atTheEnd);
    }

    // The window that had the keyboard has it again, with its own focus,
    // and the table's focus is where the player comes back to.
    void takesUpTheFocus()
    {
        TableFixture first({twentyOne});
        first.placeBet({2});
        first.click("cmd2");
        first.trigger("Reglasz");
        QVERIFY(QTest::qWaitForWindowActive(frmRules::instance()));
        const KeptTable kept = first.table->keptTable();
        QCOMPARE(kept.activeWindow, QStringLiteral("frmRules"));
        QCOMPARE(kept.windowFocus, QStringLiteral("cmdOk"));
        QCOMPARE(kept.tableFocus, QStringLiteral("cmdHit"));
        closeEverything();

        TableFixture second;
        second.table->giveBack(kept);
        QVERIFY(QTest::qWaitForWindowActive(frmRules::instance()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdOk"));
        QCOMPARE(second.table->focusWidget(), second.button("cmdHit"));
        // Back at the table, the hand goes on from the keyboard.
        frmRules::instance()->close();
        second.table->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second.table));
        QCOMPARE(QApplication::focusWidget(), second.button("cmdHit"));
    }

    // A reader is told nothing of what the table gives back; what happens
    // after it is told as ever.
    void tellsNothingOfWhatItGivesBack()
    {
        TableFixture first({twentyOne});
        first.placeBet({2});
        first.click("cmd2");
        first.click("cmdHit");
        const KeptTable kept = first.table->keptTable();
        closeEverything();

        QStringList told;
        TableFixture second;
        for (QWidget *news : second.table->findChildren<QWidget *>(QStringLiteral("tableNews")))
            news->installEventFilter(this);
        m_told = &told;
        second.table->giveBack(kept);
        QTest::qWait(3 * int(timings::newsPause.count()));
        QCOMPARE(told, QStringList());
        second.click("cmdHit");
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.first(), QStringLiteral("Tu carta: 6 de tréboles. Carta del dealer: "
                                              "Rey de picas. Perdiste, tienes 27 y el dealer "
                                              "tiene 15. Tu dinero: 295"));
        m_told = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_told && event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("tableNews")) {
            if (const auto *words = watched->findChild<QLabel *>())
                *m_told << words->text();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList *m_told = nullptr;
};

QTEST_MAIN(TestTableKept)
#include "tst_table_kept.moc"
