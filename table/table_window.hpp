// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The card table: the game's main window, which owns every piece of game
// state in its own elements (card places, hidden value and total fields, the
// bet and the money) and plays the hands.

#include "table/deck.hpp"
#include "table/kept_table.hpp"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>

class CardPlace;
class PictureBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QTimer;

class frmZarn : public QMainWindow
{
    Q_OBJECT

public:
    // `random` is the uniform source in [0, 1) that Shuffle draws from, one
    // call per draw; empty means the game's own clock-stirred generator.
    explicit frmZarn(std::function<double()> random = {}, QWidget *parent = nullptr);
    ~frmZarn() override;

    // The window's Load routine: show, let pending events run once, shuffle
    // and arm the bankroll check. Run at start-up and at every new hand.
    void Load();

    // The deck.
    void Shuffle();
    void DealNextCard();

    // Card values and totals.
    void ReadCardValue(int place);
    void SumPlayerHand();

    // Resets.
    void ClearTable();
    void ResetGame();

    // The dealer's turn and the settlement.
    void DealerPlay();
    void FinishHand();

    void CheckBankroll();

    // The table as a web page keeps it between visits of its tab, and the
    // table given back as it was kept (the side windows it had open
    // included), the hand going on where it stood. Nothing else uses them:
    // the desktop keeps nothing. giveBack() takes only a table that
    // keptTableFault() finds nothing wrong with.
    KeptTable keptTable() const;
    void giveBack(const KeptTable &kept);

signals:
    // At the start of ClearTable, while the table still shows what it is
    // about to put away.
    void clearingTable();
    // After giveBack(): what the table shows now is not news.
    void givenBack();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitClientArea();

    // Handlers of the table's elements.
    void chipClick(int chip);
    void cmd2Click();
    void cmdHitClick();
    void cmdStandClick();
    void cmdContinueClick();
    void newGameClick();
    void timerTick();
    void tmrPlayTick();
    void tmrZarnTick();

    void buildTable();
    void buildMenus();
    void openOutOfMoney();
    void endPlayerTurn();
    void settle();

    CardPlace *place(int number) const { return m_places[number]; }
    bool isShown(int number) const;
    void setShown(int number, bool shown);
    double amount(const QLineEdit *field) const;
    void setAmount(QLineEdit *field, double amount);
    double sumOfValues(int firstField, int lastField) const;
    void setChipsEnabled(bool enabled);

    // Where the focus goes when the chips open for a bet.
    QWidget *bettingFocus() const;
    // After a step of the game that may have taken the focus away: moves it on
    // to the element the next step needs.
    void passFocus(const QWidget *focusBefore, QWidget *next);
    // Held for the length of a step of the game (see focusNextPrevChild).
    class FocusHold;
    int m_focusHeld = 0;

    static void enableTimer(QTimer *timer);

    // The deck's three variables.
    UsedCardFlags m_usedCards{};
    ShuffledOrder m_shuffledOrder{};
    std::int16_t m_nextCard = 1;
    RandomSource m_random;

    bool m_shownBefore = false;
    bool m_fittedOnShow = false;

    // Elements. Arrays are used from index 1, as on the table.
    std::array<CardPlace *, 11> m_places{};       // Dealer(0..10)
    std::array<QLineEdit *, 11> m_values{};       // Dealer1..Dealer5, Play1..Play5
    std::array<PictureBox *, 5> m_chips{};        // imgCoin1..imgCoin5
    QLineEdit *m_txtDealer = nullptr;
    QLineEdit *m_txtPlayer = nullptr;
    QLineEdit *m_txtBet = nullptr;
    QLineEdit *m_txtMoney = nullptr;
    QLabel *m_lblMensaje = nullptr;
    PictureBox *m_imgZarn = nullptr;
    QPushButton *m_cmd2 = nullptr;
    QPushButton *m_cmdHit = nullptr;
    QPushButton *m_cmdStand = nullptr;
    QPushButton *m_cmdContinue = nullptr;
    QTimer *m_timer = nullptr;
    QTimer *m_tmrPlay = nullptr;
    QTimer *m_tmrZarn = nullptr;
    QPointer<QMessageBox> m_outOfMoney;
};
