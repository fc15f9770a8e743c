// SPDX-License-Identifier: GPL-3.0-or-later
// The table played by keyboard alone: the tab chain with the chips in it,
// Space and Enter on chips and buttons, where the focus goes after each step
// of a hand, keys that must do nothing, and the focus mark.

#include "assets/art.hpp"
#include "assets/layout.hpp"
#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/side_accessibility.hpp"
#include "side_windows/winner_window.hpp"
#include "support/table_fixture.hpp"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// The six elements the table orders, then the chips.
const QStringList tabChain = {"cmd2",        "cmdHit",   "cmdStand", "txtMoney",
                              "txtBet",      "cmdContinue", "imgCoin1", "imgCoin2",
                              "imgCoin3",    "imgCoin4", "imgCoin5"};

// A key that presses a chip or a button, as table data.
struct PressKey
{
    Qt::Key key = Qt::Key_Space;
    Qt::KeyboardModifiers modifiers;
};

void addPressKeys()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

PressKey fetchPressKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    return {Qt::Key(key), Qt::KeyboardModifiers(modifiers)};
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor colour)
{
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Whether a pixel is `colour` but for antialiasing at a curved edge.
bool near(QRgb pixel, QRgb colour)
{
    constexpr int tolerance = 8;
    return qAlpha(pixel) >= 255 - tolerance && std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

// Waits until `window` is the active window, for the widgets and for the
// platform alike. QTest::qWaitForWindowActive alone is not enough: a dialog's
// window counts as active while its parent's is, before its own activation
// has arrived.
bool waitUntilActive(const QWidget *window)
{
    return QTest::qWaitFor([window] {
        return QApplication::activeWindow() == window &&
               QGuiApplication::focusWindow() == window->windowHandle();
    });
}

QString activeWindowName()
{
    const QWidget *window = QApplication::activeWindow();
    return window ? window->objectName() : QStringLiteral("none");
}

QImage imageOf(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether two images agree inside a circle round their centre.
bool sameInsideCircle(const QImage &a, const QImage &b, double radius)
{
    const QPointF centre(a.width() / 2.0, a.height() / 2.0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= radius &&
                a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

// Pixels of exactly `colour` in the top `rows` of the column through the centre.
int countAtTop(const QImage &image, int rows, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < rows; ++y)
        count += image.pixel(image.width() / 2, y) == colour ? 1 : 0;
    return count;
}

// A table played from the keyboard: the table is the active window and every
// key goes to whatever holds the focus.
class KeyboardTable : public TableFixture
{
public:
    using TableFixture::TableFixture;

    bool activate() const
    {
        table->activateWindow();
        return waitUntilActive(table);
    }

    QString focused() const
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QString();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : table.data(), key, modifiers);
    }
    void press(PressKey k) const { key(k.key, k.modifiers); }
    void tab(int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            key(Qt::Key_Tab);
    }

    // Tabs on until `name` holds the focus; false if it never comes round.
    bool tabTo(const QString &name) const
    {
        for (int i = 0; i < tabChain.size() && focused() != name; ++i)
            tab();
        return focused() == name;
    }

    QWidget *chip(int c) const { return element(QStringLiteral("imgCoin%1").arg(c)); }

    // Bets one chip with Space, deals with Return on "Repartir", stands with
    // Return on "Parar" and waits for the settlement.
    bool playHandByKeys(int chip) const
    {
        if (!tabTo(QStringLiteral("imgCoin%1").arg(chip)))
            return false;
        key(Qt::Key_Space);
        if (!tabTo(QStringLiteral("cmd2")))
            return false;
        key(Qt::Key_Return);
        tab();
        if (focused() != QLatin1String("cmdStand"))
            return false;
        key(Qt::Key_Return);
        return waitForSettlement() && focused() == QLatin1String("cmdContinue");
    }
};

// The player 10 and 9, hits a 2 for 21 and stands; the dealer holds 16,
// draws an 8 and busts.
const std::vector<int> standOn21 = {card(10, 'C'), card(6, 'C'), card(8, 'C'), card(2, 'C'),
                                    card(3, 'C'),  card(10, 'H'), card(9, 'H'), card(2, 'H'),
                                    card(3, 'H'),  card(4, 'H')};
// The player 10 and 5 hits a King and passes 21; the dealer holds 19.
const std::vector<int> bustOnFirstHit = {card(10, 'D'), card(9, 'D'), card(2, 'D'),
                                         card(3, 'D'),  card(4, 'D'), card(10, 'S'),
                                         card(5, 'S'),  card(13, 'D'), card(6, 'S'),
                                         card(7, 'S')};
// The player draws to five small cards (20); the dealer holds 17, draws a 2
// and a 3 and busts.
const std::vector<int> fiveCards = {card(10, 'C'), card(7, 'C'), card(2, 'C'), card(3, 'C'),
                                    card(4, 'C'),  card(2, 'S'), card(3, 'S'), card(4, 'S'),
                                    card(5, 'S'),  card(6, 'S')};
// The player stands on 18 against the dealer's 20.
const std::vector<int> playerLoses = {card(10, 'C'), card(10, 'D'), card(2, 'C'), card(3, 'C'),
                                      card(4, 'C'),  card(10, 'H'), card(8, 'H'), card(2, 'H'),
                                      card(3, 'H'),  card(4, 'H')};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- The tab chain -----------------------------------------------------

    void tabChainRunsThroughTheChips_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        for (qsizetype i = 0; i < tabChain.size(); ++i) {
            const QString &from = tabChain[i];
            QTest::newRow(qPrintable(from))
                << from << tabChain[(i + 1) % tabChain.size()]
                << tabChain[(i + tabChain.size() - 1) % tabChain.size()];
        }
    }
    void tabChainRunsThroughTheChips()
    {
        QFETCH(QString, from);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        KeyboardTable t;
        QVERIFY(t.activate());
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"})
            t.button(name)->setEnabled(true);
        t.element(from)->setFocus();
        QCOMPARE(t.focused(), from);
        t.key(Qt::Key_Tab);
        QCOMPARE(t.focused(), next);
        t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), from);
        t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), previous);
    }

    // Tab comes round to what can be used now, and nothing else.
    void tabSkipsDisabledElements_data()
    {
        QTest::addColumn<bool>("dealt");
        QTest::addColumn<QStringList>("round");
        QTest::newRow("betting") << false
                                 << QStringList{"txtMoney", "txtBet", "imgCoin1", "imgCoin2",
                                                "imgCoin3", "imgCoin4", "imgCoin5", "cmd2"};
        QTest::newRow("player's turn")
            << true << QStringList{"cmdHit", "cmdStand", "txtMoney", "txtBet"};
    }
    void tabSkipsDisabledElements()
    {
        QFETCH(bool, dealt);
        QFETCH(QStringList, round);
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));
        t.clickChip(1);
        if (dealt)
            t.click("cmd2");
        t.element(round.first())->setFocus();
        for (qsizetype i = 1; i <= round.size(); ++i) {
            t.tab();
            QCOMPARE(t.focused(), round[i % round.size()]);
        }
    }

    void onlyChipsAmongPicturesTakeTheFocus()
    {
        KeyboardTable t;
        for (PictureBox *picture : t.table->findChildren<PictureBox *>()) {
            const bool chip = picture->objectName().startsWith(QLatin1String("imgCoin"));
            QCOMPARE(picture->focusPolicy(), chip ? Qt::StrongFocus : Qt::NoFocus);
        }
    }

    // --- Keys that press -----------------------------------------------------

    void noButtonIsADefaultButton()
    {
        KeyboardTable t;
        const QList<QPushButton *> buttons = t.table->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 4);
        for (const QPushButton *button : buttons) {
            QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
            QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
        }
    }

    void chipKeysBet_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("moneyBefore");
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QString>("money");
        const int none = int(Qt::NoModifier);
        const int space = Qt::Key_Space;
        QTest::newRow("1 by Space") << 1 << space << none << "300" << "1" << "299";
        QTest::newRow("5 by Return") << 2 << int(Qt::Key_Return) << none << "300" << "5" << "295";
        QTest::newRow("10 by keypad Enter")
            << 3 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "300" << "10" << "290";
        QTest::newRow("15 by Space") << 4 << space << none << "300" << "15" << "285";
        QTest::newRow("20 by Return") << 5 << int(Qt::Key_Return) << none << "300" << "20"
                                      << "280";
        // The money decides, as for a click.
        QTest::newRow("15 with 12") << 4 << space << none << "12" << "0" << "12";
        QTest::newRow("10 with 12") << 3 << space << none << "12" << "10" << "2";
        QTest::newRow("1 with 2.5") << 1 << int(Qt::Key_Return) << none << "2.5" << "1" << "1.5";
        QTest::newRow("1 with nothing") << 1 << space << none << "0" << "0" << "0";
    }
    void chipKeysBet()
    {
        QFETCH(int, chip);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, moneyBefore);
        QFETCH(QString, bet);
        QFETCH(QString, money);
        KeyboardTable t;
        QVERIFY(t.activate());
        t.setMoney(moneyBefore);
        QVERIFY(t.tabTo(QStringLiteral("imgCoin%1").arg(chip)));
        t.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(t.bet(), bet);
        QCOMPARE(t.money(), money);
        QCOMPARE(t.enabled("cmd2"), bet != QLatin1String("0"));
        QCOMPARE(t.focused(), QStringLiteral("imgCoin%1").arg(chip));
    }

    // One bet for each press: a held key does not bet again, and a press
    // bets only when it comes up on the chip it went down on.
    void aChipBetsOncePerPress()
    {
        KeyboardTable t;
        QVERIFY(t.activate());
        QVERIFY(t.tabTo(QStringLiteral("imgCoin2")));
        QWidget *chip = t.chip(2);
        QTest::simulateEvent(chip, true, Qt::Key_Space, {}, QStringLiteral(" "), false);
        QCOMPARE(t.bet(), QStringLiteral("0")); // a chip bets when the key comes up
        for (int i = 0; i < 5; ++i) {
            QTest::simulateEvent(chip, false, Qt::Key_Space, {}, QStringLiteral(" "), true);
            QTest::simulateEvent(chip, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
        }
        QTest::simulateEvent(chip, false, Qt::Key_Space, {}, QStringLiteral(" "), false);
        QCOMPARE(t.bet(), QStringLiteral("5"));

        // Down on one chip, up on the next: no bet.
        QTest::simulateEvent(chip, true, Qt::Key_Return, {}, QStringLiteral("\r"), false);
        t.tab();
        QCOMPARE(t.focused(), QStringLiteral("imgCoin3"));
        QTest::simulateEvent(t.chip(3), false, Qt::Key_Return, {}, QStringLiteral("\r"), false);
        QTest::simulateEvent(chip, false, Qt::Key_Return, {}, QStringLiteral("\r"), false);
        QCOMPARE(t.bet(), QStringLiteral("5"));

        // A key held down elsewhere (on "Continuar", say) that goes on
        // repeating once the focus has come to the chip bets nothing either.
        for (int i = 0; i < 3; ++i) {
            QTest::simulateEvent(chip, true, Qt::Key_Return, {}, QStringLiteral("\r"), true);
            QTest::simulateEvent(chip, false, Qt::Key_Return, {}, QStringLiteral("\r"), true);
        }
        QTest::simulateEvent(chip, false, Qt::Key_Return, {}, QStringLiteral("\r"), false);
        QCOMPARE(t.bet(), QStringLiteral("5"));

        // Other keys bet nothing.
        for (Qt::Key other : {Qt::Key_1, Qt::Key_Plus, Qt::Key_Down, Qt::Key_Escape})
            t.key(other);
        QCOMPARE(t.bet(), QStringLiteral("5"));
        QCOMPARE(t.money(), QStringLiteral("295"));
    }

    // Keys that reach no game action: the fields take none, and the window
    // none of its own, whatever is enabled at the time.
    void keysInTheFieldsDoNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("dealt");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char *field : {"txtMoney", "txtBet"}) {
            for (bool dealt : {false, true}) {
                const char *state = dealt ? "turn" : "bet placed";
                QTest::addRow("%s, %s, Return", field, state)
                    << field << dealt << int(Qt::Key_Return) << int(Qt::NoModifier);
                QTest::addRow("%s, %s, keypad Enter", field, state)
                    << field << dealt << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
                QTest::addRow("%s, %s, Space", field, state)
                    << field << dealt << int(Qt::Key_Space) << int(Qt::NoModifier);
                QTest::addRow("%s, %s, digit", field, state)
                    << field << dealt << int(Qt::Key_5) << int(Qt::NoModifier);
            }
        }
    }
    void keysInTheFieldsDoNothing()
    {
        QFETCH(QString, field);
        QFETCH(bool, dealt);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        t.clickChip(3);
        if (dealt)
            t.click("cmd2");
        t.field(qPrintable(field))->setFocus();
        t.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(t.focused(), field);
        QCOMPARE(t.money(), QStringLiteral("290"));
        QCOMPARE(t.bet(), QStringLiteral("10"));
        QCOMPARE(t.enabled("cmd2"), !dealt);
        QCOMPARE(t.enabled("cmdHit"), dealt);
        QCOMPARE(t.shown(8), false);
        QCOMPARE(t.message(), QString());
    }

    // --- Whole hands by keys -------------------------------------------------

    void playsAGameByKeysAlone_data() { addPressKeys(); }
    void playsAGameByKeysAlone()
    {
        const PressKey press = fetchPressKey();
        KeyboardTable t({standOn21, bustOnFirstHit, fiveCards});
        QVERIFY(t.activate());
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));

        // Hand 1: a bet of 6, one card more, stand on 21 and win.
        t.tab(2);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1")); // past the disabled Continuar
        t.press(press);
        t.tab();
        t.press(press);
        QCOMPARE(t.bet(), QStringLiteral("6"));
        QCOMPARE(t.money(), QStringLiteral("294"));
        t.tab(4);
        QCOMPARE(t.focused(), QStringLiteral("cmd2")); // round from the last chip
        t.press(press);
        QVERIFY(t.cardBackShown() && t.shown(7));
        QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
        t.press(press);
        QVERIFY(t.shown(8));
        QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
        t.tab();
        QCOMPARE(t.focused(), QStringLiteral("cmdStand"));
        t.press(press);
        QCOMPARE(t.focused(), QStringLiteral("cmdContinue"));
        // The player looks at the money before the second settlement pass:
        // that pass, which ends no hand, leaves the focus where the player put it.
        t.tab();
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));
        QVERIFY(t.timer("tmrZarn")->isActive());
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.message(), QStringLiteral("Ganaste, tienes 21 y el dealer tiene 24"));
        QCOMPARE(t.money(), QStringLiteral("306"));
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));
        t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), QStringLiteral("cmdContinue"));
        t.press(press);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));
        QVERIFY(!t.shown(6) && !t.enabled("cmdContinue"));

        // Hand 2: a bet of 10; the card that passes 21 ends the hand.
        t.tab(2);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin3"));
        t.press(press);
        t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));
        // back past the dark Continuar, the fields, and the dark Parar and Pedir
        for (int i = 0; i < 3; ++i)
            t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), QStringLiteral("cmd2"));
        t.press(press);
        QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
        t.press(press);
        QTRY_COMPARE(t.focused(), QStringLiteral("cmdContinue"));
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.message(), QStringLiteral("Perdiste, tienes 25 y el dealer tiene 19"));
        QCOMPARE(t.money(), QStringLiteral("296"));
        t.press(press);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));

        // Hand 3: five cards end the hand by themselves.
        t.tab(4);
        t.press(press);
        QCOMPARE(t.bet(), QStringLiteral("20"));
        t.tab();
        QCOMPARE(t.focused(), QStringLiteral("cmd2"));
        t.press(press);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
            t.press(press);
        }
        QVERIFY(t.shown(10));
        QTRY_COMPARE(t.focused(), QStringLiteral("cmdContinue"));
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.message(), QStringLiteral("Ganaste, tienes 20 y el dealer tiene 22"));
        QCOMPARE(t.money(), QStringLiteral("316"));
        t.press(press);
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));
        QCOMPARE(t.deck->shuffles(), 4);
    }

    // Each step hands the focus straight to the element the next step needs:
    // a screen reader announces every element that gets the focus, even for
    // a moment, so none may get it on the way (Qt alone would pass it along
    // the tab chain from the element the step disables).
    void focusGoesStraightWhereTheGameSendsIt_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("deal") << "deal"
                              << "cmd2"
                              << "cmdHit";
        QTest::newRow("stand") << "stand"
                               << "cmdStand"
                               << "cmdContinue";
        QTest::newRow("hit past 21 ends the hand") << "bust"
                                                   << "cmdHit"
                                                   << "cmdContinue";
        QTest::newRow("fifth card ends the hand") << "five"
                                                  << "cmdHit"
                                                  << "cmdContinue";
        QTest::newRow("continue") << "continue"
                                  << "cmdContinue"
                                  << "imgCoin1";
        QTest::newRow("new game during the hand") << "new game"
                                                  << "cmdHit"
                                                  << "imgCoin1";
        QTest::newRow("new game on Continuar") << "new game"
                                               << "cmdContinue"
                                               << "imgCoin1";
    }
    void focusGoesStraightWhereTheGameSendsIt()
    {
        QFETCH(QString, step);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const bool fiveCardHand = step == QLatin1String("five");
        KeyboardTable t({fiveCardHand ? fiveCards : bustOnFirstHit});
        QVERIFY(t.activate());
        t.clickChip(2);
        if (step != QLatin1String("deal")) {
            t.click("cmd2");
            for (int hit = 0; hit < (fiveCardHand ? 2 : 0); ++hit)
                t.click("cmdHit");
        }
        if (from == QLatin1String("cmdContinue")) {
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
        }
        t.element(from)->setFocus();
        QCOMPARE(t.focused(), from);

        QStringList focusedOnTheWay;
        const QMetaObject::Connection watch =
            connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
                focusedOnTheWay << (now ? now->objectName() : QStringLiteral("nothing"));
            });
        if (step == QLatin1String("new game"))
            t.key(Qt::Key_F2);
        else
            t.key(Qt::Key_Return);
        if (step == QLatin1String("bust") || step == QLatin1String("five"))
            QVERIFY(t.waitForSettlement());
        QTRY_COMPARE(t.focused(), to);
        disconnect(watch);
        QCOMPARE(focusedOnTheWay, QStringList{to});
    }

    // The mouse plays as before, and the focus follows it the same way.
    void mouseClicksMoveTheFocusAlike()
    {
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        t.clickChip(3);
        QCOMPARE(t.bet(), QStringLiteral("10"));
        QCOMPARE(t.focused(), QStringLiteral("imgCoin3"));
        t.click("cmd2");
        QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
        t.click("cmdStand");
        QCOMPARE(t.focused(), QStringLiteral("cmdContinue"));
        QVERIFY(t.waitForSettlement());
        t.click("cmdContinue");
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));
    }

    // "Juego Nuevo" opens the next bet at the first chip, wherever the focus was.
    void newGameTakesTheFocusToTheFirstChip_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("focus");
        QTest::newRow("turn, on Pedir") << 1 << "cmdHit";
        QTest::newRow("turn, on Parar") << 1 << "cmdStand";
        QTest::newRow("turn, on the money") << 1 << "txtMoney";
        QTest::newRow("settled, on Continuar") << 2 << "cmdContinue";
        QTest::newRow("settled, on the bet") << 2 << "txtBet";
        QTest::newRow("betting, on a chip") << 0 << "imgCoin4";
        QTest::newRow("betting, on Repartir") << 0 << "cmd2";
    }
    void newGameTakesTheFocusToTheFirstChip()
    {
        QFETCH(int, stage);
        QFETCH(QString, focus);
        KeyboardTable t({standOn21, standOn21});
        QVERIFY(t.activate());
        t.clickChip(5);
        if (stage >= 1) {
            t.click("cmd2");
            t.click("cmdHit");
        }
        if (stage >= 2) {
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
        }
        t.element(focus)->setFocus();
        QCOMPARE(t.focused(), focus);
        t.key(Qt::Key_F2);
        QCOMPARE(t.money(), QStringLiteral("300"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QCOMPARE(t.focused(), QStringLiteral("imgCoin1"));

        // And the new game plays on by keys.
        t.key(Qt::Key_Space);
        // back past the bet, the money and the dark Parar and Pedir
        for (int i = 0; i < 3; ++i)
            t.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(t.focused(), QStringLiteral("cmd2"));
        t.key(Qt::Key_Return);
        QCOMPARE(t.focused(), QStringLiteral("cmdHit"));
        QCOMPARE(t.bet(), QStringLiteral("1"));
    }

    // --- Other windows keep their focus --------------------------------------

    // "Continuar" opens the next bet at the first chip, or with no chip to
    // pay for at the money; the window that the bankroll check then opens
    // (the out-of-money box, the winner window) has the keyboard to itself.
    void continueLeavesTheFocusToTheBankrollWindows_data()
    {
        QTest::addColumn<bool>("playerWins");
        QTest::addColumn<QString>("moneyBefore");
        QTest::addColumn<QString>("moneyAfter");
        QTest::addColumn<QString>("tableFocus");
        QTest::newRow("out of money") << false << "10" << "0" << "txtMoney";
        QTest::newRow("5000") << true << "4990" << "5000" << "imgCoin1";
    }
    void continueLeavesTheFocusToTheBankrollWindows()
    {
        QFETCH(bool, playerWins);
        QFETCH(QString, moneyBefore);
        QFETCH(QString, moneyAfter);
        QFETCH(QString, tableFocus);
        KeyboardTable t({playerWins ? standOn21 : playerLoses});
        QVERIFY(t.activate());
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.setMoney(moneyBefore);
        QVERIFY(t.playHandByKeys(3));
        QCOMPARE(t.money(), moneyAfter);
        t.key(Qt::Key_Return);
        QCOMPARE(t.focused(), tableFocus);

        QWidget *window = nullptr;
        QTRY_VERIFY((window = playerWins ? static_cast<QWidget *>(frmWinner::instance())
                                         : t.table->findChild<QMessageBox *>(
                                               QStringLiteral("outOfMoney"))));
        QVERIFY2(waitUntilActive(window),
                 qPrintable(QStringLiteral("the active window is ") + activeWindowName()));
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QVERIFY(!t.table->isAncestorOf(QApplication::focusWidget()) ||
                window->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(t.table->focusWidget()->objectName(), tableFocus);
        // Readers told a window's words as it opens (Windows') hear what it says.
        QCOMPARE(sidewindow::spokenContent(window),
                 playerWins ? QStringLiteral("Venciste a Dealer ¡Gracias por jugar!")
                            : QStringLiteral("Lo siento, ya no tienes dinero"));
    }

    // A hand that ends by itself while another window is in front: the table
    // takes nothing from that window; it only puts its own focus right where
    // the hand took the focused element away.
    void handEndingBehindAnotherWindowStealsNoFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("on Pedir") << "cmdHit"
                                  << "cmdContinue";
        QTest::newRow("on the bet") << "txtBet"
                                    << "txtBet";
    }
    void handEndingBehindAnotherWindowStealsNoFocus()
    {
        QFETCH(QString, focus);
        QFETCH(QString, focusAfter);
        KeyboardTable t({bustOnFirstHit});
        QVERIFY(t.activate());
        t.clickChip(1);
        t.click("cmd2");
        t.element(focus)->setFocus();
        // The card that passes 21; the stand comes with the next tick.
        QMetaObject::invokeMethod(t.button("cmdHit"), "click");
        QVERIFY(t.enabled("cmdHit"));
        frmRules *rules = frmRules::showWindow();
        QVERIFY(waitUntilActive(rules));
        QWidget *rulesFocus = QApplication::focusWidget();

        QVERIFY(t.waitForSettlement());
        QCOMPARE(QApplication::activeWindow(), rules);
        QCOMPARE(QApplication::focusWidget(), rulesFocus);
        QCOMPARE(t.table->focusWidget()->objectName(), focusAfter);

        // Back at the table, the player finds the focus there.
        QVERIFY(t.activate());
        QCOMPARE(t.focused(), focusAfter);
    }

    // --- The menus by keys ----------------------------------------------------

    // F10 opens the first menu with its first command chosen, wherever the
    // focus is on the table; Escape closes it and a second Escape leads back
    // to where the focus was. Nothing in the game moves, and the captions
    // keep no access keys.
    void f10OpensTheFirstMenu_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("dealt");
        QTest::newRow("on the money") << "txtMoney" << false;
        QTest::newRow("on a chip") << "imgCoin1" << false;
        QTest::newRow("on Pedir") << "cmdHit" << true;
    }
    void f10OpensTheFirstMenu()
    {
        QFETCH(QString, focus);
        QFETCH(bool, dealt);
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        t.clickChip(3);
        if (dealt)
            t.click("cmd2");
        t.element(focus)->setFocus();
        QCOMPARE(t.focused(), focus);
        QMenuBar *bar = t.table->menuBar();
        auto *game = t.table->findChild<QMenu *>(QStringLiteral("Game"));
        QVERIFY(game);

        t.key(Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), game);
        QCOMPARE(bar->activeAction(), game->menuAction());
        QVERIFY(game->activeAction());
        QCOMPARE(game->activeAction()->objectName(), QStringLiteral("NewGame"));
        for (QAction *title : bar->actions())
            QVERIFY(!title->text().contains(u'&'));

        QTest::keyClick(game, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_COMPARE(t.focused(), focus);
        QVERIFY(!bar->activeAction());
        QCOMPARE(t.money(), QStringLiteral("290"));
        QCOMPARE(t.bet(), QStringLiteral("10"));
        QCOMPARE(t.enabled("cmdHit"), dealt);
    }

    // From the menu F10 opened, the arrows and Enter reach every command.
    void menuCommandsByKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("command");
        QTest::newRow("Juego Nuevo") << QList<int>{Qt::Key_Return} << "NewGame";
        QTest::newRow("Reglas") << QList<int>{Qt::Key_Right, Qt::Key_Return} << "Reglasz";
        QTest::newRow("Acerca de") << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}
                                   << "About";
    }
    void menuCommandsByKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, command);
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        t.clickChip(3);
        t.key(Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        for (int key : keys) {
            QWidget *menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            QTest::keyClick(menu, Qt::Key(key));
        }
        QTRY_VERIFY(!QApplication::activePopupWidget());
        if (command == QLatin1String("NewGame")) {
            QCOMPARE(t.money(), QStringLiteral("300"));
            QCOMPARE(t.bet(), QStringLiteral("0"));
        } else {
            QWidget *window = command == QLatin1String("Reglasz")
                                  ? static_cast<QWidget *>(frmRules::instance())
                                  : static_cast<QWidget *>(frmAcerca::instance());
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QCOMPARE(t.money(), QStringLiteral("290"));
        }
    }

    // Alt pressed alone puts the menu bar under the keyboard ("Juego" chosen,
    // the focus in the bar); Alt again gives the focus back. With a screen
    // reader listening, Qt delivers each key a second time, as a copy posted
    // to the window once the reader has passed the key on; the copies of Alt
    // change nothing, whether they come once the key is up (a short press)
    // or while it is still down.
    void altAloneTakesTheMenuBar_data()
    {
        QTest::addColumn<bool>("copies");
        QTest::addColumn<bool>("pressCopyWhileDown");
        QTest::newRow("no screen reader") << false << false;
        QTest::newRow("copies after a short press") << true << false;
        QTest::newRow("copy of the press while down") << true << true;
    }
    void altAloneTakesTheMenuBar()
    {
        QFETCH(bool, copies);
        QFETCH(bool, pressCopyWhileDown);
        KeyboardTable t({standOn21});
        QVERIFY(t.activate());
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));
        QMenuBar *bar = t.table->menuBar();
        auto *game = t.table->findChild<QMenu *>(QStringLiteral("Game"));
        QWindow *window = t.table->windowHandle();
        QVERIFY(window);
        const auto copyOf = [window](QEvent::Type type) {
            QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_Alt, Qt::AltModifier));
        };
        const auto altAlone = [&] {
            QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
            if (copies && pressCopyWhileDown) {
                copyOf(QEvent::KeyPress);
                QCoreApplication::sendPostedEvents();
            }
            QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
            if (copies) {
                if (!pressCopyWhileDown)
                    copyOf(QEvent::KeyPress);
                copyOf(QEvent::KeyRelease);
                QCoreApplication::sendPostedEvents();
            }
        };

        altAlone();
        QCOMPARE(bar->activeAction(), game->menuAction());
        QCOMPARE(QApplication::focusWidget(), bar);
        QVERIFY(!QApplication::activePopupWidget());
        altAlone();
        QVERIFY(!bar->activeAction());
        QCOMPARE(t.focused(), QStringLiteral("txtMoney"));
    }

    // --- The focus mark ------------------------------------------------------

    // Drawn while the element holds the focus, and only then.
    void focusMarkShowsWhileFocused_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"imgCoin1", "imgCoin3", "imgCoin5", "cmd2", "cmdContinue",
                                 "txtMoney", "txtBet"})
            QTest::newRow(name) << name;
    }
    void focusMarkShowsWhileFocused()
    {
        QFETCH(QString, name);
        KeyboardTable t;
        QVERIFY(t.activate());
        for (const char *button : {"cmd2", "cmdContinue"})
            t.button(button)->setEnabled(true);
        QWidget *element = t.element(name);
        t.element(name == QLatin1String("txtBet") ? "txtMoney" : "txtBet")->setFocus();
        const QImage before = imageOf(element);

        element->setFocus(Qt::TabFocusReason);
        QCOMPARE(t.focused(), name);
        const QImage focused = imageOf(element);
        const QRgb light = art::focusMarkLight().rgb();
        const QRgb dark = art::focusMarkDark().rgb();
        if (name.startsWith(QLatin1String("imgCoin"))) {
            // a ring round the rim, light outside, dark inside; the value untouched
            const int middle = focused.width() / 2 - 1;
            QVERIFY(near(focused.pixel(middle, 0), light));
            QVERIFY(near(focused.pixel(middle, 1), light));
            QVERIFY(near(focused.pixel(middle, 2), dark));
            QVERIFY(near(focused.pixel(middle, 3), dark));
            QVERIFY(near(focused.pixel(focused.width() - 1, middle), light));
            QVERIFY(near(focused.pixel(focused.width() - 4, middle), dark));
            QVERIFY(sameInsideCircle(before, focused, 16));
            QVERIFY(!near(before.pixel(middle, 2), dark));
        } else {
            // a frame round the edge, light outside, dark inside
            const int middle = focused.height() / 2;
            for (const QPoint &edge : {QPoint(0, middle), QPoint(focused.width() - 1, middle),
                                       QPoint(focused.width() / 2, 0),
                                       QPoint(focused.width() / 2, focused.height() - 1)}) {
                QCOMPARE(focused.pixel(edge), light);
            }
            QCOMPARE(focused.pixel(2, middle), dark);
            QCOMPARE(focused.pixel(focused.width() / 2, focused.height() - 3), dark);
            QVERIFY(before.pixel(2, middle) != dark || before.pixel(0, middle) != light);
        }

        // Gone with the focus.
        t.key(Qt::Key_Tab);
        QVERIFY(t.focused() != name);
        QCOMPARE(imageOf(element), before);
    }

    // The mark's light band stands out against every pixel of the felt and
    // against the table's plain green by at least 3:1.
    void focusMarkContrastsWithTheFelt()
    {
        const QImage felt = art::feltTile(1.0).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!felt.isNull());
        double lowest = contrast(art::focusMarkLight(), tableGreen());
        for (int y = 0; y < felt.height(); ++y) {
            for (int x = 0; x < felt.width(); ++x)
                lowest = qMin(lowest, contrast(art::focusMarkLight(), QColor(felt.pixel(x, y))));
        }
        QVERIFY2(lowest >= 3.0, qPrintable(QString::number(lowest)));
        // and the dark line inside it against the light band
        QVERIFY(contrast(art::focusMarkDark(), art::focusMarkLight()) >= 3.0);
    }

    // Painted for the screen's pixel ratio: whole device pixels of the mark's
    // own colours, as wide as the ratio makes them.
    void focusMarkIsSharpAtEveryPixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            QTest::addRow("%gx", ratio) << ratio;
    }
    void focusMarkIsSharpAtEveryPixelRatio()
    {
        QFETCH(qreal, ratio);
        const QRgb light = art::focusMarkLight().rgb();
        const QRgb dark = art::focusMarkDark().rgb();

        // the frame of a button: nothing but whole pixels of its colours
        const QRgb face = qRgb(200, 200, 200);
        QImage button(qRound(73 * ratio), qRound(33 * ratio), QImage::Format_RGB32);
        button.setDevicePixelRatio(ratio);
        button.fill(face);
        {
            QPainter painter(&button);
            art::paintFocusFrame(painter, QRect(0, 0, 73, 33));
        }
        QSet<QRgb> colours;
        for (int y = 0; y < button.height(); ++y) {
            for (int x = 0; x < button.width(); ++x)
                colours.insert(button.pixel(x, y));
        }
        QCOMPARE(colours, (QSet<QRgb>{face, light, dark}));
        const int middle = button.height() / 2;
        int lightRun = 0;
        while (button.pixel(lightRun, middle) == light)
            ++lightRun;
        QVERIFY(std::abs(lightRun - art::focusMarkBand * ratio) <= 1);
        QCOMPARE(button.pixel(lightRun, middle), dark);

        // the ring of a chip: painted with the chip at its full pixel size
        const QSize pixels(qRound(48 * ratio), qRound(48 * ratio));
        const QImage plain = art::render(art::Picture{art::Kind::Chip, 2}, pixels);
        const QImage ringed = art::render(art::Picture{art::Kind::Chip, 2, true}, pixels)
                                  .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(sameInsideCircle(plain.convertToFormat(QImage::Format_ARGB32), ringed,
                                 16 * ratio));
        // both bands as wide as the ratio makes them, solid but for their edges
        const int band = qFloor(art::focusMarkBand * ratio);
        const int rows = qCeil(2 * art::focusMarkBand * ratio) + 1;
        QVERIFY(countAtTop(ringed, rows, light) >= band - 1);
        QVERIFY(countAtTop(ringed, rows, dark) >= band - 1);
        QVERIFY(countAtTop(ringed, rows, light) + countAtTop(ringed, rows, dark) <= rows);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
