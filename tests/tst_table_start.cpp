// SPDX-License-Identifier: GPL-3.0-or-later

// The card table as it opens: its elements, where they stand, what they hold,
// the menus, the keyboard, and the deck dealt into the card places.

#include "support/table_fixture.hpp"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

namespace {
QRect fromTwips(int x, int y, int w, int h)
{
    return {x / 15, y / 15, w / 15, h / 15};
}
} // namespace

class TestTableStart : public QObject
{
    Q_OBJECT

private slots:
    void opensWithMoneyAndNoBet()
    {
        TableFixture t;
        QCOMPARE(t.money(), QStringLiteral("300"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QCOMPARE(t.message(), QString());
        QCOMPARE(t.element<QLabel>("Label1")->text(), QStringLiteral("Tu dinero"));
        QCOMPARE(t.element<QLabel>("Label2")->text(), QStringLiteral("Apuestas"));
        QCOMPARE(t.button("cmd2")->text(), QStringLiteral("Repartir"));
        QCOMPARE(t.button("cmdHit")->text(), QStringLiteral("Pedir"));
        QCOMPARE(t.button("cmdStand")->text(), QStringLiteral("Parar"));
        QCOMPARE(t.button("cmdContinue")->text(), QStringLiteral("Continuar"));
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"})
            QVERIFY2(!t.enabled(name), name);
        for (int chip = 1; chip <= 5; ++chip)
            QVERIFY(t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled());
        for (const char *name : {"txtBet", "txtMoney"}) {
            QVERIFY(t.field(name)->isReadOnly());
            QVERIFY(t.field(name)->alignment() & Qt::AlignRight);
        }
        QCOMPARE(t.table->windowTitle(), QStringLiteral("Black Jack"));
        QVERIFY(!t.table->windowIcon().isNull());
    }

    void showsOnlyTheEmptyFirstPlaces()
    {
        TableFixture t;
        for (int i = 0; i <= 10; ++i) {
            const bool shown = i == 1 || i == 2 || i == 6 || i == 7;
            QCOMPARE(t.shown(i), shown);
            QCOMPARE(t.cardIn(i), 0);
        }
        QVERIFY(!t.cardBackShown());
        for (const char *name : {"Dealer1", "Dealer5", "Play1", "Play5", "txtDealer", "txtPlayer"}) {
            QVERIFY(t.field(name)->isHidden());
            QCOMPARE(t.field(name)->text(), QString());
        }
    }

    void armsTheBankrollCheckOnce()
    {
        TableFixture t;
        QTimer *check = t.timer("Timer");
        QVERIFY(check->isActive());
        QCOMPARE(check->interval(), 100);
        QTRY_VERIFY(!check->isActive());
        for (const char *name : {"tmrPlay", "tmrZarn"}) {
            QVERIFY(!t.timer(name)->isActive());
            QCOMPARE(t.timer(name)->interval(), 100);
        }
        QCOMPARE(t.deck->shuffles(), 1);
    }

    void placesElementsOnTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");

        QTest::newRow("felt") << "Image1" << fromTwips(0, 0, 10215, 6015);
        QTest::newRow("hole card") << "Dealer(1)" << fromTwips(480, 360, 1065, 1440);
        QTest::newRow("dealer 5th") << "Dealer(5)" << fromTwips(5280, 360, 1065, 1440);
        QTest::newRow("player 1st") << "Dealer(6)" << fromTwips(480, 3720, 1065, 1440);
        QTest::newRow("player 4th") << "Dealer(9)" << fromTwips(4080, 3720, 1065, 1440);
        QTest::newRow("spare place") << "Dealer(0)" << fromTwips(6360, 360, 1065, 1440);
        QTest::newRow("card back") << "imgZarn" << fromTwips(480, 360, 1065, 1440);
        QTest::newRow("value Dealer3") << "Dealer3" << fromTwips(3120, 0, 495, 285);
        QTest::newRow("value Play5") << "Play5" << fromTwips(5520, 3360, 495, 285);
        QTest::newRow("dealer total") << "txtDealer" << fromTwips(2880, 2160, 1095, 285);
        QTest::newRow("player total") << "txtPlayer" << fromTwips(5280, 5280, 1095, 285);
        QTest::newRow("Apuestas") << "Label2" << fromTwips(7800, 2040, 1575, 375);
        QTest::newRow("bet") << "txtBet" << fromTwips(7440, 2520, 2295, 375);
        QTest::newRow("Repartir") << "cmd2" << fromTwips(8040, 3000, 1215, 495);
        QTest::newRow("money") << "txtMoney" << fromTwips(6840, 3840, 1815, 375);
        QTest::newRow("Tu dinero") << "Label1" << fromTwips(8760, 3840, 1335, 375);
        QTest::newRow("chip 1") << "imgCoin1" << fromTwips(7560, 4560, 720, 720);
        QTest::newRow("chip 5") << "imgCoin2" << fromTwips(8760, 4560, 720, 720);
        QTest::newRow("chip 10") << "imgCoin3" << fromTwips(7080, 5280, 720, 720);
        QTest::newRow("chip 15") << "imgCoin4" << fromTwips(8160, 5280, 720, 720);
        QTest::newRow("chip 20") << "imgCoin5" << fromTwips(9120, 5280, 720, 720);
        QTest::newRow("message") << "lblMensaje" << fromTwips(600, 2520, 5775, 495);
        QTest::newRow("Pedir") << "cmdHit" << fromTwips(480, 5400, 1095, 495);
        QTest::newRow("Parar") << "cmdStand" << fromTwips(1680, 5400, 1095, 495);
        QTest::newRow("Continuar") << "cmdContinue" << fromTwips(2880, 5400, 1095, 495);
        // 3-pixel lines centred on their coordinates.
        QTest::newRow("line under dealer") << "Line1" << QRect(0, 127, 680, 3);
        QTest::newRow("line above player") << "Line2" << QRect(0, 239, 672, 3);
        QTest::newRow("line beside bets") << "Line4" << QRect(447, 128, 3, 112);
        QTest::newRow("line beside money") << "Line3" << QRect(447, 240, 3, 160);
    }
    void placesElementsOnTheTable()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        TableFixture t;
        QCOMPARE(t.element(name)->geometry(), rect);
    }

    void hasTheTablesClientArea()
    {
        TableFixture t;
        QCOMPARE(t.table->centralWidget()->size(), QSize(679, 400));
        QCOMPARE(t.table->centralWidget()->palette().color(QPalette::Window), QColor(0, 128, 0));
        const Qt::WindowFlags flags = t.table->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);

        // Asked to be maximised all the same (a screen reader can ask Windows
        // for it through UI Automation), the table goes back to its own size.
        const QSize size = t.table->size();
        t.table->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!t.table->isMaximized());
        QCOMPARE(t.table->size(), size);

        // Growing the window lays nothing out again.
        const QRect bet = t.field("txtBet")->geometry();
        t.table->resize(t.table->width() + 200, t.table->height() + 100);
        QCOMPARE(t.field("txtBet")->geometry(), bet);
        QCOMPARE(t.element("Image1")->size(), QSize(681, 401));
    }

    // The menu bar's height is final only when the window is shown (Windows
    // gives it the system's menu font then): the table under it stays whole.
    void keepsTheTableWholeUnderATallerMenuBar()
    {
        QPointer<frmZarn> table = new frmZarn;
        // Closed also when a check fails, so that no window is left open for
        // the tests after this one.
        const auto closeTable = qScopeGuard([&table] {
            if (table)
                table->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        const int usual = table->menuBar()->sizeHint().height();
        QFont large = table->menuBar()->font();
        large.setPixelSize(3 * QFontInfo(large).pixelSize());
        table->menuBar()->setFont(large);
        table->Load();
        QVERIFY(table->menuBar()->height() > usual);
        QCOMPARE(table->centralWidget()->size(), QSize(679, 400));
        QCOMPARE(table->centralWidget()->y(), table->menuBar()->height());
    }

    // With the fonts this machine really has, every caption fits its box,
    // the longest outcome sentences and large amounts included.
    void captionsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("Apuestas") << "Label2" << "Apuestas";
        QTest::newRow("Tu dinero") << "Label1" << "Tu dinero";
        QTest::newRow("Repartir") << "cmd2" << "Repartir";
        QTest::newRow("Pedir") << "cmdHit" << "Pedir";
        QTest::newRow("Parar") << "cmdStand" << "Parar";
        QTest::newRow("Continuar") << "cmdContinue" << "Continuar";
        QTest::newRow("nobody wins") << "lblMensaje" << "Nadie ganó, tienes 30 y el dealer tiene 26";
        QTest::newRow("lost") << "lblMensaje" << "Perdiste, tienes 30 y el dealer tiene 20";
        QTest::newRow("tie") << "lblMensaje" << "Empate, tienes 21 y el dealer tiene 21";
        QTest::newRow("money") << "txtMoney" << "4999.5";
        QTest::newRow("bet") << "txtBet" << "12345.5";
    }
    void captionsFitTheirBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TableFixture t;
        QWidget *box = t.element(name);
        const QFontMetrics metrics(box->font());
        // Room left for a field's frame or a button's bevel.
        const int margin = qobject_cast<QLabel *>(box) ? 0 : 8;
        QVERIFY2(metrics.horizontalAdvance(text) <= box->width() - margin,
                 qPrintable(QStringLiteral("%1 px in %2 px").arg(metrics.horizontalAdvance(text)).arg(box->width())));
        QVERIFY(metrics.height() <= box->height());
    }

    void stacksFeltBehindAndCardBackOverHoleCard()
    {
        TableFixture t;
        const QObjectList stack = t.table->centralWidget()->children();
        const auto depth = [&](const QString &name) { return stack.indexOf(t.element(name)); };
        QCOMPARE(depth("Image1"), 0);
        QVERIFY(depth("imgZarn") > depth("Dealer(1)"));
        QVERIFY(depth("Line1") > depth("Image1"));
    }

    void hasTheMenus_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");

        QTest::newRow("new game") << "NewGame" << "Game" << "Juego Nuevo" << QKeySequence(Qt::Key_F2);
        QTest::newRow("exit") << "Exit" << "Game" << "Salir" << QKeySequence(Qt::CTRL | Qt::Key_X);
        QTest::newRow("rules") << "Reglasz" << "Help" << "Reglas" << QKeySequence();
        QTest::newRow("about") << "About" << "Help" << "Acerca de" << QKeySequence();
    }
    void hasTheMenus()
    {
        QFETCH(QString, action);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        TableFixture t;
        auto *a = t.element<QAction>(action);
        auto *m = t.element<QMenu>(menu);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QVERIFY(m->actions().contains(a));
        QCOMPARE(t.element<QMenu>("Game")->title(), QStringLiteral("Juego"));
        QCOMPARE(t.element<QMenu>("Help")->title(), QStringLiteral("Ayuda"));
        QVERIFY(t.table->menuBar()->actions().contains(m->menuAction()));
    }

    void startsWithFocusInMoneyAndTabsInOrder()
    {
        TableFixture t;
        t.table->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.table));
        QCOMPARE(QApplication::focusWidget(), t.field("txtMoney"));

        // With the buttons enabled the tab order runs Repartir, Pedir, Parar,
        // money, bet, Continuar.
        const char *order[] = {"cmd2", "cmdHit", "cmdStand", "txtMoney", "txtBet", "cmdContinue"};
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"})
            t.button(name)->setEnabled(true);
        t.button("cmd2")->setFocus();
        for (int i = 1; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(order[i]));
        }
    }

    // Ctrl+X is "Salir", even when the focus sits in the read-only money
    // field, which has nothing to cut.
    void ctrlXClosesTableFromMoneyField()
    {
        TableFixture t;
        t.table->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.table));
        QCOMPARE(QApplication::focusWidget(), t.field("txtMoney"));
        t.field("txtMoney")->selectAll();
        QTest::keyClick(t.field("txtMoney"), Qt::Key_X, Qt::ControlModifier);
        QVERIFY(t.table.isNull() || !t.table->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(t.table.isNull());
    }

    // "Salir" unloads the table, and with its last window gone the program ends.
    void exitEndsTheProgram()
    {
        TableFixture t;
        QTimer::singleShot(0, t.table, [&t] { t.trigger("Exit"); });
        QTimer guard; // ends a program that failed to end by itself
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(t.table.isNull());
    }

    void clicksOnCardsLabelsAndFieldsDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("card place") << "Dealer(6)";
        QTest::newRow("empty place") << "Dealer(1)";
        QTest::newRow("label") << "Label1";
        QTest::newRow("message") << "lblMensaje";
        QTest::newRow("money") << "txtMoney";
        QTest::newRow("bet") << "txtBet";
        QTest::newRow("felt") << "Image1";
    }
    void clicksOnCardsLabelsAndFieldsDoNothing()
    {
        QFETCH(QString, name);
        TableFixture t;
        QWidget *target = t.element(name);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QTest::keyClicks(t.field("txtMoney"), QStringLiteral("99"));
        QCOMPARE(t.money(), QStringLiteral("300"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QVERIFY(!t.enabled("cmd2"));
        QCOMPARE(t.message(), QString());
    }

    // A scripted deck: ten calls deal the first ten cards of the shuffle into
    // places 1 to 10, in order, and leave whether a place is shown alone.
    void dealsTheShuffledOrderIntoThePlaces()
    {
        const std::vector<int> chosen{52, 1, 13, 27, 40, 14, 26, 39, 7, 20};
        TableFixture t({chosen});
        for (int i = 0; i < 10; ++i)
            t.table->DealNextCard();
        for (int i = 1; i <= 10; ++i)
            QCOMPARE(t.cardIn(i), chosen[i - 1]);
        QVERIFY(t.shown(1) && !t.shown(3));
        // Nothing ever shows at the spare place's position beside the dealer's row.
        QCOMPARE(t.cardIn(0), 0);
        QVERIFY(!t.shown(0));
        for (const CardPlace *p : t.table->findChildren<CardPlace *>())
            QVERIFY(p->isHidden() || p->x() < 424);

        // A fresh shuffle starts again at place 1.
        t.deck->addHand({5, 6});
        t.table->Shuffle();
        t.table->DealNextCard();
        QCOMPARE(t.cardIn(1), 5);
        QCOMPARE(t.cardIn(2), 1);
    }

    // Two tables on the game's own generator deal different hands.
    void defaultShufflesDiffer()
    {
        auto *first = new frmZarn;
        auto *second = new frmZarn;
        first->Load();
        second->Load();
        for (int i = 0; i < 10; ++i) {
            first->DealNextCard();
            second->DealNextCard();
        }
        std::vector<int> a, b;
        for (int i = 1; i <= 10; ++i) {
            a.push_back(first->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i))->deckIndex());
            b.push_back(second->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i))->deckIndex());
        }
        QVERIFY(a != b);
        std::sort(a.begin(), a.end());
        QVERIFY(std::adjacent_find(a.begin(), a.end()) == a.end());
        first->close();
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestTableStart)
#include "tst_table_start.moc"
