// SPDX-License-Identifier: GPL-3.0-or-later

// Random play, and the table's odd corners.
//
// The soak clicks every chip, button and menu command at random, enabled or
// not, lets the timers tick, opens and closes the side windows, and after every
// single action checks what a player relies on: money that adds up, a bet that
// is back to 0 after every settlement, a hidden player total that counts the
// cards on the table, no card shown twice and no window twice. The odd-corner
// cases then drive, one by one, the moments random play reaches only by luck.
//
// A run is replayed with BLACKJACK_SOAK_SEED=<seed>; every failure names its
// seed, its step and the last actions before it.

#include "support/offscreen.hpp"
#include "support/table_fixture.hpp"

#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <array>
#include <numeric>
#include <optional>
#include <random>

namespace {

// --- The rules, worked out here from the deck order ---------------------------

int rankOf(int deckIndex)
{
    return (deckIndex - 1) % 13 + 1;
}

int suitOf(int deckIndex)
{
    return (deckIndex - 1) / 13;
}

// An Ace is worth 11 only as the first card of a hand (places 1 and 6).
double valueIn(int deckIndex, int place)
{
    const int rank = rankOf(deckIndex);
    if (rank == 1)
        return place == 1 || place == 6 ? 11 : 1;
    return std::min(rank, 10);
}

bool suitedAceFirst(int first, int second)
{
    return first >= 1 && second >= 1 && rankOf(first) == 1 && rankOf(second) >= 10 &&
           suitOf(first) == suitOf(second);
}

// --- Windows --------------------------------------------------------------------

const std::array<const char *, 5> windowKinds{"frmZarn", "frmWinner", "frmRules", "frmAcerca",
                                              "outOfMoney"};

int windowsNamed(const char *name)
{
    int count = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name))
            ++count;
    return count;
}

QMessageBox *outOfMoneyBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("outOfMoney"))
            return qobject_cast<QMessageBox *>(widget);
    return nullptr;
}

void closeEverySideWindow()
{
    for (QWidget *window : std::initializer_list<QWidget *>{
             frmWinner::instance(), frmRules::instance(), frmAcerca::instance()})
        if (window)
            window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A left click the way a player makes it: through the window, so that the
// out-of-money box's modality applies as it does on screen.
void playerClick(QWidget *widget)
{
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle)
        return;
    QTest::mouseClick(handle, Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

// Reads an amount field, which must hold a number.
std::optional<double> amountIn(const QLineEdit *field)
{
    bool ok = false;
    const double value = QLocale().toDouble(field->text(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// --- Random play ------------------------------------------------------------

// A deck order for each shuffle of the soak: uniformly random, but one hand in
// eight gets a suited Ace-first blackjack and one in eight gives the player small
// cards, so that bonuses and five-card hands come up in a few hundred actions.
std::vector<int> soakShuffle(std::mt19937_64 &random)
{
    std::vector<int> order(52);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), random);
    const auto putInPlace = [&order](int card, int place) {
        const auto at = std::find(order.begin(), order.end(), card);
        std::iter_swap(at, order.begin() + (place - 1));
    };
    switch (random() % 8) {
    case 0: {
        const int suitStart = int(random() % 4) * 13;
        putInPlace(suitStart + 1, 6);
        putInPlace(suitStart + 10 + int(random() % 4), 7);
        break;
    }
    case 1: {
        // Twos and threes: five of them total at most 14.
        std::vector<int> small{2, 15, 28, 41, 3, 16, 29, 42};
        std::shuffle(small.begin(), small.end(), random);
        for (int place = 6; place <= 10; ++place)
            putInPlace(small[place - 6], place);
        break;
    }
    default:
        break;
    }
    return order;
}

enum class Action
{
    Chip1,
    Chip2,
    Chip3,
    Chip4,
    Chip5,
    AllIn,
    Deal,
    Hit,
    Stand,
    Continue,
    NewGame,
    Exit,
    Rules,
    About,
    Winner,
    CloseSideWindow,
    CloseOutOfMoney,
    Tick,
    WaitForTick,
    WaitForQuiet,
    Events,
};

struct ActionKind
{
    Action action;
    const char *name;
    double weight;
};

// Betting and the hand's buttons come up most; resets, exits and windows now and then.
constexpr std::array<ActionKind, 21> actionKinds{{
    {Action::Chip1, "chip 1", 1.5},
    {Action::Chip2, "chip 5", 1.5},
    {Action::Chip3, "chip 10", 1.5},
    {Action::Chip4, "chip 15", 1.5},
    {Action::Chip5, "chip 20", 1.5},
    {Action::AllIn, "all in", 0.4},
    {Action::Deal, "Repartir", 4},
    {Action::Hit, "Pedir", 3},
    {Action::Stand, "Parar", 3},
    {Action::Continue, "Continuar", 4},
    {Action::NewGame, "Juego Nuevo", 0.5},
    {Action::Exit, "Salir", 0.08},
    {Action::Rules, "Reglas", 0.4},
    {Action::About, "Acerca de", 0.4},
    {Action::Winner, "winner window", 0.2},
    {Action::CloseSideWindow, "close a side window", 0.8},
    {Action::CloseOutOfMoney, "OK on the out-of-money box", 0.4},
    {Action::Tick, "tick of an active timer", 3},
    {Action::WaitForTick, "wait for a timer's tick", 0.8},
    {Action::WaitForQuiet, "wait for the bankroll check and second pass", 0.5},
    {Action::Events, "process events", 1},
}};

// One random player at one table (a new table after each "Salir"), with the
// book it keeps of the money.
class RandomPlayer
{
public:
    RandomPlayer(quint64 seed, int actions) : m_random(seed), m_actions(actions) { openTable(); }

    Action pick()
    {
        std::vector<double> weights;
        for (const ActionKind &kind : actionKinds)
            weights.push_back(kind.weight);
        std::discrete_distribution<int> choose(weights.begin(), weights.end());
        return actionKinds[choose(m_random)].action;
    }

    void perform(Action action)
    {
        m_trail.push_back(QString::fromLatin1(nameOf(action)));
        if (m_trail.size() > 12)
            m_trail.erase(m_trail.begin());

        TableFixture &t = *m_table;
        switch (action) {
        case Action::Chip1:
        case Action::Chip2:
        case Action::Chip3:
        case Action::Chip4:
        case Action::Chip5:
            playerClick(t.element(QStringLiteral("imgCoin%1").arg(int(action) + 1)));
            break;
        case Action::AllIn:
            // The whole money in 20s, then 1s: a loss leaves exactly 0.
            for (const auto &[chip, value] : {std::pair{5, 20.0}, std::pair{1, 1.0}}) {
                while (t.moneyAmount() >= value) {
                    const QString before = t.money();
                    playerClick(t.element(QStringLiteral("imgCoin%1").arg(chip)));
                    if (t.money() == before)
                        break; // the chips are disabled, or a box is in the way
                }
            }
            break;
        case Action::Deal:
            playerClick(t.button("cmd2"));
            break;
        case Action::Hit:
            playerClick(t.button("cmdHit"));
            break;
        case Action::Stand:
            playerClick(t.button("cmdStand"));
            break;
        case Action::Continue:
            playerClick(t.button("cmdContinue"));
            break;
        case Action::NewGame:
            t.trigger("NewGame");
            break;
        case Action::Exit:
            t.trigger("Exit");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_tableClosed = !t.table;
            break;
        case Action::Rules:
            t.trigger("Reglasz");
            break;
        case Action::About:
            t.trigger("About");
            break;
        case Action::Winner:
            frmWinner::showWindow();
            break;
        case Action::CloseSideWindow:
            closeASideWindow();
            break;
        case Action::CloseOutOfMoney:
            if (QMessageBox *box = outOfMoneyBox())
                playerClick(box->button(QMessageBox::Ok));
            break;
        case Action::Tick:
            tickAnActiveTimer();
            break;
        case Action::WaitForTick:
            waitForATick();
            break;
        case Action::WaitForQuiet:
            (void)QTest::qWaitFor(
                [&t] { return !t.timer("Timer")->isActive() && !t.timer("tmrZarn")->isActive(); },
                1000);
            break;
        case Action::Events:
            QCoreApplication::processEvents();
            break;
        }
    }

    // The first broken promise after `action`, or an empty string.
    QString check(Action action)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *kind : windowKinds)
            if (windowsNamed(kind) > 1)
                return QStringLiteral("%1 windows named %2").arg(windowsNamed(kind)).arg(kind);

        if (action == Action::Exit) {
            if (!m_tableClosed)
                return QStringLiteral("\"Salir\" left the table open");
            if (windowsNamed("frmZarn") != 0 || windowsNamed("outOfMoney") != 0)
                return QStringLiteral("the closed table left a window behind");
            openTable();
            return checkFreshGame(true);
        }

        TableFixture &t = *m_table;
        if (QMessageBox *box = outOfMoneyBox()) {
            ++m_stepsBehindBox;
            m_boxesSeen += box != m_lastBox;
            m_lastBox = box;
        }
        const std::optional<double> money = amountIn(t.field("txtMoney"));
        const std::optional<double> bet = amountIn(t.field("txtBet"));
        if (!money || !bet)
            return QStringLiteral("money \"%1\" or bet \"%2\" is not a number")
                .arg(t.money(), t.bet());
        if (*money < 0 || *bet < 0)
            return QStringLiteral("money %1, bet %2").arg(t.money(), t.bet());
        const double total = *money + *bet;

        if (QString fault = checkCards(); !fault.isEmpty())
            return fault;

        if (action == Action::NewGame) {
            m_handOpen = false;
            m_total = 300;
            return checkFreshGame(false);
        }

        const bool playersTurn =
            t.enabled("cmdHit") || t.enabled("cmdStand") || t.timer("tmrPlay")->isActive();
        const bool settled = t.enabled("cmdContinue");
        if (settled && t.bet() != QLatin1String("0"))
            return QStringLiteral("bet %1 after the settlement").arg(t.bet());

        if (playersTurn) {
            if (QString fault = checkPlayersTurn(); !fault.isEmpty())
                return fault;
            if (!m_handOpen) {
                if (action != Action::Deal)
                    return QStringLiteral("a player's turn began without \"Repartir\"");
                // This action dealt a hand.
                m_handOpen = true;
                m_handTotal = total;
                m_handBet = *bet;
                m_handBonus = suitedAceFirst(t.cardIn(6), t.cardIn(7));
                ++m_deals;
                m_bonuses += m_handBonus;
            }
        }

        if (m_handOpen && !playersTurn) {
            if (!settled)
                return QStringLiteral("the player's turn ended without a settlement");
            m_handOpen = false;
            ++m_settlements;
            // The money gets back nothing, the bet or twice the bet, plus 2.5
            // times the bet for a suited Ace-first hand.
            const double bonus = m_handBonus ? 2.5 * m_handBet : 0;
            bool allowed = false;
            for (double payout : {0.0, m_handBet, 2 * m_handBet})
                allowed = allowed || total == m_handTotal - m_handBet + payout + bonus;
            if (!allowed)
                return QStringLiteral("money + bet went from %1 to %2 on a bet of %3%4")
                    .arg(m_handTotal)
                    .arg(total)
                    .arg(m_handBet)
                    .arg(m_handBonus ? QStringLiteral(" with the bonus") : QString());
            m_total = total;
            return {};
        }

        const double expected = m_handOpen ? m_handTotal : m_total;
        if (total != expected)
            return QStringLiteral("money + bet moved from %1 to %2 outside a settlement")
                .arg(expected)
                .arg(total);
        return {};
    }

    QString trail() const { return m_trail.join(QStringLiteral(", ")); }

    QString summary() const
    {
        return QStringLiteral("%1 actions: %2 hands dealt, %3 settled, %4 with the bonus, "
                              "%5 tables, %6 out-of-money boxes open for %7 actions")
            .arg(m_actions)
            .arg(m_deals)
            .arg(m_settlements)
            .arg(m_bonuses)
            .arg(m_tables)
            .arg(m_boxesSeen)
            .arg(m_stepsBehindBox);
    }

    int deals() const { return m_deals; }
    int settlements() const { return m_settlements; }

private:
    static const char *nameOf(Action action)
    {
        for (const ActionKind &kind : actionKinds)
            if (kind.action == action)
                return kind.name;
        return "?";
    }

    void openTable()
    {
        // One deck order per shuffle; a table cannot shuffle more often than
        // once per action, plus once as it opens.
        std::deque<std::vector<int>> orders;
        for (int i = 0; i <= m_actions + 1; ++i)
            orders.push_back(soakShuffle(m_random));
        m_table.reset();
        m_table = std::make_unique<TableFixture>(std::move(orders));
        m_tableClosed = false;
        m_handOpen = false;
        m_total = 300;
        ++m_tables;
    }

    // A new table shows its four empty first places; a new game on a used
    // table shows none.
    QString checkFreshGame(bool newTable) const
    {
        if (m_table->money() != QLatin1String("300") || m_table->bet() != QLatin1String("0"))
            return QStringLiteral("a new game holds money %1 and bet %2")
                .arg(m_table->money(), m_table->bet());
        for (int i = 1; i <= 10; ++i) {
            const bool emptyFirstPlace = newTable && (i == 1 || i == 2 || i == 6 || i == 7);
            if (m_table->shown(i) != emptyFirstPlace)
                return QStringLiteral("place %1 is %2 in a new game")
                    .arg(i)
                    .arg(m_table->shown(i) ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
        for (const char *name : {"cmdHit", "cmdStand", "cmdContinue"})
            if (m_table->enabled(name))
                return QStringLiteral("%1 is enabled in a new game").arg(name);
        return {};
    }

    // No card twice on the table.
    QString checkCards() const
    {
        std::array<int, 53> seenIn{};
        for (int i = 1; i <= 10; ++i) {
            if (!m_table->shown(i))
                continue;
            const int card = m_table->cardIn(i);
            if (card == 0)
                continue;
            if (seenIn[card])
                return QStringLiteral("card %1 is shown in places %2 and %3")
                    .arg(card)
                    .arg(seenIn[card])
                    .arg(i);
            seenIn[card] = i;
        }
        return {};
    }

    // The player holds 2 to 5 cards and the hidden total counts exactly those.
    QString checkPlayersTurn() const
    {
        const TableFixture &t = *m_table;
        for (const char *name : {"cmd2", "cmdContinue"})
            if (t.enabled(name))
                return QStringLiteral("%1 is enabled during the player's turn").arg(name);
        for (int chip = 1; chip <= 5; ++chip)
            if (t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled())
                return QStringLiteral("chip %1 is enabled during the player's turn").arg(chip);
        int cards = 0;
        double sum = 0;
        for (int i = 6; i <= 10; ++i) {
            if (!t.shown(i))
                continue;
            ++cards;
            sum += valueIn(t.cardIn(i), i);
        }
        if (cards < 2 || cards > 5)
            return QStringLiteral("the player is shown %1 cards").arg(cards);
        if (amountIn(t.field("txtPlayer")) != sum)
            return QStringLiteral("the player's total reads %1 for cards worth %2")
                .arg(t.field("txtPlayer")->text())
                .arg(sum);
        return {};
    }

    void closeASideWindow()
    {
        std::vector<QWidget *> open;
        for (QWidget *window : std::initializer_list<QWidget *>{
                 frmWinner::instance(), frmRules::instance(), frmAcerca::instance()})
            if (window)
                open.push_back(window);
        if (open.empty())
            return;
        QWidget *window = open[m_random() % open.size()];
        // Half the time by the close box, half by the window's own button.
        if (m_random() % 2) {
            window->close();
            return;
        }
        const auto buttons = window->findChildren<QPushButton *>();
        for (QPushButton *button : buttons)
            if (button->objectName() == QLatin1String("cmdOk") ||
                button->objectName() == QLatin1String("Command1")) {
                playerClick(button);
                return;
            }
    }

    std::vector<QTimer *> activeTimers() const
    {
        std::vector<QTimer *> active;
        for (const char *name : {"Timer", "tmrPlay", "tmrZarn"})
            if (QTimer *timer = m_table->timer(name); timer->isActive())
                active.push_back(timer);
        return active;
    }

    // What the event loop does when an active timer is due, without waiting.
    void tickAnActiveTimer()
    {
        const std::vector<QTimer *> active = activeTimers();
        if (active.empty())
            return;
        if (!QMetaObject::invokeMethod(active[m_random() % active.size()], "timeout"))
            qFatal("a timer's tick cannot be sent");
    }

    void waitForATick()
    {
        const std::vector<QTimer *> active = activeTimers();
        if (active.empty()) {
            QCoreApplication::processEvents();
            return;
        }
        const QPointer<QTimer> timer = active[m_random() % active.size()];
        QSignalSpy ticks(timer.data(), &QTimer::timeout);
        (void)QTest::qWaitFor([&] { return !timer || ticks.count() > 0; }, 1000);
    }

    std::mt19937_64 m_random;
    int m_actions;
    std::unique_ptr<TableFixture> m_table;
    QStringList m_trail;
    bool m_tableClosed = false;

    // The book: money + bet between hands, and at the deal of the open hand.
    double m_total = 300;
    bool m_handOpen = false;
    double m_handTotal = 0;
    double m_handBet = 0;
    bool m_handBonus = false;

    int m_deals = 0;
    int m_settlements = 0;
    int m_bonuses = 0;
    int m_tables = 0;
    int m_boxesSeen = 0;
    int m_stepsBehindBox = 0;
    QPointer<QMessageBox> m_lastBox;
};

// --- Fixed hands for the odd corners ------------------------------------------

// Dealer 10 + 8 with tens to draw, player 10 + 9 with 5, 2, 3 to come: standing
// at 19 the dealer draws a ten and passes 21; one "Pedir" takes the player to 24.
const std::vector<int> playerWins{card(13, 'D'), card(8, 'D'),  card(10, 'H'), card(10, 'S'),
                                  card(11, 'H'), card(10, 'C'), card(9, 'C'),  card(5, 'S'),
                                  card(2, 'H'),  card(3, 'H')};
// The player holds five small cards, 2 + 2 + 3 + 3 + 4 = 14; the dealer holds
// 10 + 2 and passes 21 on a ten.
const std::vector<int> fiveSmallCards{card(13, 'D'), card(2, 'H'), card(10, 'H'), card(10, 'S'),
                                      card(11, 'H'), card(2, 'C'), card(2, 'D'),  card(3, 'C'),
                                      card(3, 'D'),  card(4, 'C')};
// Ace and Queen of hearts for the player; the dealer holds 10 + 7 and draws a ten.
const std::vector<int> suitedBlackjack{card(10, 'D'), card(7, 'S'), card(10, 'S'), card(5, 'C'),
                                       card(6, 'C'),  card(1, 'H'), card(12, 'H'), card(4, 'D'),
                                       card(2, 'S'),  card(3, 'S')};
// The player stands on 12 against the dealer's 20 and loses.
const std::vector<int> playerLoses{card(13, 'D'), card(10, 'S'), card(4, 'H'), card(5, 'H'),
                                   card(6, 'H'),  card(10, 'C'), card(2, 'C'), card(9, 'S'),
                                   card(8, 'S'),  card(7, 'S')};

std::deque<std::vector<int>> repeated(const std::vector<int> &hand, int times = 12)
{
    return std::deque<std::vector<int>>(times, hand);
}

enum class Phase
{
    BeforeFirstCheck,
    ChipsPlaced,
    PlayersTurn,
    OverTwentyOneBeforeAutoStand,
    FiveCardsBeforeAutoStand,
    BetweenSettlementPasses,
    Settled,
    OutOfMoneyBoxOpen,
    WinnerWindowOpen,
};

} // namespace

Q_DECLARE_METATYPE(Phase)

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { offscreen::dropRaiseNotices(); }

    void cleanup()
    {
        closeEverySideWindow();
        QCOMPARE(windowsNamed("frmZarn"), 0);
    }

    void randomPlay_data()
    {
        QTest::addColumn<quint64>("seed");
        if (const QByteArray replay = qgetenv("BLACKJACK_SOAK_SEED"); !replay.isEmpty()) {
            QTest::newRow("replayed seed") << replay.toULongLong();
            return;
        }
        QTest::newRow("seed 1") << quint64(1);
        QTest::newRow("seed 20240611") << quint64(20240611);
        // New ground on every run; the seed is printed to replay it.
        QTest::newRow("fresh seed") << quint64(std::random_device{}());
    }

    void randomPlay()
    {
        QFETCH(quint64, seed);
        constexpr int actions = 1000;
        qInfo("soak seed %llu (replay with BLACKJACK_SOAK_SEED=%llu)", seed, seed);
        RandomPlayer player(seed, actions);
        for (int step = 1; step <= actions; ++step) {
            const Action action = player.pick();
            player.perform(action);
            const QString fault = player.check(action);
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("seed %1, step %2: %3\n   after: %4")
                                    .arg(seed)
                                    .arg(step)
                                    .arg(fault, player.trail())));
        }
        qInfo("%s", qPrintable(player.summary()));
        // A soak that never played a hand proves nothing.
        QVERIFY2(player.deals() > 0 && player.settlements() > 0, qPrintable(player.summary()));
    }

    void newGameInEveryPhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::newRow("before the first bankroll check") << Phase::BeforeFirstCheck;
        QTest::newRow("chips placed") << Phase::ChipsPlaced;
        QTest::newRow("player's turn") << Phase::PlayersTurn;
        QTest::newRow("over 21, before the automatic stand") << Phase::OverTwentyOneBeforeAutoStand;
        QTest::newRow("five cards, before the automatic stand") << Phase::FiveCardsBeforeAutoStand;
        QTest::newRow("between the two settlement passes") << Phase::BetweenSettlementPasses;
        QTest::newRow("settled") << Phase::Settled;
        QTest::newRow("out-of-money box open") << Phase::OutOfMoneyBoxOpen;
        QTest::newRow("winner window open") << Phase::WinnerWindowOpen;
    }

    void newGameInEveryPhase()
    {
        QFETCH(Phase, phase);
        TableFixture t(
            repeated(phase == Phase::FiveCardsBeforeAutoStand ? fiveSmallCards : playerWins));
        switch (phase) {
        case Phase::BeforeFirstCheck:
            QVERIFY(t.timer("Timer")->isActive());
            break;
        case Phase::ChipsPlaced:
            t.placeBet({3, 5});
            break;
        case Phase::PlayersTurn:
            t.placeBet({3});
            t.click("cmd2");
            t.click("cmdHit");
            break;
        case Phase::OverTwentyOneBeforeAutoStand:
            t.placeBet({3});
            t.click("cmd2");
            t.click("cmdHit");
            QCOMPARE(t.field("txtPlayer")->text(), QStringLiteral("24"));
            QVERIFY(t.enabled("cmdStand"));
            break;
        case Phase::FiveCardsBeforeAutoStand:
            t.placeBet({3});
            t.click("cmd2");
            for (int hit = 0; hit < 3; ++hit)
                t.click("cmdHit");
            QVERIFY(t.shown(10));
            QVERIFY(t.enabled("cmdStand"));
            break;
        case Phase::BetweenSettlementPasses:
            t.placeBet({3});
            t.click("cmd2");
            t.click("cmdStand");
            QVERIFY(t.timer("tmrZarn")->isActive());
            break;
        case Phase::Settled:
            t.placeBet({3});
            t.click("cmd2");
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
            break;
        case Phase::OutOfMoneyBoxOpen:
            t.setMoney(QStringLiteral("0"));
            QTRY_VERIFY(outOfMoneyBox());
            break;
        case Phase::WinnerWindowOpen:
            t.setMoney(QStringLiteral("5000"));
            QTRY_VERIFY(frmWinner::instance());
            break;
        }

        t.trigger("NewGame");
        const auto checkFreshTable = [&t] {
            QCOMPARE(t.money(), QStringLiteral("300"));
            QCOMPARE(t.bet(), QStringLiteral("0"));
            QCOMPARE(t.message(), QString());
            for (int i = 1; i <= 10; ++i)
                QVERIFY2(!t.shown(i), qPrintable(QStringLiteral("place %1").arg(i)));
            QVERIFY(!t.cardBackShown());
            for (const char *name : {"cmdHit", "cmdStand", "cmdContinue"})
                QVERIFY2(!t.enabled(name), name);
            for (int chip = 1; chip <= 5; ++chip)
                QVERIFY(t.element(QStringLiteral("imgCoin%1").arg(chip))->isEnabled());
            QVERIFY(!t.timer("tmrPlay")->isActive());
            QVERIFY(!t.timer("tmrZarn")->isActive());
        };
        checkFreshTable();
        if (QTest::currentTestFailed())
            return;

        // Nothing of the old hand reaches the new game once the bankroll check
        // has run, 100 ms after the reset.
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        checkFreshTable();
        if (QTest::currentTestFailed())
            return;
        for (const char *kind : windowKinds)
            QVERIFY2(windowsNamed(kind) <= 1, kind);

        // And the new game plays like any other: a win on a bet of 10.
        if (QMessageBox *box = outOfMoneyBox())
            box->button(QMessageBox::Ok)->click();
        t.placeBet({3});
        t.click("cmd2");
        const int playerCards = phase == Phase::FiveCardsBeforeAutoStand ? 5 : 2;
        for (int hit = 2; hit < playerCards; ++hit)
            t.click("cmdHit");
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QCOMPARE(t.money(), QStringLiteral("310"));
    }

    // "Continuar" inside the 100 ms between the two settlement passes ends the
    // hand: a bet placed at once on the cleared table is neither paid nor lost,
    // and the old hand does not come back.
    void continueRightAfterStand_data()
    {
        QTest::addColumn<std::vector<int>>("hand");
        QTest::addColumn<QString>("moneyAfterHand");
        QTest::newRow("win") << playerWins << QStringLiteral("310");
        QTest::newRow("suited blackjack") << suitedBlackjack << QStringLiteral("335");
        QTest::newRow("loss") << playerLoses << QStringLiteral("290");
    }

    void continueRightAfterStand()
    {
        QFETCH(std::vector<int>, hand);
        QFETCH(QString, moneyAfterHand);
        TableFixture t(repeated(hand));
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.placeBet({3});
        t.click("cmd2");
        t.click("cmdStand");
        QCOMPARE(t.money(), moneyAfterHand);
        QVERIFY(t.timer("tmrZarn")->isActive());

        t.click("cmdContinue");
        t.placeBet({3});
        QVERIFY(!t.timer("tmrZarn")->isActive());
        QTRY_VERIFY(!t.timer("Timer")->isActive());

        const double expected = textToAmount(moneyAfterHand) - 10;
        QCOMPARE(t.moneyAmount(), expected);
        QCOMPARE(t.bet(), QStringLiteral("10"));
        QCOMPARE(t.message(), QString());
        for (int i = 1; i <= 10; ++i)
            QVERIFY2(!t.shown(i), qPrintable(QStringLiteral("place %1").arg(i)));
        QVERIFY(t.enabled("cmd2"));
        QVERIFY(!t.enabled("cmdContinue"));
        QVERIFY(!t.enabled("cmdHit"));
        QVERIFY(!t.enabled("cmdStand"));
    }

    // The out-of-money box stays open while a whole game goes on behind it:
    // the table's timers keep running, and no second box ever joins it.
    void outOfMoneyBoxLeftOpen()
    {
        TableFixture t(repeated(playerLoses));
        t.setMoney(QStringLiteral("0"));
        QTRY_VERIFY(outOfMoneyBox());
        const QPointer<QMessageBox> box = outOfMoneyBox();
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);

        // Money 0: no chip takes anything, and "Repartir" stays dark.
        for (int chip = 1; chip <= 5; ++chip)
            t.clickChip(chip);
        QCOMPARE(t.money(), QStringLiteral("0"));
        QCOMPARE(t.bet(), QStringLiteral("0"));
        QVERIFY(!t.enabled("cmd2"));

        // A new game and a lost hand of 10, played by the timers.
        t.trigger("NewGame");
        t.placeBet({3});
        t.click("cmd2");
        QVERIFY(t.timer("tmrPlay")->isActive());
        t.click("cmdHit");
        t.click("cmdHit");
        QTRY_VERIFY(t.enabled("cmdContinue"));
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.money(), QStringLiteral("290"));
        t.click("cmdContinue");
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QVERIFY(box);
        QCOMPARE(windowsNamed("outOfMoney"), 1);

        // Everything on a losing hand: money 0 again, and the check that
        // follows finds the old box still open.
        for (int chip = 0; chip < 14; ++chip)
            t.clickChip(5);
        t.placeBet({3});
        QCOMPARE(t.money(), QStringLiteral("0"));
        t.click("cmd2");
        t.click("cmdStand");
        QVERIFY(t.waitForSettlement());
        QCOMPARE(t.money(), QStringLiteral("0"));
        t.click("cmdContinue");
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        QCOMPARE(windowsNamed("outOfMoney"), 1);
        QVERIFY(box);

        // Once closed, the box is gone, and the next empty-handed check opens one again.
        box->button(QMessageBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box);
        QCOMPARE(windowsNamed("outOfMoney"), 0);
        t.table->ClearTable();
        QTRY_VERIFY(outOfMoneyBox());
        QCOMPARE(windowsNamed("outOfMoney"), 1);
    }

    // Money at exactly 5000 at every "Continuar" brings the one winner window forward.
    void winnerWindowOnlyOnce()
    {
        TableFixture t(repeated(playerLoses));
        QTRY_VERIFY(!t.timer("Timer")->isActive());
        t.setMoney(QStringLiteral("5010"));
        for (int round = 0; round < 3; ++round) {
            t.placeBet({3});
            QCOMPARE(t.money(), QStringLiteral("5000"));
            t.click("cmd2");
            // Standing on 12 against 20: the bet is lost and 5000 is left.
            t.click("cmdStand");
            QVERIFY(t.waitForSettlement());
            QCOMPARE(t.money(), QStringLiteral("5000"));
            t.click("cmdContinue");
            QTRY_VERIFY(frmWinner::instance());
            QTRY_VERIFY(!t.timer("Timer")->isActive());
            QCOMPARE(windowsNamed("frmWinner"), 1);
            t.setMoney(QStringLiteral("5010"));
        }
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
