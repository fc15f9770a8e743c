// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/amount_text.hpp"

#include <QLocale>

double textToAmount(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString amountToText(double amount)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // -0 would read "-0" after a settlement that nets nothing.
    if (amount == 0.0)
        amount = 0.0;
    return locale.toString(amount, 'g', 15);
}
