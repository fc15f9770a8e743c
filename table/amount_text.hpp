// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Bets, money, card values and totals live in the table's text fields and are
// read and written with the player's locale, the way the table has always kept
// its amounts.

#include <QString>

// The text as a number in the current locale (QLocale()); anything that does
// not read as a number counts as 0, like an empty value field.
double textToAmount(const QString &text);

// The shortest text of up to 15 significant digits for the amount, with the
// locale's decimal separator and no grouping: 302.5 reads "302,5" in Spain.
QString amountToText(double amount);
