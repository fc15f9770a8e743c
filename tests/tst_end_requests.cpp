// SPDX-License-Identifier: GPL-3.0-or-later

// The installer that updates or removes the game asks an open game to end
// (on Windows by WM_CLOSE to the game's hidden window of the class
// "BlackJack.EndRequests") and waits for the program to end. Whatever is
// open then, the table, the side windows, or the out-of-money box that holds
// the others, every window closes as by its close box and the program ends
// with the last one, by itself. Elsewhere there is no such request.

#include "platform/platform.hpp"
#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"
#include "support/offscreen.hpp"
#include "support/table_fixture.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

enum class Open
{
    TableAlone,
    SideWindows,
    OutOfMoneyBox,
    WinnerWindow,
    AboutAloneAfterSalir,
};

// Sends the request as the installer does, from outside the game's event
// loop; false when the game has no window for it.
bool askToEnd()
{
#ifdef Q_OS_WIN
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"BlackJack.EndRequests", nullptr);
    return window && PostMessageW(window, WM_CLOSE, 0, 0);
#else
    return false;
#endif
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names.append(window->objectName());
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Open)

class TestEndRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef Q_OS_WIN
        QSKIP("Only the Windows game is asked to end by its installer");
#endif
        offscreen::dropRaiseNotices();
        // As the game's main() does.
        platform::acceptEndRequests([] { QApplication::closeAllWindows(); });
    }

    void everyWindowClosesAndTheProgramEnds_data()
    {
        QTest::addColumn<Open>("open");
        QTest::newRow("the table") << Open::TableAlone;
        QTest::newRow("the table, the Rules and About windows") << Open::SideWindows;
        QTest::newRow("the out-of-money box over the table") << Open::OutOfMoneyBox;
        QTest::newRow("the winner window beside the table") << Open::WinnerWindow;
        QTest::newRow("the About window, the table closed by Salir") << Open::AboutAloneAfterSalir;
    }
    void everyWindowClosesAndTheProgramEnds()
    {
        QFETCH(Open, open);
        TableFixture t;
        QVERIFY(QTest::qWaitForWindowExposed(t.table));
        switch (open) {
        case Open::TableAlone:
            break;
        case Open::SideWindows:
            frmRules::showWindow();
            frmAcerca::showWindow();
            break;
        case Open::OutOfMoneyBox:
            // The bankroll check, armed again as for a new hand, finds no money.
            t.setMoney(QStringLiteral("0"));
            t.table->Load();
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            break;
        case Open::WinnerWindow:
            t.setMoney(QStringLiteral("5000"));
            t.table->Load();
            QTRY_VERIFY(frmWinner::instance());
            break;
        case Open::AboutAloneAfterSalir:
            frmAcerca::showWindow();
            t.trigger("Exit");
            QTRY_VERIFY(!t.table);
            break;
        }
        const QStringList before = visibleWindows();
        QVERIFY2(!before.isEmpty(), "no window open before the request");

        // The program's own event loop, as in main(): it returns when the
        // last window has closed, or the request did not end the program.
        QVERIFY(askToEnd());
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, &giveUp, [] { QCoreApplication::exit(99); });
        giveUp.start(30000);
        const int status = QApplication::exec();
        giveUp.stop();
        offscreen::deletePendingWindows();
        QVERIFY2(status == 0, qPrintable(QStringLiteral("the program did not end; open: ") +
                                         visibleWindows().join(QStringLiteral(", ")) +
                                         QStringLiteral(" (before: ") +
                                         before.join(QStringLiteral(", ")) + QLatin1Char(')')));
        QCOMPARE(visibleWindows(), QStringList());
        QVERIFY(!t.table);
        QVERIFY(!frmRules::instance());
        QVERIFY(!frmAcerca::instance());
        QVERIFY(!frmWinner::instance());
    }
};

QTEST_MAIN(TestEndRequests)
#include "tst_end_requests.moc"
