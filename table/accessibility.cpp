// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/accessibility.hpp"

#include "assets/picture_box.hpp"
#include "assets/reader_interfaces.hpp"
#include "platform/platform.hpp"
#include "table/amount_field_interface.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"
#include "table/table_news.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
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
constexpr char buttonProperty[] = "blackjackButton";
constexpr char messageProperty[] = "blackjackMessage";
constexpr char messageBoxProperty[] = "blackjackMessageBox";
// Elements left out of the tree altogether: the felt, the painted lines, the
// spare place, the hidden value and total fields (the fields among them say
// nothing at all), and the labels "Apuestas" and "Tu dinero", whose words
// the bet and money fields carry as their names.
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
class ChipInterface : public PressableWhileEnabled
{
public:
    ChipInterface(PictureBox *chip, int value)
        : PressableWhileEnabled(chip, QAccessible::Button), m_value(value)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Ficha de %1").arg(m_value);
        return QAccessibleWidget::text(t);
    }

protected:
    // Bets at once, as a click does.
    void press() override { static_cast<PictureBox *>(widget())->press(); }

private:
    int m_value;
};

// A command button of the table ("Repartir", "Pedir", "Parar",
// "Continuar"), pressed by a reader as by a click while it is enabled.
class TableButtonInterface : public PressableWhileEnabled
{
public:
    explicit TableButtonInterface(QPushButton *button)
        : PressableWhileEnabled(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    // A button of the out-of-money box sits right in the box for a reader
    // (see MessageBoxInterface).
    QAccessibleInterface *parent() const override
    {
        if (QWidget *box = widget()->window(); marked(box, messageBoxProperty))
            return QAccessible::queryAccessibleInterface(box);
        return QAccessibleWidget::parent();
    }

protected:
    // Down at once and up a moment later, as Qt's own button does; a press
    // that comes up after the game has turned the button off clicks nothing
    // (GameButton).
    void press() override { button()->animateClick(); }

private:
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }

    // A caption as it is read: "&OK" is "OK", "&&" one "&".
    static QString withoutMnemonic(const QString &caption)
    {
        QString read;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption.at(i) == u'&' && i + 1 < caption.size())
                ++i;
            read += caption.at(i);
        }
        return read;
    }
};

// The out-of-money box: a window with its words and its button, nothing in
// between. Qt would put the button in a nameless group that says it has the
// keyboard focus whenever its button has it.
class MessageBoxInterface : public ChosenChildrenInterface
{
public:
    explicit MessageBoxInterface(QMessageBox *box)
        : ChosenChildrenInterface(box, QAccessible::AlertMessage)
    {
    }

    // As Qt's own message box says it: the title, and the words as its value.
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString title = QAccessibleWidget::text(t);
            return title.isEmpty() ? box()->text() : title;
        }
        case QAccessible::Value:
            return box()->text();
        case QAccessible::Help:
            return box()->informativeText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

protected:
    // The labels that show something, then the buttons.
    QList<QWidget *> shownChildren() const override
    {
        QList<QWidget *> list;
        for (QLabel *label : box()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->isVisibleTo(box()) && !label->text().isEmpty())
                list << label;
        }
        for (QAbstractButton *button : box()->buttons())
            list << button;
        return list;
    }

private:
    QMessageBox *box() const { return static_cast<QMessageBox *>(widget()); }
};

// A card place: names its card and its owner only while the card lies face up;
// otherwise it is neither named nor shown. Asked afresh each time, so it
// follows the hand as it is played.
class CardPlaceInterface : public NothingToDo<QAccessibleWidget>
{
public:
    explicit CardPlaceInterface(CardPlace *place)
        : NothingToDo<QAccessibleWidget>(place, QAccessible::Graphic)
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
};

// The card back over the dealer's hole card: a picture of the dealer's.
class CardBackInterface : public NothingToDo<QAccessibleWidget>
{
public:
    explicit CardBackInterface(QWidget *back)
        : NothingToDo<QAccessibleWidget>(back, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Carta tapada del dealer");
        return {};
    }
};

// The message line between the rows, which says how the hand ended: its
// sentence while it has one; empty between hands, it is not in the tree
// (nothing to read, nothing to name it by).
class MessageLineInterface : public NothingToDo<QAccessibleWidget>
{
public:
    explicit MessageLineInterface(QLabel *line)
        : NothingToDo<QAccessibleWidget>(line, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return {};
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
};

// The hidden value and total fields hold the hole card's value and the cards
// still to come. They are not in the tree, and their interface is never valid,
// so the text they are given is not even sent out as an event.
class SilentFieldInterface : public NothingToDo<QAccessibleWidget>
{
public:
    explicit SilentFieldInterface(QWidget *field)
        : NothingToDo<QAccessibleWidget>(field, QAccessible::EditableText)
    {
    }

    bool isValid() const override { return false; }
    QString text(QAccessible::Text) const override { return {}; }
};

// The table's client area: everything on the table but the decoration and the
// game's hidden memory, under the name of the table.
class TableInterface : public NothingToDo<ChosenChildrenInterface>
{
public:
    explicit TableInterface(QWidget *table)
        : NothingToDo<ChosenChildrenInterface>(table, QAccessible::Client)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Mesa");
        return ChosenChildrenInterface::text(t);
    }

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
    if (auto *button = qobject_cast<QPushButton *>(object);
        button && marked(button, buttonProperty))
        return new TableButtonInterface(button);
    if (auto *box = qobject_cast<QMessageBox *>(object); box && marked(box, messageBoxProperty))
        return new MessageBoxInterface(box);
    if (auto *line = qobject_cast<QLabel *>(object); line && marked(line, messageProperty))
        return new MessageLineInterface(line);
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

// The menu bar takes the keyboard from F10 and Alt (and hands it back as its
// menus close). A reader can also ask Qt to put the focus on it (UI
// Automation's SetFocus, AT-SPI's focus), which Qt does although the menu
// bar cannot hold the focus: it would keep the player's keys without a menu
// open, and no key would bring them back to the table. The focus goes back
// where it was.
class MenuBarFocusKeeper : public QObject
{
public:
    explicit MenuBarFocusKeeper(QMenuBar *menus) : QObject(menus), m_menus(menus)
    {
        menus->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && now != m_menus)
                m_last = now;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_menus && event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason &&
            !m_menus->activeAction()) {
            QTimer::singleShot(0, this, [this] {
                if (m_menus->hasFocus() && !m_menus->activeAction() && m_last)
                    m_last->setFocus(Qt::OtherFocusReason);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenuBar *m_menus;
    QPointer<QWidget> m_last;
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
    QStringList decoration{QStringLiteral("Image1"), QStringLiteral("Dealer(0)"),
                           QStringLiteral("Label1"), QStringLiteral("Label2")};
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
    for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"}) {
        if (auto *button = table->findChild<QPushButton *>(QLatin1String(name)))
            mark<TableButtonInterface>(button, buttonProperty);
    }
    if (auto *line = table->findChild<QLabel *>(QStringLiteral("lblMensaje")))
        mark<MessageLineInterface>(line, messageProperty);
    // The menu bar is named as the desktops name their own, and takes the
    // keyboard only from F10 and Alt.
    if (auto *menus = table->findChild<QMenuBar *>(); menus && menus->accessibleName().isEmpty()) {
        menus->setAccessibleName(QStringLiteral("Menú"));
        new MenuBarFocusKeeper(menus);
    }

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

void installMessageBoxAccessibility(QMessageBox *box)
{
    if (!box)
        return;
    mark<MessageBoxInterface>(box, messageBoxProperty);
    for (QAbstractButton *button : box->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            mark<TableButtonInterface>(push, buttonProperty);
    }
}
