// SPDX-License-Identifier: GPL-3.0-or-later

// Windows that come and go: each side window opened and closed a few hundred
// times, the table opened and closed a few dozen times in every state a player
// can close it in, and hundreds of hands at one table. None of it may leave a
// widget behind; the sanitizer build also checks that no memory leaks.

#include "support/offscreen.hpp"
#include "support/table_fixture.hpp"

#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

// Flushes deferred deletions before counting, so windows that were closed but not yet destroyed do
// not count as live widgets.
qsizetype liveWidgets()
{
    offscreen::deletePendingWindows();
    return QApplication::allWidgets().size();
}

// Maps a window name to that window's current instance, which cleanup expects to be null once the
// window is gone; any name other than frmWinner or frmRules falls through to frmAcerca.
QWidget *openSideWindow(const QString &name)
{
    if (name == QLatin1String("frmWinner"))
        return frmWinner::instance();
    if (name == QLatin1String("frmRules"))
        return frmRules::instance();
    return frmAcerca::instance();
}

// How a side window is shown: Directly calls the window's own showWindow, TableMenu triggers the
// matching action on a table's menu.
enum class Opener
{
    Directly,
    TableMenu
};
// How a side window is closed: CloseBox calls close() on it, OwnButton clicks its own accept
// button with the mouse.
enum class Closer
{
    CloseBox,
    OwnButton
};

// Each value is a point in play at which the table gets closed; tableOpenedAndClosed reaches each
// one with its own sequence of chips and button clicks.
enum class TableState
{
    JustOpened,
    ChipsPlaced,
    PlayersTurn,
    BetweenSettlementPasses,
    Settled,
    OutOfMoneyBoxOpen,
    SideWindowsOpen,
};

// Dealer 10 + 8, player 10 + 9 and then 5: the player's turn can last, and
// a stand on 19 is settled as a win.
const std::vector<int> hand{card(13, 'D'), card(8, 'D'),  card(10, 'H'), card(10, 'S'),
                            card(11, 'H'), card(10, 'C'), card(9, 'C'),  card(5, 'S'),
                            card(2, 'H'),  card(3, 'H')};

} // namespace

// These declarations let the enums be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Closer)
Q_DECLARE_METATYPE(TableState)

class TestLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { offscreen::dropRaiseNotices(); }

    // Runs after every data row: it closes whatever is still open and then requires all three side
    // windows to be gone, so a window left by one row fails that row instead of skewing the next
    // row's baseline.
    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        offscreen::deletePendingWindows();
        QVERIFY(!frmWinner::instance());
        QVERIFY(!frmRules::instance());
        QVERIFY(!frmAcerca::instance());
    }

    void sideWindowOpenedAndClosed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<Closer>("closer");

        QTest::newRow("winner, close box") << "frmWinner" << Opener::Directly << Closer::CloseBox;
        QTest::newRow("winner, Aceptar") << "frmWinner" << Opener::Directly << Closer::OwnButton;
        QTest::newRow("rules from the menu, close box")
            << "frmRules" << Opener::TableMenu << Closer::CloseBox;
        QTest::newRow("rules from the menu, Aceptar")
            << "frmRules" << Opener::TableMenu << Closer::OwnButton;
        QTest::newRow("about from the menu, Aceptar")
            << "frmAcerca" << Opener::TableMenu << Closer::OwnButton;
        // Opened directly and shut with close() from code, not by any click from the player.
        QTest::newRow("about, closed by the program")
            << "frmAcerca" << Opener::Directly << Closer::CloseBox;
    }

    void sideWindowOpenedAndClosed()
    {
        QFETCH(QString, window);
        QFETCH(Opener, opener);
        QFETCH(Closer, closer);

        // A table is built only for rows that open the window from its menu; direct rows run
        // without one.
        std::unique_ptr<TableFixture> table;
        if (opener == Opener::TableMenu)
            table = std::make_unique<TableFixture>();
        const auto open = [&] {
            // The menu path triggers Reglasz for the rules window and About for anything else, so
            // the rows pair TableMenu only with frmRules and frmAcerca.
            if (opener == Opener::TableMenu)
                table->trigger(window == QLatin1String("frmRules") ? "Reglasz" : "About");
            else if (window == QLatin1String("frmWinner"))
                frmWinner::showWindow();
            else if (window == QLatin1String("frmRules"))
                frmRules::showWindow();
            else
                frmAcerca::showWindow();
            return openSideWindow(window);
        };
        const auto close = [&](QWidget *shown) {
            if (closer == Closer::CloseBox) {
                shown->close();
                return;
            }
            // The winner window's accept button is named Command1, the other windows' cmdOk.
            const char *button = window == QLatin1String("frmWinner") ? "Command1" : "cmdOk";
            auto *aceptar = shown->findChild<QPushButton *>(QLatin1String(button));
            QVERIFY(aceptar);
            QTest::mouseClick(aceptar, Qt::LeftButton, {}, aceptar->rect().center());
        };

        // The first window also sets up what every later one shares (fonts,
        // style, painted pictures); the count starts after it.
        QWidget *first = open();
        QVERIFY(first);
        close(first);
        // Taken after one full open and close, so the count already includes whatever the first
        // window set up once for all later ones.
        const qsizetype baseline = liveWidgets();

        for (int round = 0; round < 300; ++round) {
            QWidget *shown = open();
            QVERIFY(shown);
            QVERIFY(shown->isVisible());
            // The QPointer turns null when the widget is destroyed, which shows that closing
            // really deleted it rather than hiding it.
            const QPointer<QWidget> watch(shown);
            close(shown);
            offscreen::deletePendingWindows();
            QVERIFY2(!watch, qPrintable(QStringLiteral("round %1").arg(round)));
            // After the close the window must also have cleared its instance, so the next round
            // builds a new one.
            QVERIFY(!openSideWindow(window));
        }
        // Three hundred rounds later the widget count must match the count after the first round:
        // no round left a widget behind.
        QCOMPARE(liveWidgets(), baseline);
    }

    void tableOpenedAndClosed_data()
    {
        QTest::addColumn<TableState>("state");
        QTest::addColumn<bool>("bySalir");

        QTest::newRow("just opened, Salir") << TableState::JustOpened << true;
        QTest::newRow("just opened, close box") << TableState::JustOpened << false;
        QTest::newRow("chips placed") << TableState::ChipsPlaced << true;
        QTest::newRow("player's turn") << TableState::PlayersTurn << false;
        QTest::newRow("between the settlement passes")
            << TableState::BetweenSettlementPasses << true;
        QTest::newRow("settled") << TableState::Settled << false;
        QTest::newRow("out-of-money box open") << TableState::OutOfMoneyBoxOpen << true;
        QTest::newRow("side windows open") << TableState::SideWindowsOpen << false;
    }

    void tableOpenedAndClosed()
    {
        QFETCH(TableState, state);
        QFETCH(bool, bySalir);

        const auto openAndClose = [&] {
            // Four copies of the scripted hand, more than any single state in the switch deals.
            auto deck = std::make_shared<ScriptedDeck>(std::deque<std::vector<int>>(4, hand));
            // Held by QPointer so that the check after closing can tell the table was destroyed.
            const QPointer<frmZarn> table = new frmZarn(ScriptedDeck::source(deck));
            table->Load();
            const auto click = [&table](const char *name) {
                table->findChild<QPushButton *>(QLatin1String(name))->click();
            };
            const auto chip = [&table](int number) {
                QWidget *c = table->findChild<QWidget *>(QStringLiteral("imgCoin%1").arg(number));
                QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
            };
            switch (state) {
            case TableState::JustOpened:
                break;
            case TableState::ChipsPlaced:
                chip(3);
                break;
            case TableState::PlayersTurn:
                chip(3);
                click("cmd2");
                click("cmdHit");
                break;
            // Stops after the stand, before the tmrZarn timer runs the second settlement pass.
            case TableState::BetweenSettlementPasses:
                chip(3);
                click("cmd2");
                click("cmdStand");
                break;
            case TableState::Settled:
                chip(3);
                click("cmd2");
                click("cmdStand");
                // Fires the timer's timeout at once instead of waiting for it, finishing
                // settlement so the hand is settled before the close.
                QMetaObject::invokeMethod(table->findChild<QTimer *>(QStringLiteral("tmrZarn")),
                                          "timeout");
                break;
            case TableState::OutOfMoneyBoxOpen:
                // Setting the money to 0 and then running CheckBankroll leaves the table with no
                // money while it is closed.
                table->findChild<QLineEdit *>(QStringLiteral("txtMoney"))
                    ->setText(QStringLiteral("0"));
                table->CheckBankroll();
                break;
            case TableState::SideWindowsOpen:
                for (const char *name : {"Reglasz", "About"})
                    table->findChild<QAction *>(QLatin1String(name))->trigger();
                break;
            }
            // bySalir closes through the Exit menu action; otherwise the table is shut like the
            // window's close box.
            if (bySalir)
                table->findChild<QAction *>(QStringLiteral("Exit"))->trigger();
            else
                table->close();
            offscreen::deletePendingWindows();
            QVERIFY(!table);
            if (state == TableState::SideWindowsOpen) {
                // They are the player's own windows: they outlive the table.
                QVERIFY(frmRules::instance());
                QVERIFY(frmAcerca::instance());
                // Closed here so every round starts with no side window open and cleanup's checks
                // hold.
                frmRules::instance()->close();
                frmAcerca::instance()->close();
            }
        };

        openAndClose();
        // A failed QVERIFY inside the lambda only returns from the lambda, so the test checks for
        // failure itself and stops.
        if (QTest::currentTestFailed())
            return;
        // Counted after a first open and close, like the side-window test, and then every one of
        // the 40 rounds must come back to this count.
        const qsizetype baseline = liveWidgets();
        for (int round = 0; round < 40; ++round) {
            openAndClose();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(liveWidgets(), baseline);
        }
    }

    // Hundreds of hands at one table: resets hide and reuse the table's
    // elements, they never make new ones.
    void handsLeaveNothingBehind()
    {
        // Four hundred scripted hands, more than the 301 the test plays, so the deck never runs
        // out.
        TableFixture t(std::deque<std::vector<int>>(400, hand));
        QTimer *secondPass = t.timer("tmrZarn");
        const auto playHand = [&] {
            t.clickChip(1);
            t.click("cmd2");
            t.click("cmdStand");
            // Runs the second settlement pass at once instead of waiting for the timer, then
            // cmdContinue resets the table for the next hand.
            QMetaObject::invokeMethod(secondPass, "timeout");
            t.click("cmdContinue");
        };
        playHand();
        const qsizetype baseline = liveWidgets();
        for (int round = 0; round < 300; ++round)
            playHand();
        QCOMPARE(liveWidgets(), baseline);
        // Every hand was played out: each stand on 19 won the bet of 1.
        QCOMPARE(t.money(), QStringLiteral("601"));
    }
};

// Generates main, which creates the QApplication and runs every private slot of TestLifecycle.
QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
