// SPDX-License-Identifier: GPL-3.0-or-later

// Amounts held as text: read and written in the player's locale.

#include "table/amount_text.hpp"

#include <QLocale>
#include <QTest>

class TestAmountText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test, so a locale set by one data row is reset to C and
    // cannot leak into the next row or test function.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void writesShortestText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");

        QTest::newRow("C whole") << "C" << 300.0 << "300";
        QTest::newRow("C half") << "C" << 302.5 << "302.5";
        QTest::newRow("Spanish half") << "es_ES" << 302.5 << "302,5";
        // Spanish and English both group thousands by default, yet the expected text has no
        // separator, so writing must leave grouping out.
        QTest::newRow("Spanish thousands not grouped") << "es_ES" << 5000.0 << "5000";
        QTest::newRow("English thousands not grouped") << "en_US" << 12345.5 << "12345.5";
        QTest::newRow("German decimal") << "de_DE" << 0.25 << "0,25";
        // As a double, 0.1 + 0.2 is 0.30000000000000004, not 0.3; the expected "0.3" means the
        // writer drops that last stray digit.
        QTest::newRow("fifteen digits") << "C" << 0.1 + 0.2 << "0.3";
        QTest::newRow("zero") << "C" << 0.0 << "0";
        // -0.0 compares equal to 0.0 but may print with a sign; the row requires a plain "0".
        QTest::newRow("negative zero") << "C" << -0.0 << "0";
        // Twelve whole digits and a half must come out in full, with no exponent form.
        QTest::newRow("large money") << "C" << 123456789012.5 << "123456789012.5";
    }
    void writesShortestText()
    {
        QFETCH(QString, locale);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(amountToText(amount), text);
    }

    void readsLocaleText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");

        QTest::newRow("C") << "C" << "302.5" << 302.5;
        QTest::newRow("Spanish") << "es_ES" << "302,5" << 302.5;
        QTest::newRow("whole") << "es_ES" << "300" << 300.0;
        // Empty or unparsable text does not fail the read; both cases give 0.
        QTest::newRow("empty field") << "C" << "" << 0.0;
        QTest::newRow("not a number") << "C" << "abc" << 0.0;
        QTest::newRow("card value") << "C" << "11" << 11.0;
    }
    void readsLocaleText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, amount);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(textToAmount(text), amount);
    }

    void roundTripsInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("Spanish") << "es_ES";
        QTest::newRow("French") << "fr_FR";
    }
    // Each amount is written and read back in the same default locale, so reading must accept
    // whatever writing produced, including French text.
    void roundTripsInEveryLocale()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // Every value here is whole or ends in .5, which a double holds exactly; 1e6 + 0.5 has
        // seven whole digits, where grouping would show up if it were written.
        for (double amount : {0.5, 1.5, 2.5, 302.5, 4999.5, 5000.0, 45.0, 1e6 + 0.5})
            QCOMPARE(textToAmount(amountToText(amount)), amount);
    }
};

// Only QLocale is used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAmountText)
#include "tst_amount_text.moc"
