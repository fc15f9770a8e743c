// SPDX-License-Identifier: GPL-3.0-or-later

// The table as a screen reader finds it: the chips are buttons that bet, the
// cards face up are named in Spanish, and nothing ever tells the player the
// dealer's hole card or the cards still waiting in hidden places.

#include "support/table_fixture.hpp"
#include "table/accessibility.hpp"

#include <QAccessible>
#include <QSet>
#include <QTest>

namespace {

// The hand dealt into places 1 to 10. The dealer holds the 6 of diamonds face
// down and the 4 of clubs up (10); the player holds 9 and 8 of spades (17) and
// would draw 2, 3, 5 of hearts; the dealer would draw 7, 8, 9 of hearts.
const std::vector<int> hand{card(6, 'D'), card(4, 'C'), card(7, 'H'), card(8, 'H'), card(9, 'H'),
                            card(9, 'S'), card(8, 'S'), card(2, 'H'), card(3, 'H'), card(5, 'H')};

constexpr std::array<QAccessible::Text, 4> spokenTexts{QAccessible::Name, QAccessible::Description,
                                                       QAccessible::Value, QAccessible::Help};

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// Everything an assistive tool can read anywhere under `iface`.
void collectTexts(QAccessibleInterface *iface, QStringList &texts)
{
    for (QAccessible::Text t : spokenTexts)
        texts << iface->text(t);
    if (QAccessibleTextInterface *text = iface->textInterface())
        texts << text->text(0, text->characterCount());
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i))
            collectTexts(child, texts);
    }
}

// The texts that would give away cards the player has not seen: the names of
// the cards in places that are hidden or under the card back, and whatever the
// hidden value and total fields hold.
QSet<QString> secrets(const TableFixture &t)
{
    QSet<QString> hidden;
    for (int i = 1; i <= 10; ++i) {
        if (!t.shown(i) || (i == 1 && t.cardBackShown()))
            hidden << spokenCardName(t.cardIn(i));
    }
    for (const char *name : {"Dealer1", "Dealer2", "Dealer3", "Dealer4", "Dealer5", "Play1",
                             "Play2", "Play3", "Play4", "Play5", "txtDealer", "txtPlayer"})
        hidden << t.field(name)->text();
    hidden.remove(QString());
    return hidden;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void namesEveryCardOfTheDeck_data()
    {
        QTest::addColumn<int>("deckIndex");
        QTest::addColumn<QString>("name");
        QTest::newRow("first card") << 1 << QStringLiteral("As de tréboles");
        QTest::newRow("ten") << 10 << QStringLiteral("10 de tréboles");
        QTest::newRow("jack") << 11 << QStringLiteral("Jota de tréboles");
        QTest::newRow("last club") << 13 << QStringLiteral("Rey de tréboles");
        QTest::newRow("first diamond") << 14 << QStringLiteral("As de diamantes");
        QTest::newRow("queen") << 25 << QStringLiteral("Reina de diamantes");
        QTest::newRow("first heart") << 27 << QStringLiteral("As de corazones");
        QTest::newRow("five") << 31 << QStringLiteral("5 de corazones");
        QTest::newRow("last heart") << 39 << QStringLiteral("Rey de corazones");
        QTest::newRow("first spade") << 40 << QStringLiteral("As de picas");
        QTest::newRow("two") << 41 << QStringLiteral("2 de picas");
        QTest::newRow("last card") << 52 << QStringLiteral("Rey de picas");
        QTest::newRow("no card yet") << 0 << QString();
        QTest::newRow("past the deck") << 53 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void namesEveryCardOfTheDeck()
    {
        QFETCH(int, deckIndex);
        QFETCH(QString, name);
        QCOMPARE(spokenCardName(deckIndex), name);
    }

    void chipsAreButtonsThatBet_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QString>("money");
        QTest::newRow("1") << 1 << QStringLiteral("Ficha de 1") << QStringLiteral("1")
                           << QStringLiteral("299");
        QTest::newRow("5") << 2 << QStringLiteral("Ficha de 5") << QStringLiteral("5")
                           << QStringLiteral("295");
        QTest::newRow("10") << 3 << QStringLiteral("Ficha de 10") << QStringLiteral("10")
                            << QStringLiteral("290");
        QTest::newRow("15") << 4 << QStringLiteral("Ficha de 15") << QStringLiteral("15")
                            << QStringLiteral("285");
        QTest::newRow("20") << 5 << QStringLiteral("Ficha de 20") << QStringLiteral("20")
                            << QStringLiteral("280");
    }

    void chipsAreButtonsThatBet()
    {
        QFETCH(int, chip);
        QFETCH(QString, name);
        QFETCH(QString, bet);
        QFETCH(QString, money);

        TableFixture t;
        installTableAccessibility(t.table);
        QWidget *widget = t.element(QStringLiteral("imgCoin%1").arg(chip));
        QAccessibleInterface *iface = accessible(widget);

        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // Reachable by the screen reader, but not by Tab.
        QVERIFY(!iface->state().focusable);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);

        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(t.bet(), bet);
        QCOMPARE(t.money(), money);
        QVERIFY(t.enabled("cmd2"));
    }

    void chipsCannotBePressedDuringAHand()
    {
        TableFixture t({hand});
        installTableAccessibility(t.table);
        t.placeBet({4});
        t.click("cmd2");
        for (int chip = 1; chip <= 5; ++chip) {
            QAccessibleInterface *iface =
                accessible(t.element(QStringLiteral("imgCoin%1").arg(chip)));
            QVERIFY(iface->state().disabled);
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCOMPARE(t.bet(), QStringLiteral("15"));
        QCOMPARE(t.money(), QStringLiteral("285"));
    }

    void fieldsCarryTheirNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("bet") << QStringLiteral("txtBet") << QStringLiteral("Apuesta")
                             << QStringLiteral("0");
        QTest::newRow("money") << QStringLiteral("txtMoney") << QStringLiteral("Tu dinero")
                               << QStringLiteral("300");
    }

    void fieldsCarryTheirNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TableFixture t;
        installTableAccessibility(t.table);
        QAccessibleInterface *iface = accessible(t.element(field));
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Value), value);
    }

    void namesTheCardsFaceUp()
    {
        TableFixture t({hand});
        installTableAccessibility(t.table);
        t.placeBet({4});
        t.click("cmd2");

        QCOMPARE(accessible(t.place(2))->text(QAccessible::Name), QStringLiteral("4 de tréboles"));
        QCOMPARE(accessible(t.place(6))->text(QAccessible::Name), QStringLiteral("9 de picas"));
        QCOMPARE(accessible(t.place(7))->text(QAccessible::Name), QStringLiteral("8 de picas"));
        QCOMPARE(accessible(t.place(2))->role(), QAccessible::Graphic);

        // The name follows the table: a card drawn is named from then on.
        QAccessibleInterface *third = accessible(t.place(8));
        QCOMPARE(third->text(QAccessible::Name), QString());
        t.click("cmdHit");
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("2 de corazones"));
    }

    void neverTellsTheHoleCard()
    {
        TableFixture t({hand});
        installTableAccessibility(t.table);
        t.placeBet({4});
        t.click("cmd2");
        QVERIFY(t.cardBackShown());

        QAccessibleInterface *hole = accessible(t.place(1));
        for (QAccessible::Text text : spokenTexts)
            QCOMPARE(hole->text(text), QString());
        QVERIFY(hole->state().invisible);
        QCOMPARE(accessible(t.element("imgZarn"))->text(QAccessible::Name),
                 QStringLiteral("Carta tapada"));

        // Nowhere under the window: not in a place, a hidden field or a total.
        const QSet<QString> hidden = secrets(t);
        QVERIFY(hidden.contains(QStringLiteral("6 de diamantes")));
        QVERIFY(hidden.contains(QStringLiteral("10"))); // the dealer's total
        QStringList texts;
        collectTexts(accessible(t.table), texts);
        QVERIFY(texts.contains(QStringLiteral("Ficha de 20"))); // the walk reached the table
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!hidden.contains(text), qPrintable(text));

        // Standing turns the hole card up, and then it is named; the dealer
        // draws the 7 of hearts to reach 17 and leaves the rest face down.
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QVERIFY(!t.cardBackShown());
        QCOMPARE(hole->text(QAccessible::Name), QStringLiteral("6 de diamantes"));
        QVERIFY(!hole->state().invisible);
        QCOMPARE(accessible(t.place(3))->text(QAccessible::Name), QStringLiteral("7 de corazones"));
        for (int i : {4, 5, 8, 9, 10}) {
            QVERIFY(t.cardIn(i) != 0);
            for (QAccessible::Text text : spokenTexts)
                QCOMPARE(accessible(t.place(i))->text(text), QString());
        }
    }

    void clearedPlacesSayNothing()
    {
        TableFixture t({hand});
        installTableAccessibility(t.table);
        t.placeBet({4});
        t.click("cmd2");
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        t.click("cmdContinue");

        // The places keep their last cards after the table is cleared.
        for (int i = 1; i <= 10; ++i) {
            QVERIFY(!t.shown(i));
            QVERIFY(t.cardIn(i) != 0);
            QCOMPARE(accessible(t.place(i))->text(QAccessible::Name), QString());
        }
    }

    // An interface a screen reader asked for before the table was set up is
    // replaced, so the chip does not stay a nameless picture.
    void replacesInterfacesMadeEarlier()
    {
        QWidget table;
        auto *chip = new PictureBox(&table);
        chip->setObjectName(QStringLiteral("imgCoin3"));
        auto *place = new CardPlace(&table);
        place->setObjectName(QStringLiteral("Dealer(6)"));
        place->setDeckIndex(card(13, 'H'));
        table.show();
        QCOMPARE(accessible(chip)->role(), QAccessible::Client);
        QCOMPARE(accessible(place)->text(QAccessible::Name), QString());

        installTableAccessibility(&table);
        QCOMPARE(accessible(chip)->role(), QAccessible::Button);
        QCOMPARE(accessible(chip)->text(QAccessible::Name), QStringLiteral("Ficha de 10"));
        QCOMPARE(accessible(place)->text(QAccessible::Name), QStringLiteral("Rey de corazones"));

        // Setting the table up again keeps the same interfaces.
        QAccessibleInterface *before = accessible(chip);
        installTableAccessibility(&table);
        QCOMPARE(accessible(chip), before);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
