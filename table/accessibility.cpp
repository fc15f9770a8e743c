// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/accessibility.hpp"

#include "assets/chosen_children_interface.hpp"
#include "assets/picture_box.hpp"
#include "platform/platform.hpp"
#include "table/amount_field_interface.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"
#include "table/table_news.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <array>

namespace {

// The table marks the elements it wants told (or kept quiet) with these
// properties; the interface factory below is shared by every widget of the
// program and leaves all others to Qt.
constexpr char chipValueProperty[] = "blackjackChipValue";
// Holds the place's number, 1 to 10.
constexpr char cardPlaceProperty[] = "blackjackCardPlace";
constexpr char cardBackProperty[] = "blackjackCardBack";
constexpr char amountProperty[] = "blackjackAmount";
constexpr char tableProperty[] = "blackjackTable";
// Elements left out of the tree altogether: the felt, the painted lines, the
// spare place and the hidden value and total fields (the fields among them
// say nothing at all).
constexpr char hiddenProperty[] = "blackjackNotInTree";

bool marked(const QObject *object, const char *property)
{
    return object->property(property).toBool();
}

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

// What a card place says: its card and owner while the card lies face up for
// the player to see, nothing otherwise.
QString faceUpName(const CardPlace *place)
{
    if (!shownOnTable(place) || coveredByCardBack(place))
        return {};
    return spokenPlaceName(place->property(cardPlaceProperty).toInt(), place->deckIndex());
}

// A chip: a button worth its value, pressed by the screen reader as by a click
// while it can bet.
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

    // A disabled chip offers nothing to press.
    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString &actionName) override
    {
        // A chip that cannot bet ignores the mouse, and so it ignores this
        // press too.
        if (actionName == pressAction())
            static_cast<PictureBox *>(widget())->press();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    int m_value;
};

// A card place: names its card and its owner only while the card lies face up;
// otherwise it is neither named nor shown. Asked afresh each time, so it
// follows the hand as it is played.
class CardPlaceInterface : public QAccessibleWidget
{
public:
    explicit CardPlaceInterface(CardPlace *place) : QAccessibleWidget(place, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return {};
        return faceUpName(static_cast<const CardPlace *>(widget()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (text(QAccessible::Name).isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    QStringList actionNames() const override { return {}; }
};

// The card back over the dealer's hole card: a picture of the dealer's.
class CardBackInterface : public QAccessibleWidget
{
public:
    explicit CardBackInterface(QWidget *back) : QAccessibleWidget(back, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Carta tapada del dealer");
        return {};
    }

    QStringList actionNames() const override { return {}; }
};

// The hidden value and total fields hold the hole card's value and the cards
// still to come. They are not in the tree, and their interface is never valid,
// so the text they are given is not even sent out as an event.
class SilentFieldInterface : public QAccessibleWidget
{
public:
    explicit SilentFieldInterface(QWidget *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    bool isValid() const override { return false; }
    QString text(QAccessible::Text) const override { return {}; }
    QStringList actionNames() const override { return {}; }
};

// The table's client area: everything on the table but the decoration and the
// game's hidden memory.
class TableInterface : public ChosenChildrenInterface
{
public:
    explicit TableInterface(QWidget *table) : ChosenChildrenInterface(table, QAccessible::Client) {}

protected:
    bool shows(const QWidget *child) const override { return !marked(child, hiddenProperty); }
};

QAccessibleInterface *tableInterfaceFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *place = qobject_cast<CardPlace *>(object); place && marked(place, cardPlaceProperty))
        return new CardPlaceInterface(place);
    if (auto *chip = qobject_cast<PictureBox *>(object)) {
        const QVariant value = chip->property(chipValueProperty);
        if (value.isValid())
            return new ChipInterface(chip, value.toInt());
    }
    if (marked(object, cardBackProperty))
        return new CardBackInterface(widget);
    if (auto *field = qobject_cast<QLineEdit *>(object)) {
        if (marked(field, hiddenProperty))
            return new SilentFieldInterface(field);
        if (marked(field, amountProperty))
            return new AmountFieldInterface(field);
    }
    if (marked(object, tableProperty))
        return new TableInterface(widget);
    return newsInterface(object);
}

// A screen reader that starts listening after the table has taken the focus
// (the game started while the reader was coming up, or the reader started
// later) is told where the focus is, as it would have been on a focus change.
// Only when it starts listening: Qt on Windows says accessibility has become
// active again on every request of a reader, and readers ask all the time.
class FocusTeller : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        const bool attached = active && !m_active;
        m_active = active;
        if (!attached)
            return;
        // Once the bridge has finished coming up.
        QTimer::singleShot(0, qApp, [] {
            // Nothing while a menu is open: the reader is told of its items.
            if (QApplication::activePopupWidget())
                return;
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != QApplication::activeWindow() ||
                focus->inherits("QMenuBar"))
                return;
            QAccessibleEvent event(focus, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        });
    }

private:
    bool m_active = QAccessible::isActive();
};

// Marks an element and drops an interface made before the mark (a screen
// reader that was quick to look), so the next question gets the table's own.
template <typename Interface>
void mark(QWidget *widget, const char *property, const QVariant &value = true)
{
    widget->setProperty(property, value);
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<Interface *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void installTableAccessibility(QWidget *table)
{
    if (!table)
        return;
    static const bool factoryInstalled = [] {
        platform::startScreenReaderSupport();
        QAccessible::installFactory(tableInterfaceFactory);
        static FocusTeller focusTeller;
        QAccessible::installActivationObserver(&focusTeller);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    for (int c = 1; c <= 5; ++c) {
        if (auto *chip = table->findChild<PictureBox *>(QStringLiteral("imgCoin%1").arg(c)))
            mark<ChipInterface>(chip, chipValueProperty, int(chipValues[c - 1]));
    }
    for (int i = 1; i <= 10; ++i) {
        if (auto *place = table->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i)))
            mark<CardPlaceInterface>(place, cardPlaceProperty, i);
    }
    QStringList silentFields{QStringLiteral("txtDealer"), QStringLiteral("txtPlayer")};
    for (int column = 1; column <= 5; ++column) {
        silentFields << QStringLiteral("Dealer%1").arg(column)
                     << QStringLiteral("Play%1").arg(column);
    }
    for (const QString &name : silentFields) {
        if (auto *field = table->findChild<QLineEdit *>(name))
            mark<SilentFieldInterface>(field, hiddenProperty);
    }
    QStringList decoration{QStringLiteral("Image1"), QStringLiteral("Dealer(0)")};
    for (int line = 1; line <= 4; ++line)
        decoration << QStringLiteral("Line%1").arg(line);
    for (const QString &name : decoration) {
        if (auto *element = table->findChild<QWidget *>(name))
            element->setProperty(hiddenProperty, true);
    }

    const std::array<std::pair<const char *, const char *>, 2> amounts{
        {{"txtBet", "Apuesta"}, {"txtMoney", "Tu dinero"}}};
    for (const auto &[fieldName, spoken] : amounts) {
        if (auto *field = table->findChild<QLineEdit *>(QLatin1String(fieldName))) {
            field->setAccessibleName(QString::fromUtf8(spoken));
            mark<AmountFieldInterface>(field, amountProperty);
        }
    }
    if (auto *back = table->findChild<QWidget *>(QStringLiteral("imgZarn")))
        mark<CardBackInterface>(back, cardBackProperty);

    // The news and the table that holds it; the parent of the table's elements
    // is the client area.
    QWidget *area = nullptr;
    if (QWidget *chip = table->findChild<QWidget *>(QStringLiteral("imgCoin1")))
        area = chip->parentWidget();
    if (!area || marked(area, tableProperty))
        return;
    mark<TableInterface>(area, tableProperty);
    tellTableNews(area);
}
