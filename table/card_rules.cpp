// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/card_rules.hpp"

QString cardValueText(int deckIndex, int place)
{
    const int rank = rankOf(deckIndex);
    if (rank == 1)
        return (place == 1 || place == 6) ? QStringLiteral("11") : QStringLiteral("1");
    return QString::number(rank >= 10 ? 10 : rank);
}

Outcome settle(double dealer, double player)
{
    if (dealer < 22 && player < 22) {
        if (player < dealer)
            return Outcome::Lose;
        if (player > dealer)
            return Outcome::Win;
        return Outcome::Tie;
    }
    if (dealer > 21 && player > 21)
        return Outcome::NobodyWins;
    if (dealer > 21)
        return Outcome::Win;
    return Outcome::Lose;
}

double payoutFactor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Win:
        return 2;
    case Outcome::Tie:
    case Outcome::NobodyWins:
        return 1;
    case Outcome::Lose:
        break;
    }
    return 0;
}

QString outcomeOpening(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Lose:
        return QStringLiteral("Perdiste, tienes ");
    case Outcome::Win:
        return QStringLiteral("Ganaste, tienes ");
    case Outcome::Tie:
        return QStringLiteral("Empate, tienes ");
    case Outcome::NobodyWins:
        return QStringLiteral("Nadie ganó, tienes ");
    }
    return {};
}
