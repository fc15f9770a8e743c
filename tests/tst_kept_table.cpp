// SPDX-License-Identifier: GPL-3.0-or-later

// The table as a web page keeps it, on its own: kept tables the game can
// reach are read back whole, and damaged or hand-written ones are refused
// with a reason, whatever is wrong with them.

#include "table/kept_table.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

constexpr int card(int rank, char suit)
{
    const int suitIndex = suit == 'C' ? 0 : suit == 'D' ? 1 : suit == 'H' ? 2 : 3;
    return suitIndex * 13 + rank;
}

// A shuffle that deals `first` (places 1, 2, ...) and then the rest of the
// deck in deck order.
ShuffledOrder orderDealing(const std::vector<int> &first)
{
    ShuffledOrder order{};
    int i = 1;
    for (int c : first)
        order[i++] = static_cast<std::int8_t>(c);
    for (int c = 1; c <= deckSize; ++c) {
        if (std::find(first.begin(), first.end(), c) == first.end())
            order[i++] = static_cast<std::int8_t>(c);
    }
    return order;
}

// The dealer holds the King of spades face down and the 5 of hearts (15) and
// draws the 9 of clubs (24); the player holds the 7 of diamonds and the 4 of
// clubs (11) and draws the Queen of hearts (21), and wins.
const std::vector<int> twentyOne{card(13, 'S'), card(5, 'H'), card(9, 'C'), card(2, 'D'),
                                 card(3, 'S'),  card(7, 'D'), card(4, 'C'), card(12, 'H'),
                                 card(6, 'C'),  card(8, 'H')};
// The player's Ace and King of hearts, the same suit: a suited blackjack of
// 21; the dealer holds the 10 of spades and the 9 of clubs (19) and draws the
// 5 of clubs (24).
const std::vector<int> suitedBlackjack{card(10, 'S'), card(9, 'C'), card(5, 'C'),  card(3, 'C'),
                                       card(4, 'C'),  card(1, 'H'), card(13, 'H'), card(2, 'C'),
                                       card(6, 'C'),  card(7, 'C')};

KeptTable dealt(const std::vector<int> &hand)
{
    KeptTable table;
    table.order = orderDealing(hand);
    table.nextCard = 11;
    for (int place = 1; place <= 10; ++place)
        table.cards[place] = hand[place - 1];
    return table;
}

// The twenty-one hand with 6 bet from 300, the player's turn after one card
// drawn.
KeptTable playing()
{
    KeptTable table = dealt(twentyOne);
    table.phase = KeptTable::Phase::Playing;
    table.money = 294;
    table.bet = 6;
    table.dealerCards = 2;
    table.playerCards = 3;
    table.dealerTotal = 15;
    table.playerTotal = 21;
    table.activeWindow = QStringLiteral("frmZarn");
    table.tableFocus = QStringLiteral("cmdHit");
    return table;
}

// The same hand stood and paid, the second settlement pass done.
KeptTable settled()
{
    KeptTable table = playing();
    table.phase = KeptTable::Phase::Settled;
    table.money = 306;
    table.bet = 0;
    table.dealerCards = 3;
    table.dealerTotal = 24;
    table.message = QStringLiteral("Ganaste, tienes 21 y el dealer tiene 24");
    table.tableFocus = QStringLiteral("cmdContinue");
    return table;
}

// After "Continuar": a new shuffle, the last hand's cards and totals kept
// hidden, the bankroll check still to come, a bet of 5 made.
KeptTable betting()
{
    KeptTable table = settled();
    table.phase = KeptTable::Phase::Betting;
    table.order = orderDealing({card(1, 'S'), card(2, 'S')});
    table.nextCard = 1;
    table.dealerCards = 0;
    table.playerCards = 0;
    table.message.clear();
    table.money = 301;
    table.bet = 5;
    table.dealOpen = true;
    table.bankrollCheckDue = true;
    table.tableFocus = QStringLiteral("imgCoin2");
    return table;
}

// A game never dealt, two chips bet.
KeptTable fresh()
{
    KeptTable table;
    table.order = orderDealing({});
    table.money = 294;
    table.bet = 6;
    table.dealOpen = true;
    table.activeWindow = QStringLiteral("frmRules");
    table.rulesOpen = true;
    table.windowFocus = QStringLiteral("cmdOk");
    return table;
}

QJsonObject asObject(const KeptTable &table)
{
    return QJsonDocument::fromJson(writeKeptTable(table, QStringLiteral("1.0.7"))).object();
}

QByteArray asText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using Change = std::function<void(QJsonObject &)>;

Change set(const char *field, QJsonValue value)
{
    return [field, value](QJsonObject &object) { object[QLatin1String(field)] = value; };
}

Change setIn(const char *field, int index, QJsonValue value)
{
    return [field, index, value](QJsonObject &object) {
        QJsonArray array = object[QLatin1String(field)].toArray();
        array[index] = value;
        object[QLatin1String(field)] = array;
    };
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(KeptTable)

class TestKeptTable : public QObject
{
    Q_OBJECT

private slots:
    // Every moment the game can be kept at comes back as it was.
    void readsBackWhatItKept_data()
    {
        QTest::addColumn<KeptTable>("table");

        QTest::newRow("a game never dealt") << fresh();
        QTest::newRow("the player's turn") << playing();
        QTest::newRow("a settled hand") << settled();
        QTest::newRow("between hands") << betting();
        KeptTable firstPass = dealt(suitedBlackjack);
        firstPass.phase = KeptTable::Phase::Settled;
        firstPass.money = 335;
        firstPass.dealerCards = 3;
        firstPass.playerCards = 2;
        firstPass.dealerTotal = 24;
        firstPass.playerTotal = 21;
        firstPass.secondPassDue = true;
        firstPass.message = QStringLiteral("Ganaste, tienes 21 y el dealer tiene 24");
        QTest::newRow("a suited blackjack between its two passes") << firstPass;
        KeptTable secondPass = firstPass;
        secondPass.secondPassDue = false;
        secondPass.message = QStringLiteral("Ganaste! Black Jack!");
        QTest::newRow("a suited blackjack after its second pass") << secondPass;
        KeptTable broke = betting();
        broke.money = 0;
        broke.bet = 0;
        broke.dealOpen = false;
        broke.bankrollCheckDue = false;
        broke.outOfMoneyOpen = true;
        broke.activeWindow = QStringLiteral("outOfMoney");
        QTest::newRow("out of money") << broke;
        KeptTable winner = betting();
        winner.money = 4995;
        winner.winnerOpen = true;
        winner.aboutOpen = true;
        winner.activeWindow = QStringLiteral("frmWinner");
        QTest::newRow("the winner and About windows open") << winner;
        KeptTable newGame = betting();
        newGame.cards.fill(0);
        newGame.dealerTotal.reset();
        newGame.playerTotal.reset();
        newGame.money = 300;
        newGame.bet = 0;
        QTest::newRow("a new game before its first deal, \"Repartir\" left open") << newGame;
    }
    void readsBackWhatItKept()
    {
        QFETCH(KeptTable, table);
        QCOMPARE(keptTableFault(table), QString());
        const QByteArray text = writeKeptTable(table, QStringLiteral("1.0.7"));
        const KeptTableReading reading = readKeptTable(text);
        QVERIFY2(reading.table, qPrintable(reading.refusal));
        // Read back, it is written the same to the byte.
        QCOMPARE(writeKeptTable(*reading.table, QStringLiteral("1.0.7")), text);
        QCOMPARE(reading.table->phase, table.phase);
        QCOMPARE(reading.table->money, table.money);
        QCOMPARE(reading.table->cards, table.cards);
        QCOMPARE(reading.table->order, table.order);
        QCOMPARE(reading.table->message, table.message);
        QCOMPARE(reading.table->dealerTotal, table.dealerTotal);
    }

    // A kept table that an older version of the game wrote, in the same
    // format, is read.
    void readsAnOlderVersion()
    {
        QJsonObject object = asObject(playing());
        object[QStringLiteral("version")] = QStringLiteral("1.0.6");
        const KeptTableReading reading = readKeptTable(asText(object));
        QVERIFY2(reading.table, qPrintable(reading.refusal));
        QCOMPARE(reading.table->money, 294.0);
    }

    void refusesWhatTheGameCannotReach_data()
    {
        QTest::addColumn<KeptTable>("table");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("refusal");

        const auto row = [](const char *name, const KeptTable &table, Change change,
                            const char *refusal) {
            QTest::newRow(name) << table << change << QString::fromUtf8(refusal);
        };
        const auto nothing = [](QJsonObject &) {};

        // Damaged, or not the game's.
        row("another game's", playing(), set("game", QStringLiteral("Póker")),
            "not a kept table of this game");
        row("a future version", playing(), set("format", 2), "newer version");
        row(
            "no version", playing(), [](QJsonObject &o) { o.remove(QStringLiteral("format")); },
            "no version");
        row("version as text", playing(), set("format", QStringLiteral("1")), "no version");
        row(
            "a field missing", playing(),
            [](QJsonObject &o) { o.remove(QStringLiteral("message")); }, "\"message\" is not");
        // Of the wrong type.
        row("money as text", playing(), set("money", QStringLiteral("294")),
            "\"money\" is not a number");
        row("bet as true", playing(), set("bet", true), "\"bet\" is not a number");
        row("a card as text", playing(), setIn("cards", 0, QStringLiteral("K")),
            "\"cards\" is not");
        row(
            "a deck one card short", playing(),
            [](QJsonObject &o) {
                QJsonArray deck = o[QStringLiteral("deck")].toArray();
                deck.removeLast();
                o[QStringLiteral("deck")] = deck;
            },
            "\"deck\" is not a list of the right length");
        row("a total as text", playing(), set("playerTotal", QStringLiteral("21")),
            "\"playerTotal\" is not");
        row("an open window as a number", playing(), set("windows", QJsonArray{1}),
            "\"windows\" is not");
        row("no such phase", playing(), set("phase", QStringLiteral("cheating")), "no phase");
        row("no such window", playing(), set("windows", QJsonArray{QStringLiteral("frmPoker")}),
            "no window");
        row("a window twice", playing(),
            set("windows", QJsonArray{QStringLiteral("frmRules"), QStringLiteral("frmRules")}),
            "no window");
        // Amounts the game never reaches.
        row("money 10^12", settled(), set("money", 1e12), "beyond any amount");
        row("a bet beyond reach", betting(), set("bet", 2e9), "beyond any amount");
        row("money below nothing", settled(), set("money", -5), "not an amount");
        row("money of no chips", settled(), set("money", 306.25), "not made of chips");
        row("half a chip bet", betting(), set("bet", 2.5), "not made of chips");
        // Cards the deck cannot give.
        row("a card twice in the deck", playing(), setIn("deck", 20, card(13, 'S')), "twice");
        row("a card beyond the deck", betting(), setIn("cards", 3, 53), "\"cards\" is not");
        row("a card twice on the table", betting(), setIn("cards", 4, twentyOne[0]), "twice");
        row("a card the deal did not give", playing(), setIn("cards", 7, card(1, 'S')),
            "did not give");
        row("a hand dealt from an undealt deck", playing(), set("nextCard", 1), "was not dealt");
        // What the table shows, against the rules.
        row("the face-down card turned up in the player's turn", playing(), set("dealerCards", 3),
            "dealer shows 3 cards");
        row("a hand shown settled in the player's turn", playing(),
            set("phase", QStringLiteral("settled")), "dealer shows 2 cards");
        row("the player's total not the cards'", playing(), set("playerTotal", 25),
            "player's total 25");
        row("the dealer's total not the cards'", playing(), set("dealerTotal", 9),
            "dealer's total 9");
        row(
            "the dealer stopping behind the player", settled(),
            [](QJsonObject &o) {
                o[QStringLiteral("dealerCards")] = 2;
                o[QStringLiteral("dealerTotal")] = 15;
                o[QStringLiteral("message")] =
                    QStringLiteral("Perdiste, tienes 21 y el dealer tiene 15");
            },
            "rules give 3");
        row("another outcome", settled(),
            set("message", QStringLiteral("Perdiste, tienes 21 y el dealer tiene 24")),
            "not the hand's outcome");
        row("a blackjack the cards do not make", settled(),
            set("message", QStringLiteral("Ganaste! Black Jack!")), "not the hand's outcome");
        row("a bet left on a settled hand", settled(), set("bet", 6), "bet left");
        row("a bet that cannot be dealt", betting(), set("dealOpen", false), "cannot be dealt");
        row("last hand's totals not its cards'", betting(), set("dealerTotal", 30),
            "totals are not sums");
        row("a game never dealt that did not start at 300", fresh(), set("money", 500),
            "does not hold 300");
        row("cards in a game never dealt", fresh(), setIn("cards", 0, 5), "never dealt");
        row("the out-of-money box with money", betting(),
            set("windows", QJsonArray{QStringLiteral("outOfMoney")}), "out-of-money box");
        row("a closed window with the keyboard", playing(),
            set("active", QStringLiteral("frmAcerca")), "is not open");
        row("no such element to focus", playing(), set("tableFocus", QStringLiteral("lblMensaje")),
            "no element");
        // What is not a kept table at all.
        row(
            "nothing", playing(), [](QJsonObject &o) { o = {}; }, "not a kept table of this game");
        row("unchanged, as a check of the rows above", playing(), nothing, "");
    }
    void refusesWhatTheGameCannotReach()
    {
        QFETCH(KeptTable, table);
        QFETCH(Change, change);
        QFETCH(QString, refusal);
        QCOMPARE(keptTableFault(table), QString());
        QJsonObject object = asObject(table);
        change(object);
        const KeptTableReading reading = readKeptTable(asText(object));
        if (refusal.isEmpty()) {
            QVERIFY2(reading.table, qPrintable(reading.refusal));
            return;
        }
        QVERIFY2(!reading.table, "the kept table was taken");
        QVERIFY2(reading.refusal.contains(refusal),
                 qPrintable(QStringLiteral("refused with \"%1\", not for \"%2\"")
                                .arg(reading.refusal, refusal)));
    }

    // Text that is not whole JSON.
    void refusesDamagedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray whole = asText(asObject(settled()));
        QTest::newRow("cut in half") << whole.left(whole.size() / 2);
        QTest::newRow("cut short by one") << whole.chopped(1);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a list") << QByteArray("[1, 2, 3]");
        QTest::newRow("garbage") << QByteArray("\xff\xfe not json");
    }
    void refusesDamagedText()
    {
        QFETCH(QByteArray, text);
        const KeptTableReading reading = readKeptTable(text);
        QVERIFY(!reading.table);
        QVERIFY(!reading.refusal.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeptTable)
#include "tst_kept_table.moc"
