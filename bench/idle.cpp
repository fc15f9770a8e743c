// SPDX-License-Identifier: GPL-3.0-or-later

// Idle cost: while the table waits for a bet, nothing should run. Checked
// twice, on a freshly opened table and after a whole hand and "Continuar",
// each time once the bankroll check has had its tick: which of the table's
// timers are still active, and over one second of idle event loop, how many
// timer events and paints arrive (anywhere in the program) and how much CPU
// time the process uses.
//
// Prints "RESULT <name> <value>" lines, and the receivers of any timer event.

#include "table/table_window.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Counts what reaches any object while it is installed, except the timer
// that ends the measured second.
class EventCounter : public QObject
{
public:
    explicit EventCounter(const QObject *own) : m_own(own) {}

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (receiver == m_own)
            return false;
        if (event->type() == QEvent::Timer) {
            ++timerEvents;
            const QString name = QStringLiteral("%1 \"%2\"")
                                     .arg(QString::fromLatin1(receiver->metaObject()->className()),
                                          receiver->objectName());
            ++receivers[name];
        } else if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }

    int timerEvents = 0;
    int paints = 0;
    QMap<QString, int> receivers;

private:
    const QObject *m_own;
};

bool waitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void measureIdle(frmZarn *table, const char *when)
{
    QTimer *check = table->findChild<QTimer *>(QStringLiteral("Timer"));
    if (!waitUntil([check] { return !check->isActive(); }))
        std::printf("the bankroll check never ran (%s)\n", when);

    int activeTimers = 0;
    for (const QTimer *timer : table->findChildren<QTimer *>())
        if (timer->isActive()) {
            ++activeTimers;
            std::printf("  active while waiting for a bet (%s): %s\n", when,
                        qPrintable(timer->objectName()));
        }

    QTimer end;
    end.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    EventCounter counter(&end);
    qApp->installEventFilter(&counter);
    const double cpuBefore = cpuMilliseconds();
    end.start(1000);
    loop.exec();
    const double cpuUsed = cpuMilliseconds() - cpuBefore;
    qApp->removeEventFilter(&counter);

    for (auto it = counter.receivers.cbegin(); it != counter.receivers.cend(); ++it)
        std::printf("  timer events while idle (%s): %d to %s\n", when, it.value(),
                    qPrintable(it.key()));
    std::printf("RESULT idle_%s_active_timers %d\n", when, activeTimers);
    std::printf("RESULT idle_%s_timer_events %d\n", when, counter.timerEvents);
    std::printf("RESULT idle_%s_paints %d\n", when, counter.paints);
    std::printf("RESULT idle_%s_cpu_ms %.1f\n", when, cpuUsed);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto *table = new frmZarn;
    table->Load();
    // As on a desktop: the table is the active window and its field has the focus.
    QApplication::setActiveWindow(table);
    measureIdle(table, "start");

    const auto button = [table](const char *name) {
        return table->findChild<QPushButton *>(QLatin1String(name));
    };
    QWidget *chip = table->findChild<QWidget *>(QStringLiteral("imgCoin3"));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    button("cmd2")->click();
    button("cmdHit")->click();
    button("cmdStand")->click();
    // The second settlement pass comes from tmrZarn in its own time.
    QTimer *secondPass = table->findChild<QTimer *>(QStringLiteral("tmrZarn"));
    if (!waitUntil([secondPass] { return !secondPass->isActive(); }))
        std::printf("the second settlement pass never ran\n");
    button("cmdContinue")->click();
    measureIdle(table, "after_hand");

    table->close();
    return 0;
}
