// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A table driven the way a player drives it, with a deck chosen by the test.

#include "table/amount_text.hpp"
#include "table/card_place.hpp"
#include "table/table_window.hpp"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// Deck index of a card by rank (1 = Ace ... 13 = King) and suit letter
// ('C' clubs, 'D' diamonds, 'H' hearts, 'S' spades).
constexpr int card(int rank, char suit)
{
    const int suitIndex = suit == 'C' ? 0 : suit == 'D' ? 1 : suit == 'H' ? 2 : 3;
    return suitIndex * 13 + rank;
}

// A uniform source that makes each shuffle deal chosen cards first. Every
// shuffle takes the next list of cards (places 1 to 10 in order; fewer is fine),
// followed by the other cards of the deck in deck order. With no list left the
// deck comes out in deck order. Each card is drawn with the value in the middle
// of its slot, so the shuffle never has to draw twice.
class ScriptedDeck
{
public:
    explicit ScriptedDeck(std::deque<std::vector<int>> hands = {}) : m_hands(std::move(hands)) {}

    void addHand(std::vector<int> cards) { m_hands.push_back(std::move(cards)); }

    double next()
    {
        if (m_position == m_order.size())
            startShuffle();
        return (m_order[m_position++] - 0.5) / 52.0;
    }

    int shuffles() const { return m_shuffles; }

    static std::function<double()> source(const std::shared_ptr<ScriptedDeck> &deck)
    {
        return [deck] { return deck->next(); };
    }

private:
    void startShuffle()
    {
        std::vector<int> chosen;
        if (!m_hands.empty()) {
            chosen = std::move(m_hands.front());
            m_hands.pop_front();
        }
        m_order = chosen;
        for (int k = 1; k <= 52; ++k)
            if (std::find(chosen.begin(), chosen.end(), k) == chosen.end())
                m_order.push_back(k);
        m_position = 0;
        ++m_shuffles;
    }

    std::deque<std::vector<int>> m_hands;
    std::vector<int> m_order;
    std::size_t m_position = 0;
    int m_shuffles = 0;
};

class TableFixture
{
public:
    explicit TableFixture(std::deque<std::vector<int>> hands = {})
        : deck(std::make_shared<ScriptedDeck>(std::move(hands))),
          table(new frmZarn(ScriptedDeck::source(deck)))
    {
        table->Load();
    }

    ~TableFixture()
    {
        if (table)
            table->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TableFixture(const TableFixture &) = delete;
    TableFixture &operator=(const TableFixture &) = delete;

    template<typename T = QWidget>
    T *element(const QString &name) const
    {
        auto *found = table->findChild<T *>(name);
        if (!found)
            qFatal("no element named %s", qPrintable(name));
        return found;
    }

    CardPlace *place(int i) const { return element<CardPlace>(QStringLiteral("Dealer(%1)").arg(i)); }
    bool shown(int i) const { return place(i)->isVisible(); }
    int cardIn(int i) const { return place(i)->deckIndex(); }
    QPushButton *button(const char *name) const { return element<QPushButton>(QLatin1String(name)); }
    QLineEdit *field(const char *name) const { return element<QLineEdit>(QLatin1String(name)); }
    QTimer *timer(const char *name) const { return element<QTimer>(QLatin1String(name)); }
    QAction *action(const char *name) const { return element<QAction>(QLatin1String(name)); }
    QString message() const { return element<QLabel>(QStringLiteral("lblMensaje"))->text(); }
    QString bet() const { return field("txtBet")->text(); }
    QString money() const { return field("txtMoney")->text(); }
    double moneyAmount() const { return textToAmount(money()); }
    bool cardBackShown() const { return element(QStringLiteral("imgZarn"))->isVisible(); }

    // The widgets a player sees as enabled, by name.
    bool enabled(const char *name) const { return button(name)->isEnabled(); }

    void click(const char *buttonName) const
    {
        QPushButton *b = button(buttonName);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // Clicks chip 1 to 5 (worth 1, 5, 10, 15, 20).
    void clickChip(int chip) const
    {
        QWidget *c = element(QStringLiteral("imgCoin%1").arg(chip));
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    }

    // Builds a bet from chips, e.g. {3} for 10 or {5, 5} for 40.
    void placeBet(std::initializer_list<int> chips) const
    {
        for (int chip : chips)
            clickChip(chip);
    }

    void trigger(const char *actionName) const { action(actionName)->trigger(); }

    void setMoney(const QString &text) const { field("txtMoney")->setText(text); }

    // Bets with the chips, deals, draws `hits` cards and stands, then waits
    // for both settlement passes.
    bool playHand(std::initializer_list<int> chips, int hits = 0) const
    {
        placeBet(chips);
        click("cmd2");
        for (int i = 0; i < hits; ++i)
            click("cmdHit");
        click("cmdStand");
        return waitForSettlement();
    }

    // Waits for the hand in play to be settled (both passes).
    bool waitForSettlement() const
    {
        return QTest::qWaitFor([this] {
            return enabled("cmdContinue") && !timer("tmrZarn")->isActive()
                   && !timer("tmrPlay")->isActive();
        });
    }

    std::shared_ptr<ScriptedDeck> deck;
    QPointer<frmZarn> table;
};
