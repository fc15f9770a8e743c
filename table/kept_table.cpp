// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/kept_table.hpp"

#include "table/amount_text.hpp"
#include "table/card_rules.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Phase = KeptTable::Phase;

constexpr std::array<std::pair<Phase, const char *>, 4> phaseNames{{
    {Phase::Fresh, "fresh"},
    {Phase::Betting, "betting"},
    {Phase::Playing, "playing"},
    {Phase::Settled, "settled"},
}};

// The side windows by the names the table gives them.
const QString rulesName = QStringLiteral("frmRules");
const QString aboutName = QStringLiteral("frmAcerca");
const QString winnerName = QStringLiteral("frmWinner");
const QString outOfMoneyName = QStringLiteral("outOfMoney");
const QString tableName = QStringLiteral("frmZarn");

// The table's elements that take the focus.
bool isTableFocus(const QString &name)
{
    static const QStringList names{
        QStringLiteral("cmd2"),     QStringLiteral("cmdHit"),   QStringLiteral("cmdStand"),
        QStringLiteral("txtMoney"), QStringLiteral("txtBet"),   QStringLiteral("cmdContinue"),
        QStringLiteral("imgCoin1"), QStringLiteral("imgCoin2"), QStringLiteral("imgCoin3"),
        QStringLiteral("imgCoin4"), QStringLiteral("imgCoin5")};
    return name.isEmpty() || names.contains(name);
}

bool isWhole(double value)
{
    return std::isfinite(value) && std::floor(value) == value;
}

// The value of the card in a place, as the table writes it into the place's
// value field and adds it up.
double cardValue(const KeptTable &table, int place)
{
    return textToAmount(cardValueText(table.cards[place], place));
}

double sumOfCards(const KeptTable &table, int first, int last)
{
    double sum = 0;
    for (int place = first; place <= last; ++place)
        sum += cardValue(table, place);
    return sum;
}

// How many cards the dealer shows once the dealer has played against the
// player's total: the dealer turns up cards while behind.
int dealerCardsAfterPlay(const KeptTable &table, double player)
{
    int shown = 2;
    while (shown < 5 && dealerMayDraw(sumOfCards(table, 1, shown), player))
        ++shown;
    return shown;
}

QString outcomeSentence(double dealer, double player)
{
    return outcomeOpening(settle(dealer, player)) + amountToText(player) +
           QStringLiteral(" y el dealer tiene ") + amountToText(dealer);
}

QString amountFault(const char *what, double amount, bool whole)
{
    if (!std::isfinite(amount) || amount < 0)
        return QStringLiteral("%1 is not an amount the table holds").arg(QLatin1String(what));
    if (amount > keptAmountLimit)
        return QStringLiteral("%1 %2 is beyond any amount a player can reach")
            .arg(QLatin1String(what))
            .arg(amount, 0, 'g', 17);
    // Bets are whole chips; money moves by bets, wins of twice the bet and
    // bonuses of two and a half times it.
    if (!isWhole(whole ? amount : 2 * amount))
        return QStringLiteral("%1 %2 is not made of chips")
            .arg(QLatin1String(what))
            .arg(amount, 0, 'g', 17);
    return {};
}

QString deckFault(const KeptTable &table)
{
    std::array<bool, deckSize + 1> seen{};
    for (int i = 1; i <= deckSize; ++i) {
        const int card = table.order[i];
        if (card < 1 || card > deckSize)
            return QStringLiteral("the deck holds %1, which is no card").arg(card);
        if (seen[card])
            return QStringLiteral("the deck holds card %1 twice").arg(card);
        seen[card] = true;
    }
    return {};
}

// The cards out on the table and the totals, for a hand in play or told.
QString handFault(const KeptTable &table)
{
    if (table.nextCard != 11)
        return QStringLiteral("a hand dealt from a deck that was not dealt");
    for (int place = 1; place <= 10; ++place) {
        if (table.cards[place] != table.order[place])
            return QStringLiteral("place %1 holds a card the deal did not give it").arg(place);
    }
    if (table.playerCards < 2 || table.playerCards > 5)
        return QStringLiteral("the player shows %1 cards").arg(table.playerCards);
    if (!table.dealerTotal || !table.playerTotal)
        return QStringLiteral("a hand without totals");
    const double player = sumOfCards(table, 6, 5 + table.playerCards);
    if (*table.playerTotal != player)
        return QStringLiteral("the player's total %1 is not the sum of the player's cards (%2)")
            .arg(*table.playerTotal)
            .arg(player);
    const int dealerShows = table.phase == Phase::Playing ? 2 : dealerCardsAfterPlay(table, player);
    if (table.dealerCards != dealerShows)
        return QStringLiteral("the dealer shows %1 cards where the rules give %2")
            .arg(table.dealerCards)
            .arg(dealerShows);
    const double dealer = sumOfCards(table, 1, dealerShows);
    if (*table.dealerTotal != dealer)
        return QStringLiteral("the dealer's total %1 is not the sum of the dealer's cards (%2)")
            .arg(*table.dealerTotal)
            .arg(dealer);
    if (table.dealOpen)
        return QStringLiteral("\"Repartir\" open during a hand");

    if (table.phase == Phase::Playing) {
        // The dealer's first card lies face down until the stand.
        if (!table.message.isEmpty())
            return QStringLiteral("a message during the player's turn");
        if (table.secondPassDue)
            return QStringLiteral("a second settlement during the player's turn");
        return {};
    }
    if (table.bet != 0)
        return QStringLiteral("a bet left on a settled hand");
    // The second pass leaves the blackjack message on a suited blackjack.
    const bool blackjack = isSuitedBlackjack(table.cards[6], table.cards[7]);
    const QString expected =
        blackjack && !table.secondPassDue ? blackjackMessage : outcomeSentence(dealer, player);
    if (table.message != expected)
        return QStringLiteral("the message \"%1\" is not the hand's outcome").arg(table.message);
    return {};
}

// Between hands: no card out, the last hand's cards and totals kept hidden.
QString betweenHandsFault(const KeptTable &table)
{
    if (table.nextCard != 1)
        return QStringLiteral("no fresh deck between hands");
    if (table.dealerCards != 0 || table.playerCards != 0)
        return QStringLiteral("cards out between hands");
    if (!table.message.isEmpty())
        return QStringLiteral("a message between hands");
    if (table.secondPassDue)
        return QStringLiteral("a second settlement between hands");
    // Only a chip opens "Repartir", and only a hand takes the bet back.
    if (table.bet > 0 && !table.dealOpen)
        return QStringLiteral("a bet that cannot be dealt");

    const bool neverDealt =
        std::all_of(table.cards.begin() + 1, table.cards.end(), [](int card) { return card == 0; });
    if (table.phase == Phase::Fresh) {
        if (!neverDealt || table.dealerTotal || table.playerTotal)
            return QStringLiteral("cards in a game never dealt");
        if (table.money + table.bet != 300)
            return QStringLiteral("a game never dealt that does not hold 300");
        return {};
    }
    if (neverDealt) {
        if (table.dealerTotal || table.playerTotal)
            return QStringLiteral("totals without cards");
        return {};
    }
    std::array<bool, deckSize + 1> seen{};
    for (int place = 1; place <= 10; ++place) {
        const int card = table.cards[place];
        if (card < 1 || card > deckSize)
            return QStringLiteral("place %1 holds %2, which is no card").arg(place).arg(card);
        if (seen[card])
            return QStringLiteral("card %1 lies twice on the table").arg(card);
        seen[card] = true;
    }
    // The last hand's totals: each row's sum over the cards it showed.
    if (!table.dealerTotal || !table.playerTotal)
        return QStringLiteral("the last hand's cards without its totals");
    bool dealerFits = false;
    bool playerFits = false;
    for (int shown = 2; shown <= 5; ++shown) {
        dealerFits = dealerFits || *table.dealerTotal == sumOfCards(table, 1, shown);
        playerFits = playerFits || *table.playerTotal == sumOfCards(table, 6, 5 + shown);
    }
    if (!dealerFits || !playerFits)
        return QStringLiteral("the last hand's totals are not sums of its cards");
    return {};
}

QString windowsFault(const KeptTable &table)
{
    // The box comes only when the money is exactly 0, and holds the table
    // until it is closed.
    if (table.outOfMoneyOpen && table.money != 0)
        return QStringLiteral("the out-of-money box with money on the table");
    const QList<std::pair<QString, bool>> windows{{tableName, true},
                                                  {rulesName, table.rulesOpen},
                                                  {aboutName, table.aboutOpen},
                                                  {winnerName, table.winnerOpen},
                                                  {outOfMoneyName, table.outOfMoneyOpen}};
    const bool activeOpen =
        table.activeWindow.isEmpty() ||
        std::any_of(windows.begin(), windows.end(), [&table](const auto &window) {
            return window.second && window.first == table.activeWindow;
        });
    if (!activeOpen)
        return QStringLiteral("the active window \"%1\" is not open").arg(table.activeWindow);
    if (!isTableFocus(table.tableFocus))
        return QStringLiteral("the table has no element \"%1\" to focus").arg(table.tableFocus);
    static const QRegularExpression objectName(QStringLiteral("^[A-Za-z0-9_]{0,40}$"));
    if (!objectName.match(table.windowFocus).hasMatch())
        return QStringLiteral("no element is named \"%1\"").arg(table.windowFocus);
    return {};
}

// --- Reading ---------------------------------------------------------------

// Reads the fields of an object by their types, noting the first that is
// missing or of another type.
class Fields
{
public:
    explicit Fields(QJsonObject object) : m_object(std::move(object)) {}

    QString fault() const { return m_fault; }

    double number(const char *name)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (!value.isDouble()) {
            wrong(name, "a number");
            return 0.0;
        }
        return value.toDouble();
    }

    int integer(const char *name, int low, int high)
    {
        return integerFrom(m_object.value(QLatin1String(name)), name, low, high);
    }

    std::optional<double> numberOrNull(const char *name)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (value.isNull())
            return std::nullopt;
        if (!value.isDouble()) {
            wrong(name, "a number or null");
            return std::nullopt;
        }
        return value.toDouble();
    }

    bool boolean(const char *name)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (!value.isBool()) {
            wrong(name, "true or false");
            return false;
        }
        return value.toBool();
    }

    QString text(const char *name, qsizetype longest = 200)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (!value.isString() || value.toString().size() > longest) {
            wrong(name, "a short text");
            return QString();
        }
        return value.toString();
    }

    // An array of exactly `size` whole numbers from `low` to `high`.
    template <std::size_t N>
    void integers(const char *name, std::array<int, N> &into, std::size_t first, int low, int high)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        const QJsonArray array = value.toArray();
        if (!value.isArray() || std::size_t(array.size()) != N - first) {
            wrong(name, "a list of the right length");
            return;
        }
        for (std::size_t i = first; i < N; ++i)
            into[i] = integerFrom(array.at(qsizetype(i - first)), name, low, high);
    }

    QStringList texts(const char *name)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (!value.isArray()) {
            wrong(name, "a list of texts");
            return QStringList();
        }
        QStringList list;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString()) {
                wrong(name, "a list of texts");
                return QStringList();
            }
            list << item.toString();
        }
        return list;
    }

private:
    int integerFrom(const QJsonValue &value, const char *name, int low, int high)
    {
        const double number = value.toDouble(-1);
        if (!value.isDouble() || !isWhole(number) || number < low || number > high) {
            wrong(name, "a whole number in its range");
            return 0;
        }
        return int(number);
    }

    void wrong(const char *name, const char *expected)
    {
        if (m_fault.isEmpty())
            m_fault = QStringLiteral("\"%1\" is not %2")
                          .arg(QLatin1String(name), QLatin1String(expected));
    }

    QJsonObject m_object;
    QString m_fault;
};

// What the first version of the text holds.
KeptTableReading readFormat1(const QJsonObject &object)
{
    Fields fields(object);
    KeptTable table;
    const QString phase = fields.text("phase");
    const auto *named = std::find_if(phaseNames.begin(), phaseNames.end(), [&phase](const auto &p) {
        return phase == QLatin1String(p.second);
    });
    table.money = fields.number("money");
    table.bet = fields.number("bet");
    std::array<int, deckSize + 1> order{};
    fields.integers("deck", order, 1, 1, deckSize);
    for (int i = 1; i <= deckSize; ++i)
        table.order[i] = static_cast<std::int8_t>(order[i]);
    table.nextCard = fields.integer("nextCard", 1, deckSize + 1);
    fields.integers("cards", table.cards, 1, 0, deckSize);
    table.dealerCards = fields.integer("dealerCards", 0, 5);
    table.playerCards = fields.integer("playerCards", 0, 5);
    table.dealerTotal = fields.numberOrNull("dealerTotal");
    table.playerTotal = fields.numberOrNull("playerTotal");
    table.message = fields.text("message");
    table.dealOpen = fields.boolean("dealOpen");
    table.bankrollCheckDue = fields.boolean("bankrollCheckDue");
    table.secondPassDue = fields.boolean("secondPassDue");
    const QStringList windows = fields.texts("windows");
    table.activeWindow = fields.text("active");
    table.windowFocus = fields.text("windowFocus");
    table.tableFocus = fields.text("tableFocus");
    if (!fields.fault().isEmpty())
        return {std::nullopt, fields.fault()};
    if (named == phaseNames.end())
        return {std::nullopt, QStringLiteral("no phase of the game is called \"%1\"").arg(phase)};
    table.phase = named->first;
    for (const QString &window : windows) {
        bool *open = window == rulesName        ? &table.rulesOpen
                     : window == aboutName      ? &table.aboutOpen
                     : window == winnerName     ? &table.winnerOpen
                     : window == outOfMoneyName ? &table.outOfMoneyOpen
                                                : nullptr;
        if (!open || *open)
            return {std::nullopt, QStringLiteral("no window \"%1\" to open").arg(window)};
        *open = true;
    }
    if (const QString fault = keptTableFault(table); !fault.isEmpty())
        return {std::nullopt, fault};
    return {table, {}};
}

} // namespace

QString keptTableFault(const KeptTable &table)
{
    for (const QString &fault :
         {amountFault("the money", table.money, false), amountFault("the bet", table.bet, true)}) {
        if (!fault.isEmpty())
            return fault;
    }
    if (table.money + table.bet > keptAmountLimit)
        return QStringLiteral("the money and the bet are beyond any amount a player can reach");
    if (const QString fault = deckFault(table); !fault.isEmpty())
        return fault;
    const bool inHand = table.phase == Phase::Playing || table.phase == Phase::Settled;
    if (const QString fault = inHand ? handFault(table) : betweenHandsFault(table);
        !fault.isEmpty())
        return fault;
    return windowsFault(table);
}

QByteArray writeKeptTable(const KeptTable &table, const QString &gameVersion)
{
    const auto *phase = std::find_if(phaseNames.begin(), phaseNames.end(),
                                     [&table](const auto &p) { return p.first == table.phase; });
    QJsonArray deck;
    for (int i = 1; i <= deckSize; ++i)
        deck.append(table.order[i]);
    QJsonArray cards;
    for (int place = 1; place <= 10; ++place)
        cards.append(table.cards[place]);
    QJsonArray windows;
    for (const auto &[name, open] :
         {std::pair{rulesName, table.rulesOpen}, std::pair{aboutName, table.aboutOpen},
          std::pair{winnerName, table.winnerOpen},
          std::pair{outOfMoneyName, table.outOfMoneyOpen}}) {
        if (open)
            windows.append(name);
    }
    auto total = [](const std::optional<double> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    const QJsonObject object{
        {QStringLiteral("game"), QStringLiteral("Black Jack")},
        {QStringLiteral("format"), keptTableFormat},
        {QStringLiteral("version"), gameVersion},
        {QStringLiteral("phase"), QLatin1String(phase->second)},
        {QStringLiteral("money"), table.money},
        {QStringLiteral("bet"), table.bet},
        {QStringLiteral("deck"), deck},
        {QStringLiteral("nextCard"), table.nextCard},
        {QStringLiteral("cards"), cards},
        {QStringLiteral("dealerCards"), table.dealerCards},
        {QStringLiteral("playerCards"), table.playerCards},
        {QStringLiteral("dealerTotal"), total(table.dealerTotal)},
        {QStringLiteral("playerTotal"), total(table.playerTotal)},
        {QStringLiteral("message"), table.message},
        {QStringLiteral("dealOpen"), table.dealOpen},
        {QStringLiteral("bankrollCheckDue"), table.bankrollCheckDue},
        {QStringLiteral("secondPassDue"), table.secondPassDue},
        {QStringLiteral("windows"), windows},
        {QStringLiteral("active"), table.activeWindow},
        {QStringLiteral("windowFocus"), table.windowFocus},
        {QStringLiteral("tableFocus"), table.tableFocus},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

KeptTableReading readKeptTable(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("not whole (%1)").arg(error.errorString())};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a kept table")};
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("game")).toString() != QLatin1String("Black Jack"))
        return {std::nullopt, QStringLiteral("not a kept table of this game")};
    const QJsonValue format = object.value(QStringLiteral("format"));
    const double number = format.toDouble(0);
    if (!format.isDouble() || !isWhole(number) || number < 1)
        return {std::nullopt, QStringLiteral("of no version the game has written")};
    if (number > keptTableFormat)
        return {std::nullopt,
                QStringLiteral("written by a newer version of the game (format %1)").arg(number)};
    // One reader for each version of the text; a newer game keeps those of
    // the versions before it.
    return readFormat1(object);
}
