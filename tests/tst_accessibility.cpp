// SPDX-License-Identifier: GPL-3.0-or-later

// The table as a screen reader finds it: the chips are buttons that bet, the
// cards face up are named in Spanish with their owner, the amount fields answer
// every text question, the news of each turn is shown in a notification, and
// nothing ever tells the player the dealer's hole card or the cards still
// waiting in hidden places.

#include "support/reader_presses.hpp"
#include "support/table_fixture.hpp"
#include "table/accessibility.hpp"
#include "table/table_news.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <tuple>

namespace {

// The hand dealt into places 1 to 10. The dealer holds the 6 of diamonds face
// down and the 4 of clubs up (10); the player holds 9 and 8 of spades (17) and
// would draw 2, 3, 5 of hearts; the dealer would draw 7, 8, 9 of hearts.
const std::vector<int> hand{card(6, 'D'), card(4, 'C'), card(7, 'H'), card(8, 'H'), card(9, 'H'),
                            card(9, 'S'), card(8, 'S'), card(2, 'H'), card(3, 'H'), card(5, 'H')};

constexpr std::array<QAccessible::Text, 4> spokenTexts{QAccessible::Name, QAccessible::Description,
                                                       QAccessible::Value, QAccessible::Help};

using BoundaryAnswer = std::tuple<QString, int, int>;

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

// The first of the notifications that tell the news.
QWidget *newsOf(const TableFixture &t)
{
    return t.element(QStringLiteral("tableNews"));
}

// Every piece of news a reader is told, in order: the words a notification
// holds when it is shown.
class NewsRecorder : public QObject
{
public:
    NewsRecorder() { QCoreApplication::instance()->installEventFilter(this); }

    QStringList told;

    // Each piece had a notification of its own, whose words have not changed
    // since it was shown: a reader that gets to a notification late still
    // reads its own piece, and no piece is shown twice.
    bool eachToldOnceAndKept() const
    {
        const QSet<QObject *> distinct(m_notifications.begin(), m_notifications.end());
        if (distinct.size() != m_notifications.size())
            return false;
        for (qsizetype i = 0; i < m_notifications.size(); ++i) {
            if (!m_notifications[i] || wordsOf(m_notifications[i]) != told[i])
                return false;
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("tableNews")) {
            told << wordsOf(watched);
            m_notifications << watched;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QString wordsOf(QObject *notification)
    {
        const auto *text = notification->findChild<QLabel *>();
        return text ? text->text() : QString();
    }

    QList<QPointer<QObject>> m_notifications;
};

// The names of the children a reader finds on the table.
QStringList treeChildren(const TableFixture &t)
{
    QStringList names;
    QAccessibleInterface *table = accessible(t.table->centralWidget());
    for (int i = 0; i < table->childCount(); ++i)
        names << table->child(i)->object()->objectName();
    return names;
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
        // Reachable by the screen reader and by Tab.
        QVERIFY(iface->state().focusable);
        QCOMPARE(widget->focusPolicy(), Qt::StrongFocus);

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
            // Nothing is offered at all: a reader finds nothing to press.
            QVERIFY(!iface->actionInterface());
        }
        QCOMPARE(t.bet(), QStringLiteral("15"));
        QCOMPARE(t.money(), QStringLiteral("285"));
    }

    void namesCardsWithTheirOwner_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("deckIndex");
        QTest::addColumn<QString>("name");
        QTest::newRow("hole card") << 1 << 27 << QStringLiteral("Carta del dealer: As de corazones");
        QTest::newRow("dealer's last") << 5 << 52 << QStringLiteral("Carta del dealer: Rey de picas");
        QTest::newRow("player's first") << 6 << 10 << QStringLiteral("Tu carta: 10 de tréboles");
        QTest::newRow("player's last") << 10 << 14 << QStringLiteral("Tu carta: As de diamantes");
        QTest::newRow("spare place") << 0 << 14 << QString();
        QTest::newRow("past the places") << 11 << 14 << QString();
        QTest::newRow("no card") << 6 << 0 << QString();
    }

    void namesCardsWithTheirOwner()
    {
        QFETCH(int, place);
        QFETCH(int, deckIndex);
        QFETCH(QString, name);
        QCOMPARE(spokenPlaceName(place, deckIndex), name);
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
        QVERIFY(iface->state().readOnly);
        QVERIFY(iface->state().focusable);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), value);
    }

    // Every question a reader may ask about an amount, at every offset, gets
    // its answer at once: the word at the end of "300" once spun for ever.
    void amountsAnswerEveryTextQuestion_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<BoundaryAnswer>("before");
        QTest::addColumn<BoundaryAnswer>("at");
        QTest::addColumn<BoundaryAnswer>("after");
        const BoundaryAnswer none300{QString(), 3, 3};
        const BoundaryAnswer noneBefore{QString(), 0, 0};
        const BoundaryAnswer whole300{QStringLiteral("300"), 0, 3};
        QTest::newRow("word at the end of 300")
            << "300" << 3 << int(QAccessible::WordBoundary) << noneBefore << whole300 << none300;
        QTest::newRow("sentence at the end of 300")
            << "300" << 3 << int(QAccessible::SentenceBoundary) << noneBefore << whole300 << none300;
        QTest::newRow("line in the middle of 300")
            << "300" << 1 << int(QAccessible::LineBoundary) << noneBefore << whole300 << none300;
        QTest::newRow("paragraph past the end of 300")
            << "300" << 9 << int(QAccessible::ParagraphBoundary) << noneBefore << whole300 << none300;
        QTest::newRow("whole text before the start of 300")
            << "300" << -1 << int(QAccessible::NoBoundary) << noneBefore << whole300 << none300;
        QTest::newRow("character in the middle of 300")
            << "300" << 1 << int(QAccessible::CharBoundary) << BoundaryAnswer{"3", 0, 1}
            << BoundaryAnswer{"0", 1, 2} << BoundaryAnswer{"0", 2, 3};
        QTest::newRow("character at the end of 300")
            << "300" << 3 << int(QAccessible::CharBoundary) << BoundaryAnswer{"0", 2, 3} << none300
            << none300;
        QTest::newRow("character at the start of 300")
            << "300" << 0 << int(QAccessible::CharBoundary) << noneBefore
            << BoundaryAnswer{"3", 0, 1} << BoundaryAnswer{"0", 1, 2};
        QTest::newRow("word in 0")
            << "0" << 0 << int(QAccessible::WordBoundary) << noneBefore
            << BoundaryAnswer{"0", 0, 1} << BoundaryAnswer{QString(), 1, 1};
        QTest::newRow("word at the end of 302.5")
            << "302.5" << 5 << int(QAccessible::WordBoundary) << noneBefore
            << BoundaryAnswer{"302.5", 0, 5} << BoundaryAnswer{QString(), 5, 5};
        QTest::newRow("words of a spaced text")
            << "ab  cd" << 4 << int(QAccessible::WordBoundary) << BoundaryAnswer{"ab  ", 0, 4}
            << BoundaryAnswer{"cd", 4, 6} << BoundaryAnswer{QString(), 6, 6};
        QTest::newRow("empty field")
            << "" << 0 << int(QAccessible::WordBoundary) << noneBefore
            << BoundaryAnswer{QString(), 0, 0} << BoundaryAnswer{QString(), 0, 0};
    }

    void amountsAnswerEveryTextQuestion()
    {
        QFETCH(QString, amount);
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(BoundaryAnswer, before);
        QFETCH(BoundaryAnswer, at);
        QFETCH(BoundaryAnswer, after);
        TableFixture t;
        t.setMoney(amount);
        QAccessibleTextInterface *text = accessible(t.field("txtMoney"))->textInterface();
        const auto type = QAccessible::TextBoundaryType(boundary);
        int start = -7;
        int end = -7;
        QString found = text->textBeforeOffset(offset, type, &start, &end);
        QCOMPARE(BoundaryAnswer(found, start, end), before);
        found = text->textAtOffset(offset, type, &start, &end);
        QCOMPARE(BoundaryAnswer(found, start, end), at);
        found = text->textAfterOffset(offset, type, &start, &end);
        QCOMPARE(BoundaryAnswer(found, start, end), after);
    }

    // One attribute run over the whole amount: a reader that cuts the text at
    // the end of a run reads "300", not "30", and "0", not nothing.
    void amountsAreOneAttributeRun_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("300") << QStringLiteral("300");
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("fractional") << QStringLiteral("302.5");
    }

    void amountsAreOneAttributeRun()
    {
        QFETCH(QString, amount);
        TableFixture t;
        t.setMoney(amount);
        QAccessibleTextInterface *text = accessible(t.field("txtMoney"))->textInterface();
        QCOMPARE(text->characterCount(), amount.size());
        for (int offset = 0; offset <= amount.size(); ++offset) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, int(amount.size()));
        }
    }

    // Each character has its own box inside the field, left to right, and a
    // point inside a box finds its character again.
    void amountCharactersHaveTheirPlace()
    {
        TableFixture t;
        QLineEdit *money = t.field("txtMoney");
        QAccessibleTextInterface *text = accessible(money)->textInterface();
        const QRect field(money->mapToGlobal(QPoint()), money->size());
        int right = field.left();
        for (int offset = 0; offset < 3; ++offset) {
            const QRect box = text->characterRect(offset);
            QVERIFY2(field.contains(box), qPrintable(QStringLiteral("character %1").arg(offset)));
            QVERIFY(box.left() >= right);
            right = box.right();
            QCOMPARE(text->offsetAtPoint(box.center()), offset);
        }
        QCOMPARE(text->characterRect(3), QRect());
        QCOMPARE(text->offsetAtPoint(field.topLeft() - QPoint(5, 5)), -1);
    }

    void namesTheCardsFaceUp()
    {
        TableFixture t({hand});
        installTableAccessibility(t.table);
        t.placeBet({4});
        t.click("cmd2");

        QCOMPARE(accessible(t.place(2))->text(QAccessible::Name),
                 QStringLiteral("Carta del dealer: 4 de tréboles"));
        QCOMPARE(accessible(t.place(6))->text(QAccessible::Name),
                 QStringLiteral("Tu carta: 9 de picas"));
        QCOMPARE(accessible(t.place(7))->text(QAccessible::Name),
                 QStringLiteral("Tu carta: 8 de picas"));
        QCOMPARE(accessible(t.place(2))->role(), QAccessible::Graphic);

        // The name follows the table: a card drawn is named and shown from then on.
        QAccessibleInterface *third = accessible(t.place(8));
        QCOMPARE(third->text(QAccessible::Name), QString());
        QVERIFY(third->state().invisible);
        t.click("cmdHit");
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("Tu carta: 2 de corazones"));
        QVERIFY(!third->state().invisible);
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
        QAccessibleInterface *back = accessible(t.element("imgZarn"));
        QCOMPARE(back->text(QAccessible::Name), QStringLiteral("Carta tapada del dealer"));
        QCOMPARE(back->role(), QAccessible::Graphic);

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
        QCOMPARE(hole->text(QAccessible::Name), QStringLiteral("Carta del dealer: 6 de diamantes"));
        QVERIFY(!hole->state().invisible);
        QCOMPARE(accessible(t.place(3))->text(QAccessible::Name),
                 QStringLiteral("Carta del dealer: 7 de corazones"));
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
            QVERIFY(accessible(t.place(i))->state().invisible);
        }
    }

    // What a reader can do with an element is what the player can: press an
    // enabled button or chip (and put the focus on it), put the focus on an
    // amount field; the rest offers no action at all, so a reader can neither
    // press it nor put the focus where the player's keys cannot go.
    void offersOnlyWhatThePlayerCanDo_data()
    {
        QTest::addColumn<bool>("dealt");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("actions");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString focus = QAccessibleActionInterface::setFocusAction();
        QTest::newRow("a chip while betting") << false << "imgCoin1" << QStringList{press, focus};
        QTest::newRow("a chip during a hand") << true << "imgCoin1" << QStringList{};
        QTest::newRow("Pedir") << true << "cmdHit" << QStringList{press, focus};
        QTest::newRow("Parar") << true << "cmdStand" << QStringList{press, focus};
        QTest::newRow("Repartir, turned off") << true << "cmd2" << QStringList{};
        QTest::newRow("Continuar, turned off") << true << "cmdContinue" << QStringList{};
        QTest::newRow("the money") << true << "txtMoney" << QStringList{focus};
        QTest::newRow("a card face up") << true << "Dealer(2)" << QStringList{};
        QTest::newRow("the card back") << true << "imgZarn" << QStringList{};
        QTest::newRow("the message line") << true << "lblMensaje" << QStringList{};
        QTest::newRow("the table") << true << "table" << QStringList{};
        QTest::newRow("the news") << true << "tableNews" << QStringList{};
        QTest::newRow("the news's words") << true << "tableNewsText" << QStringList{};
    }

    void offersOnlyWhatThePlayerCanDo()
    {
        QFETCH(bool, dealt);
        QFETCH(QString, element);
        QFETCH(QStringList, actions);
        TableFixture t({hand});
        installTableAccessibility(t.table);
        if (dealt) {
            t.placeBet({4});
            t.click("cmd2");
        }
        QWidget *widget = t.element(element);
        QAccessibleInterface *iface = accessible(widget);
        QAccessibleActionInterface *offered = iface->actionInterface();
        QCOMPARE(offered != nullptr, !actions.isEmpty());
        if (offered)
            QCOMPARE(offered->actionNames(), actions);
        // Only what offers the focus can take it, and says so.
        QCOMPARE(iface->state().focusable && !iface->state().disabled,
                 actions.contains(QAccessibleActionInterface::setFocusAction()));
    }

    // The table, its menu bar and its news have names; the labels "Apuestas"
    // and "Tu dinero" are not in the tree beside the fields that carry their
    // words; the message line is there only while it has a sentence.
    void namesWhatAReaderMeets()
    {
        NewsRecorder news;
        TableFixture t({hand});
        installTableAccessibility(t.table);
        QCOMPARE(accessible(t.table->centralWidget())->text(QAccessible::Name),
                 QStringLiteral("Mesa"));
        QCOMPARE(accessible(t.table->menuBar())->text(QAccessible::Name), QStringLiteral("Menú"));
        const QStringList children = treeChildren(t);
        QVERIFY(!children.contains(QStringLiteral("Label1")));
        QVERIFY(!children.contains(QStringLiteral("Label2")));

        QAccessibleInterface *line = accessible(t.element("lblMensaje"));
        QCOMPARE(line->role(), QAccessible::StaticText);
        QVERIFY(line->state().invisible);
        QCOMPARE(line->text(QAccessible::Name), QString());

        t.placeBet({4});
        QTRY_COMPARE(news.told.size(), 1);
        QCOMPARE(accessible(newsOf(t))->text(QAccessible::Name), news.told.first());
        // The newest news is named; an earlier one, still shown, is out of
        // the way.
        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), 2);
        QStringList named;
        for (QWidget *notification :
             t.table->findChildren<QWidget *>(QStringLiteral("tableNews"))) {
            QAccessibleInterface *iface = accessible(notification);
            if (!iface->state().invisible)
                named << iface->text(QAccessible::Name);
            else
                QCOMPARE(iface->text(QAccessible::Name), QString());
        }
        QCOMPARE(named, QStringList{news.told.last()});
        QVERIFY(newsOf(t)->isVisible());
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QVERIFY(!t.message().isEmpty());
        QVERIFY(!line->state().invisible);
        QCOMPARE(line->text(QAccessible::Name), t.message());

        t.click("cmdContinue");
        QVERIFY(line->state().invisible);
    }

    // A reader can ask for the focus on the menu bar, which the player's keys
    // open only with F10 and Alt: the focus goes back where it was.
    void menuBarKeepsNoFocusFromAReader()
    {
        TableFixture t;
        installTableAccessibility(t.table);
        t.table->activateWindow();
        QWidget *money = t.element("txtMoney");
        money->setFocus();
        QTRY_VERIFY(money->hasFocus());
        QAccessibleInterface *menus = accessible(t.table->menuBar());
        QVERIFY(menus->actionInterface());
        menus->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QVERIFY(t.table->menuBar()->hasFocus());
        QTRY_VERIFY(money->hasFocus());
    }

    // The out-of-money box is the window, its words and its button, which
    // alone has the focus: no group between them.
    void outOfMoneyBoxHoldsItsWordsAndItsButton()
    {
        TableFixture t;
        installTableAccessibility(t.table);
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        // The bankroll check after a new game finds no money.
        t.trigger("NewGame");
        t.setMoney(QStringLiteral("0"));
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = t.table->findChild<QMessageBox *>(QStringLiteral("outOfMoney"))));
        QAbstractButton *ok = box->buttons().value(0);
        QVERIFY(ok);
        box->activateWindow();
        QTRY_VERIFY(ok->hasFocus());

        QAccessibleInterface *window = accessible(box);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Black Jack"));
        QStringList names;
        QStringList focused;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface *child = window->child(i);
            QCOMPARE(window->indexOfChild(child), i);
            QCOMPARE(child->parent(), window);
            names << child->text(QAccessible::Name);
            if (child->state().focused)
                focused << child->text(QAccessible::Name);
        }
        // The button is read by its caption, without the mark of its access key.
        const QString okRead = ok->text().remove(QLatin1Char('&'));
        QVERIFY(!okRead.isEmpty());
        QCOMPARE(names, (QStringList{QStringLiteral("Lo siento, ya no tienes dinero"), okRead}));
        QCOMPARE(focused, QStringList{okRead});
        QCOMPARE(window->child(1)->role(), QAccessible::Button);
        QVERIFY(window->child(1)->actionInterface());
        box->close();
    }

    // Decoration and the game's hidden memory are not in the tree at all; the
    // places are, but say nothing and are not shown before their first card.
    void treeHoldsWhatThePlayerSees()
    {
        TableFixture t;
        const QStringList children = treeChildren(t);
        QStringList leftOut{QStringLiteral("Image1"), QStringLiteral("Dealer(0)"),
                            QStringLiteral("txtDealer"), QStringLiteral("txtPlayer")};
        for (int i = 1; i <= 5; ++i) {
            leftOut << QStringLiteral("Dealer%1").arg(i) << QStringLiteral("Play%1").arg(i);
            if (i <= 4)
                leftOut << QStringLiteral("Line%1").arg(i);
        }
        for (const QString &name : std::as_const(leftOut)) {
            QVERIFY2(!children.contains(name), qPrintable(name));
            // A hidden field sends no text out either: its interface is never valid.
            if (qobject_cast<QLineEdit *>(t.element(name)))
                QVERIFY2(!accessible(t.element(name))->isValid(), qPrintable(name));
        }
        QStringList kept{QStringLiteral("imgZarn"), QStringLiteral("txtBet"),
                         QStringLiteral("txtMoney"), QStringLiteral("cmd2"),
                         QStringLiteral("lblMensaje"), QStringLiteral("tableNews")};
        for (int i = 1; i <= 10; ++i)
            kept << QStringLiteral("Dealer(%1)").arg(i);
        for (int i = 1; i <= 5; ++i)
            kept << QStringLiteral("imgCoin%1").arg(i);
        for (const QString &name : std::as_const(kept))
            QVERIFY2(children.contains(name), qPrintable(name));

        // Each child knows where it sits, as a reader walking up asks.
        QAccessibleInterface *table = accessible(t.table->centralWidget());
        for (int i = 0; i < table->childCount(); ++i)
            QCOMPARE(table->indexOfChild(table->child(i)), i);

        // Before the first deal, places 1, 2, 6 and 7 lie on the table empty.
        for (int i : {1, 2, 6, 7}) {
            QVERIFY(t.shown(i));
            QAccessibleInterface *place = accessible(t.place(i));
            QVERIFY(place->state().invisible);
            QCOMPARE(place->text(QAccessible::Name), QString());
        }
    }

    // The news of each turn, each piece told once and whole once the table is
    // still: the bets, the deal, each card drawn, the stand with the outcome
    // sentence and the money; "Continuar" tells nothing new.
    void tellsTheNewsOfEachTurn()
    {
        NewsRecorder news;
        TableFixture t({hand});
        QCOMPARE(accessible(newsOf(t))->role(), QAccessible::Notification);
        QVERIFY(!newsOf(t)->isVisible());
        // Each chip tells what the bet and the money have become.
        t.placeBet({4});
        QTRY_COMPARE(news.told, QStringList{"Apuesta: 15. Tu dinero: 285"});
        // Chips pressed in a row: the newest bet says it all.
        t.placeBet({1, 2});
        QTRY_COMPARE(news.told.size(), 2);
        QCOMPARE(news.told.last(), QStringLiteral("Apuesta: 21. Tu dinero: 279"));

        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), 3);
        QCOMPARE(news.told.last(), QStringLiteral("Cartas del dealer: una tapada y 4 de tréboles. "
                                                  "Tus cartas: 9 de picas y 8 de picas"));
        t.click("cmdHit");
        QTRY_COMPARE(news.told.size(), 4);
        QCOMPARE(news.told.last(), QStringLiteral("Tu carta: 2 de corazones"));

        // The stand is told whole once its second settlement pass has run.
        // That pass is held while what the first one posted is delivered,
        // so that a slow machine cannot run it before the news is counted.
        t.click("cmdStand");
        QTimer *secondPass = t.timer("tmrZarn");
        QVERIFY(secondPass->isActive());
        secondPass->stop();
        QCoreApplication::processEvents();
        QCOMPARE(news.told.size(), 4);
        secondPass->start();
        QVERIFY(t.waitForSettlement());
        QTRY_COMPARE(news.told.size(), 5);
        QCOMPARE(news.told.last(),
                 QStringLiteral("Cartas del dealer: 6 de diamantes, 7 de corazones y "
                                "8 de corazones. Ganaste, tienes 19 y el dealer "
                                "tiene 25. Tu dinero: 321"));

        // "Continuar" tells nothing: the next news is the next bet.
        t.click("cmdContinue");
        t.placeBet({1});
        QTRY_COMPARE(news.told.size(), 6);
        QCOMPARE(news.told.last(), QStringLiteral("Apuesta: 1. Tu dinero: 320"));
        QVERIFY(news.eachToldOnceAndKept());
    }

    // A hand that ends by itself, on passing 21 or on the fifth card, is told
    // as one piece: the card that ended it, the dealer's cards, the outcome
    // and the money. The cards drawn before it are told one by one.
    void tellsAHandThatEndsByItselfAsOnePiece_data()
    {
        QTest::addColumn<QList<int>>("cards");
        QTest::addColumn<int>("hits");
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("left");
        // The dealer holds the 6 of diamonds face down and the 4 of clubs (10),
        // and would draw the 7, 8 and 9 of hearts.
        const QList<int> dealer{card(6, 'D'), card(4, 'C'), card(7, 'H'), card(8, 'H'),
                                card(9, 'H')};
        QTest::newRow("past 21 on the third card")
            << (dealer + QList<int>{card(10, 'S'), card(9, 'S'), card(13, 'H')}) << 1
            << QStringList{}
            << QStringLiteral("Tu carta: Rey de corazones. Carta del dealer: 6 de diamantes. "
                              "Perdiste, tienes 29 y el dealer tiene 10. Tu dinero: 290")
            << QStringLiteral("289");
        QTest::newRow("past 21 on the fourth card")
            << (dealer + QList<int>{card(10, 'S'), card(2, 'S'), card(3, 'S'), card(13, 'S')}) << 2
            << QStringList{"Tu carta: 3 de picas"}
            << QStringLiteral("Tu carta: Rey de picas. Carta del dealer: 6 de diamantes. "
                              "Perdiste, tienes 25 y el dealer tiene 10. Tu dinero: 290")
            << QStringLiteral("289");
        QTest::newRow("fifth card")
            << (dealer +
                QList<int>{card(2, 'S'), card(3, 'S'), card(4, 'S'), card(5, 'S'), card(6, 'S')})
            << 3 << QStringList{"Tu carta: 4 de picas", "Tu carta: 5 de picas"}
            << QStringLiteral("Tu carta: 6 de picas. Cartas del dealer: 6 de diamantes, "
                              "7 de corazones y 8 de corazones. Ganaste, tienes 20 y el dealer "
                              "tiene 25. Tu dinero: 310")
            << QStringLiteral("309");
        QTest::newRow("fifth card past 21")
            << (dealer +
                QList<int>{card(2, 'S'), card(3, 'S'), card(4, 'S'), card(5, 'S'), card(13, 'S')})
            << 3 << QStringList{"Tu carta: 4 de picas", "Tu carta: 5 de picas"}
            << QStringLiteral("Tu carta: Rey de picas. Carta del dealer: 6 de diamantes. "
                              "Perdiste, tienes 24 y el dealer tiene 10. Tu dinero: 290")
            << QStringLiteral("289");
    }

    void tellsAHandThatEndsByItselfAsOnePiece()
    {
        QFETCH(QList<int>, cards);
        QFETCH(int, hits);
        QFETCH(QStringList, drawn);
        QFETCH(QString, end);
        QFETCH(QString, left);
        NewsRecorder news;
        TableFixture t({std::vector<int>(cards.begin(), cards.end())});
        t.placeBet({3});
        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), 2);
        for (int hit = 1; hit < hits; ++hit) {
            t.click("cmdHit");
            QTRY_COMPARE(news.told.size(), 2 + hit);
        }
        t.click("cmdHit");
        // The game stands by itself: nobody presses "Parar".
        QVERIFY(t.waitForSettlement());
        QTRY_COMPARE(news.told.mid(2), drawn + QStringList{end});

        // Nothing more is told of the hand, not even a second time.
        t.click("cmdContinue");
        t.placeBet({1});
        QTRY_COMPARE(news.told.size(), 4 + drawn.size());
        const QStringList all = drawn + QStringList{end, "Apuesta: 1. Tu dinero: " + left};
        QCOMPARE(news.told.mid(2), all);
        QVERIFY(news.eachToldOnceAndKept());
    }

    // A blackjack's last word is the one the table keeps.
    void tellsTheBlackjackMessageLast()
    {
        const std::vector<int> blackjack{card(9, 'C'), card(8, 'C'), card(2, 'C'), card(3, 'C'),
                                         card(4, 'C'), card(1, 'H'), card(12, 'H'), card(5, 'D'),
                                         card(6, 'D'), card(7, 'D')};
        NewsRecorder news;
        TableFixture t({blackjack});
        t.placeBet({3});
        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), 2);
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QTRY_COMPARE(news.told.size(), 3);
        QCOMPARE(news.told.last(),
                 QStringLiteral("Cartas del dealer: 9 de tréboles, 2 de tréboles "
                                "y 3 de tréboles. Ganaste! Black Jack! Tu dinero: "
                                "335"));
        QCOMPARE(t.message(), QStringLiteral("Ganaste! Black Jack!"));
    }

    // "Juego Nuevo" says that the money is 300 again, wherever it comes.
    void newGameTellsTheMoney_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("at the start") << QStringLiteral("start") << QStringList{};
        QTest::newRow("after a hand")
            << QStringLiteral("settled")
            << QStringList{
                   "Apuesta: 15. Tu dinero: 285",
                   "Cartas del dealer: una tapada y 4 de tréboles. Tus cartas: 9 de picas y "
                   "8 de picas",
                   "Tu carta: 2 de corazones. Cartas del dealer: 6 de diamantes, 7 de "
                   "corazones y 8 de corazones. Ganaste, tienes 19 y el dealer tiene 25. Tu "
                   "dinero: 315"};
        QTest::newRow("in the middle of a hand")
            << QStringLiteral("dealt")
            << QStringList{
                   "Apuesta: 15. Tu dinero: 285",
                   "Cartas del dealer: una tapada y 4 de tréboles. Tus cartas: 9 de picas y "
                   "8 de picas"};
    }

    void newGameTellsTheMoney()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, before);
        NewsRecorder news;
        TableFixture t({hand, hand, hand});
        if (when != QLatin1String("start")) {
            t.placeBet({4});
            t.click("cmd2");
            QTRY_COMPARE(news.told.size(), 2);
            if (when == QLatin1String("settled")) {
                t.click("cmdHit");
                t.click("cmdStand");
                QVERIFY(t.waitForSettlement());
                t.click("cmdContinue");
            }
            QTRY_COMPARE(news.told, before);
        }
        t.trigger("NewGame");
        QTRY_COMPARE(news.told.size(), before.size() + 1);
        QCOMPARE(news.told.last(), QStringLiteral("Juego Nuevo. Tu dinero: 300"));
        QCOMPARE(t.money(), QStringLiteral("300"));

        // The next deal is told whole again, the card back included.
        t.placeBet({1});
        QTRY_COMPARE(news.told.size(), before.size() + 2);
        QCOMPARE(news.told.last(), QStringLiteral("Apuesta: 1. Tu dinero: 299"));
        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), before.size() + 3);
        QCOMPARE(news.told.last(), QStringLiteral("Cartas del dealer: una tapada y 4 de tréboles. "
                                                  "Tus cartas: 9 de picas y 8 de picas"));
        QVERIFY(news.eachToldOnceAndKept());
    }

    // A reader's "Juego Nuevo" (UI Automation's Invoke on the menu item)
    // triggers the game straight away, with no key or click before it. When it
    // follows a deal before the table was looked at, the deal is still told,
    // before the new game.
    void newGameAtOnceAfterADealLosesNoNews()
    {
        NewsRecorder news;
        TableFixture t({hand});
        t.placeBet({4});
        QTRY_COMPARE(news.told.size(), 1);
        t.click("cmd2");
        t.trigger("NewGame");
        QTRY_COMPARE(news.told.mid(1).join(QStringLiteral(". ")),
                     QStringLiteral("Cartas del dealer: una tapada y 4 de tréboles. Tus cartas: "
                                    "9 de picas y 8 de picas. Juego Nuevo. Tu dinero: 300"));
        QVERIFY(news.eachToldOnceAndKept());
    }

    // Turns that follow each other before the last one's news could be told
    // (cards asked for in a row, "Continuar" before the second settlement
    // pass, a chip at once after it) lose nothing: what they changed is
    // gathered in order and told together.
    void quickTurnsLoseNoNews()
    {
        const std::vector<int> cards{card(6, 'D'), card(4, 'C'), card(7, 'H'), card(8, 'H'),
                                     card(9, 'H'), card(2, 'S'), card(3, 'S'), card(4, 'S'),
                                     card(5, 'S'), card(6, 'S')};
        NewsRecorder news;
        TableFixture t({cards});
        t.placeBet({3});
        t.click("cmd2");
        QTRY_COMPARE(news.told.size(), 2);
        t.click("cmdHit");
        t.click("cmdHit");
        t.click("cmdStand");
        QVERIFY(t.timer("tmrZarn")->isActive());
        t.click("cmdContinue");
        t.clickChip(1);
        QTRY_COMPARE(news.told.size(), 3);
        QCOMPARE(news.told.last(), QStringLiteral("Tus cartas: 4 de picas y 5 de picas. Cartas del "
                                                  "dealer: 6 de diamantes y 7 de corazones. "
                                                  "Perdiste, tienes 14 y el dealer tiene 17. Tu "
                                                  "dinero: 290. Apuesta: 1. Tu dinero: 289"));
        QVERIFY(news.eachToldOnceAndKept());
    }

    // A reader's press (UI Automation's Invoke, AT-SPI's action) comes up a
    // moment after it is asked for, as a button pressed and let go. Presses
    // asked for in quick succession each land only if their element can
    // still be pressed then: no card after the stand, no second deal or
    // clearing. The money, the cards and the news are those of the presses
    // that landed, and nothing is told twice.
    void readerPressesInQuickSuccession_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shuffles");
        QTest::addColumn<QString>("news");
        // The presses come after a bet of 5 ("bet"), after the deal ("dealt")
        // or after a stand and its settlement ("settled"). The dealer holds
        // the 10 of diamonds face down and the 10 of clubs (20), and would
        // draw the 2 of hearts; the player holds the 10 and 9 of spades (19)
        // and would draw the 2 of clubs.
        const QString deal = QStringLiteral("Cartas del dealer: una tapada y 10 de tréboles. "
                                            "Tus cartas: 10 de picas y 9 de picas");
        QTest::newRow("Parar, then Pedir")
            << "dealt" << QStringList{"cmdStand", "cmdHit"} << "295"
            << "0" << QList<int>{1, 2, 6, 7} << "Perdiste, tienes 19 y el dealer tiene 20" << 1
            << "Carta del dealer: 10 de diamantes. Perdiste, tienes 19 y el dealer tiene 20. "
               "Tu dinero: 295";
        QTest::newRow("Pedir, then Parar")
            << "dealt" << QStringList{"cmdHit", "cmdStand"} << "305"
            << "0" << QList<int>{1, 2, 3, 6, 7, 8} << "Ganaste, tienes 21 y el dealer tiene 22" << 1
            << "Tu carta: 2 de tréboles. Cartas del dealer: 10 de diamantes y 2 de corazones. "
               "Ganaste, tienes 21 y el dealer tiene 22. Tu dinero: 305";
        QTest::newRow("Repartir twice") << "bet" << QStringList{"cmd2", "cmd2"} << "295"
                                        << "5" << QList<int>{2, 6, 7} << QString() << 1 << deal;
        // The chip bets at once, while "Repartir" is still going down.
        QTest::newRow("a chip while Repartir goes down")
            << "bet" << QStringList{"cmd2", "imgCoin1"} << "294"
            << "6" << QList<int>{2, 6, 7} << QString() << 1
            << "Apuesta: 6. Tu dinero: 294. " + deal;
        QTest::newRow("Continuar twice")
            << "settled" << QStringList{"cmdContinue", "cmdContinue"} << "295"
            << "0" << QList<int>{} << QString() << 2 << QString();
    }

    void readerPressesInQuickSuccession()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, presses);
        QFETCH(QString, money);
        QFETCH(QString, bet);
        QFETCH(QList<int>, shown);
        QFETCH(QString, message);
        QFETCH(int, shuffles);
        QFETCH(QString, news);

        const std::vector<int> cards{card(10, 'D'), card(10, 'C'), card(2, 'H'), card(3, 'H'),
                                     card(4, 'H'),  card(10, 'S'), card(9, 'S'), card(2, 'C'),
                                     card(5, 'H'),  card(6, 'H')};
        NewsRecorder recorder;
        TableFixture t({cards});
        // Each step of the way there is told before the next is taken.
        t.placeBet({2});
        QTRY_COMPARE(recorder.told.size(), 1);
        if (before != QLatin1String("bet")) {
            t.click("cmd2");
            QTRY_COMPARE(recorder.told.size(), 2);
        }
        if (before == QLatin1String("settled")) {
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
            QTRY_COMPARE(recorder.told.size(), 3);
        }
        const qsizetype toldBefore = recorder.told.size();

        ReaderPresses reader;
        for (const QString &name : std::as_const(presses))
            QVERIFY(reader.press(t.element(name)));
        // Every press has come up, and the table has finished moving by itself.
        QTRY_VERIFY(reader.allLanded() && !t.timer("tmrZarn")->isActive());

        QCOMPARE(t.money(), money);
        QCOMPARE(t.bet(), bet);
        QList<int> shownNow;
        for (int i = 1; i <= 10; ++i) {
            if (t.shown(i))
                shownNow << i;
        }
        QCOMPARE(shownNow, shown);
        QCOMPARE(t.message(), message);
        QCOMPARE(t.deck->shuffles(), shuffles);

        // What the presses told comes before the news of a new game, which
        // ends it: nothing of theirs is told later, or twice. Pieces told
        // within a pause of each other may have been gathered into one.
        t.trigger("NewGame");
        const QString newGame = QStringLiteral("Juego Nuevo. Tu dinero: 300");
        QTRY_COMPARE(recorder.told.mid(toldBefore).join(QStringLiteral(". ")),
                     news.isEmpty() ? newGame : news + QStringLiteral(". ") + newGame);
        QVERIFY(recorder.eachToldOnceAndKept());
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
        QCOMPARE(accessible(place)->text(QAccessible::Name),
                 QStringLiteral("Tu carta: Rey de corazones"));

        // Setting the table up again keeps the same interfaces.
        QAccessibleInterface *before = accessible(chip);
        installTableAccessibility(&table);
        QCOMPARE(accessible(chip), before);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
