// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/accessibility.hpp"

#include "assets/picture_box.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include <array>

namespace {

// The table marks the elements it wants spoken for with these properties; the
// interface factory below is shared by every widget of the program and leaves
// all others to Qt.
constexpr char chipValueProperty[] = "blackjackChipValue";
constexpr char cardPlaceProperty[] = "blackjackCardPlace";
constexpr char silentProperty[] = "blackjackSilent";

// Shown on the table, whether or not the window itself is on screen yet.
bool shownOnTable(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window());
}

// The card back lies over the dealer's first place while the player plays.
bool coveredByCardBack(const QWidget *place)
{
    const QWidget *table = place->parentWidget();
    if (!table)
        return false;
    const auto *back =
        table->findChild<QWidget *>(QStringLiteral("imgZarn"), Qt::FindDirectChildrenOnly);
    return back && shownOnTable(back) && back->geometry().intersects(place->geometry());
}

// A chip: a button worth its value, pressed by the screen reader as by a click.
class ChipInterface : public QAccessibleWidget
{
public:
    ChipInterface(PictureBox *chip, int value)
        : QAccessibleWidget(chip, QAccessible::Button), m_value(value)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Ficha de %1").arg(m_value);
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        // A disabled chip ignores the mouse, and so it ignores this press too.
        if (actionName == pressAction() && widget()->isEnabled())
            emit static_cast<PictureBox *>(widget())->clicked();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    int m_value;
};

// A card place: names its card only while the card lies face up for the player
// to see. Asked afresh each time, so it follows the hand as it is played.
class CardPlaceInterface : public QAccessibleWidget
{
public:
    explicit CardPlaceInterface(CardPlace *place) : QAccessibleWidget(place, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !faceUp())
            return {};
        return spokenCardName(static_cast<const CardPlace *>(widget())->deckIndex());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (coveredByCardBack(widget()))
            state.invisible = true;
        return state;
    }

    QStringList actionNames() const override { return {}; }

private:
    bool faceUp() const { return shownOnTable(widget()) && !coveredByCardBack(widget()); }
};

// The hidden value and total fields: they hold the hole card's value and the
// cards still to come, so they say nothing at all.
class SilentFieldInterface : public QAccessibleWidget
{
public:
    explicit SilentFieldInterface(QWidget *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text) const override { return {}; }
    QStringList actionNames() const override { return {}; }
};

QAccessibleInterface *tableInterfaceFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *place = qobject_cast<CardPlace *>(object);
        place && place->property(cardPlaceProperty).toBool())
        return new CardPlaceInterface(place);
    if (auto *chip = qobject_cast<PictureBox *>(object)) {
        const QVariant value = chip->property(chipValueProperty);
        if (value.isValid())
            return new ChipInterface(chip, value.toInt());
    }
    if (object->property(silentProperty).toBool())
        return new SilentFieldInterface(static_cast<QWidget *>(object));
    return nullptr;
}

template <typename Interface>
void mark(QWidget *widget, const char *property, const QVariant &value)
{
    widget->setProperty(property, value);
    // An interface made before the mark (a screen reader that was quick to
    // look) is dropped, so the next question gets the table's own.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<Interface *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

QString spokenCardName(int deckIndex)
{
    if (deckIndex < 1 || deckIndex > 52)
        return {};
    static const std::array<QString, 4> suits{QStringLiteral("tréboles"),
                                              QStringLiteral("diamantes"),
                                              QStringLiteral("corazones"), QStringLiteral("picas")};
    const int rank = rankOf(deckIndex);
    QString rankName;
    switch (rank) {
    case 1:
        rankName = QStringLiteral("As");
        break;
    case 11:
        rankName = QStringLiteral("Jota");
        break;
    case 12:
        rankName = QStringLiteral("Reina");
        break;
    case 13:
        rankName = QStringLiteral("Rey");
        break;
    default:
        rankName = QString::number(rank);
    }
    return rankName + QStringLiteral(" de ") + suits[suitOf(deckIndex)];
}

void installTableAccessibility(QWidget *table)
{
    if (!table)
        return;
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tableInterfaceFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    for (int c = 1; c <= 5; ++c) {
        if (auto *chip = table->findChild<PictureBox *>(QStringLiteral("imgCoin%1").arg(c)))
            mark<ChipInterface>(chip, chipValueProperty, int(chipValues[c - 1]));
    }
    for (int i = 1; i <= 10; ++i) {
        if (auto *place = table->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i)))
            mark<CardPlaceInterface>(place, cardPlaceProperty, true);
    }
    QStringList silentFields{QStringLiteral("txtDealer"), QStringLiteral("txtPlayer")};
    for (int column = 1; column <= 5; ++column) {
        silentFields << QStringLiteral("Dealer%1").arg(column)
                     << QStringLiteral("Play%1").arg(column);
    }
    for (const QString &name : silentFields) {
        if (auto *field = table->findChild<QLineEdit *>(name))
            mark<SilentFieldInterface>(field, silentProperty, true);
    }

    if (auto *bet = table->findChild<QLineEdit *>(QStringLiteral("txtBet")))
        bet->setAccessibleName(QStringLiteral("Apuesta"));
    if (auto *money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney")))
        money->setAccessibleName(QStringLiteral("Tu dinero"));
    if (auto *back = table->findChild<QWidget *>(QStringLiteral("imgZarn")))
        back->setAccessibleName(QStringLiteral("Carta tapada"));
}
