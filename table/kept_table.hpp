// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The table as a web page keeps it between two visits of the same tab (a
// reload, a tab the browser dropped and brought back), free of widgets: what
// it holds, the rules of a table the game can reach, and its text.
//
// A kept table is the browser's to keep, and anyone can write there: what is
// read back is taken only when every rule below holds, so that a damaged or
// hand-written one can never start a table the game could not have reached.

#include "table/deck.hpp"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

struct KeptTable
{
    // Where the game stands.
    enum class Phase
    {
        Fresh,   // never dealt: the first two places of each row out, empty
        Betting, // between hands: no card out, the chips open
        Playing, // the player's turn: the dealer's first card face down
        Settled, // the hand told and paid: "Continuar" open
    };

    Phase phase = Phase::Fresh;
    double money = 300;
    double bet = 0;
    // The shuffled order (entries 1 to 52) and the position of the next card
    // to deal in it: 1 after a shuffle, 11 after a deal.
    ShuffledOrder order{};
    int nextCard = 1;
    // The deck card each place holds, places 1 to 10 (index 0 unused); 0 for
    // a place that never had one. Between hands they are the last hand's.
    std::array<int, 11> cards{};
    // How many cards each row shows in a hand (playing or settled), the
    // dealer's face-down one counted; 0 otherwise.
    int dealerCards = 0;
    int playerCards = 0;
    // The hidden totals; none before the first deal. Between hands they are
    // the last hand's.
    std::optional<double> dealerTotal;
    std::optional<double> playerTotal;
    // What the message line says.
    QString message;
    // "Repartir" open (a chip has bet since the last deal).
    bool dealOpen = false;
    // The bankroll check still to come (`Timer`), and the settlement's second
    // pass (`tmrZarn`).
    bool bankrollCheckDue = false;
    bool secondPassDue = false;
    // The windows open beside the table.
    bool rulesOpen = false;
    bool aboutOpen = false;
    bool winnerOpen = false;
    bool outOfMoneyOpen = false;
    // The window with the keyboard (an object name: "frmZarn", "frmRules",
    // "frmAcerca", "frmWinner", "outOfMoney", or empty), the element with
    // the focus there when it is a side window, and the table's own focus
    // element (the one it has again when the player comes back to it).
    QString activeWindow;
    QString windowFocus;
    QString tableFocus;
};

// The largest money or bet a kept table may hold. A hand turns at most 3.5
// times its bet into winnings (the bonus and the win of a suited blackjack),
// and a bet is built at most 20 at a time, so each chip pressed adds at most
// 70 to what a player can have: this much takes over fourteen million
// presses.
inline constexpr double keptAmountLimit = 1e9;

// The version of the text writeKeptTable() writes. A page of a newer game
// reads what an older one kept, if it can; a kept table of a newer version
// than the page's is refused.
inline constexpr int keptTableFormat = 1;

// Why the table cannot be one the game reached, in a few words for the
// browser's console; empty when it can.
QString keptTableFault(const KeptTable &table);

// The table as text (JSON), for the page to keep.
QByteArray writeKeptTable(const KeptTable &table, const QString &gameVersion);

// The table read back from what the page kept, when it is whole and can be
// one the game reached; otherwise `refusal` says why not.
struct KeptTableReading
{
    std::optional<KeptTable> table;
    QString refusal;
};
KeptTableReading readKeptTable(const QByteArray &text);
