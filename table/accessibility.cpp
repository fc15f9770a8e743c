// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/accessibility.hpp"

#include "assets/picture_box.hpp"
#include "platform/platform.hpp"
#include "table/amount_text.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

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
constexpr char newsProperty[] = "blackjackNews";
// Elements left out of the tree altogether: the felt, the painted lines, the
// spare place and the hidden value and total fields (the fields among them
// say nothing at all).
constexpr char hiddenProperty[] = "blackjackNotInTree";

const QString newsName = QStringLiteral("tableNews");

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
        // A disabled chip ignores the mouse, and so it ignores this press too.
        if (actionName == pressAction() && widget()->isEnabled())
            emit static_cast<PictureBox *>(widget())->clicked();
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

// The piece of a one-line text that holds `offset` (or the one before or after
// it) for a kind of boundary. Words run from one word's start to the next;
// the field is one sentence, one line and one paragraph.
struct Segment
{
    int start = 0;
    int end = 0;
};

std::vector<Segment> segments(const QString &text, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    std::vector<Segment> pieces;
    if (length == 0)
        return pieces;
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 0; i < length; ++i)
            pieces.push_back({i, i + 1});
        break;
    case QAccessible::WordBoundary: {
        int start = 0;
        for (int i = 1; i < length; ++i) {
            if (!text.at(i).isSpace() && text.at(i - 1).isSpace()) {
                pieces.push_back({start, i});
                start = i;
            }
        }
        pieces.push_back({start, length});
        break;
    }
    default:
        pieces.push_back({0, length});
    }
    return pieces;
}

enum class Side { Before, At, After };

QString segmentText(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                    Side side, int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    const std::vector<Segment> pieces = segments(text, boundary);
    // Past the end a character query finds nothing, any other the last piece.
    const int at = std::clamp(offset, 0, length);
    int index = int(pieces.size());
    for (int i = 0; i < int(pieces.size()); ++i) {
        if (at >= pieces[i].start && at < pieces[i].end) {
            index = i;
            break;
        }
    }
    if (index == int(pieces.size()) && boundary != QAccessible::CharBoundary && !pieces.empty())
        index = int(pieces.size()) - 1;
    if (side == Side::Before)
        --index;
    else if (side == Side::After)
        ++index;
    if (index < 0 || index >= int(pieces.size())) {
        *startOffset = *endOffset = index < 0 ? 0 : length;
        return {};
    }
    *startOffset = pieces[index].start;
    *endOffset = pieces[index].end;
    return text.mid(*startOffset, *endOffset - *startOffset);
}

// The bet and the money. Qt's own interface for a line edit can spin for ever
// when asked for the word at the end of the text, and reports attribute runs
// of no length, at which screen readers cut the amount short; this one answers
// every question about the few characters of an amount directly.
class AmountFieldInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AmountFieldInterface(QLineEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    // Selection: what the player marked in the field, if anything.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = *startOffset + field()->selectionLength();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, 0, length);
        field()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        field()->setCursorPosition(std::clamp(position, 0, characterCount()));
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = field()->text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        return segmentText(field()->text(), offset, boundaryType, Side::Before, startOffset,
                           endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        return segmentText(field()->text(), offset, boundaryType, Side::After, startOffset,
                           endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override
    {
        return segmentText(field()->text(), offset, boundaryType, Side::At, startOffset,
                           endOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }

    // The field's text is drawn right-aligned in its contents rectangle.
    QRect characterRect(int offset) const override
    {
        const QString all = field()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QRect line = textLine();
        const QFontMetricsF metrics(field()->font());
        const qreal left = line.right() + 1 - metrics.horizontalAdvance(all);
        const qreal x = left + metrics.horizontalAdvance(all.left(offset));
        const qreal width = metrics.horizontalAdvance(all.at(offset));
        const QRect local(QPointF(x, line.top()).toPoint(),
                          QSizeF(width, line.height()).toSize());
        return QRect(field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int i = 0; i < characterCount(); ++i) {
            if (characterRect(i).contains(point))
                return i;
        }
        return -1;
    }

    void scrollToSubstring(int, int) override {}

    // One run over the whole amount, so that nothing cuts it short.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }

    QRect textLine() const
    {
        QStyleOptionFrame option;
        option.initFrom(field());
        option.rect = field()->rect();
        option.lineWidth =
            field()->hasFrame() ? field()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                &option, field())
                                : 0;
        QRect line = field()->style()->subElementRect(QStyle::SE_LineEditContents, &option,
                                                      field());
        line = line.marginsRemoved(field()->textMargins());
        // The line edit keeps two pixels clear on either side of its text.
        return line.adjusted(2, 1, -2, -1);
    }
};

// The table's client area: everything on the table but the decoration and the
// game's hidden memory.
class TableInterface : public QAccessibleWidget
{
public:
    explicit TableInterface(QWidget *table) : QAccessibleWidget(table, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    QList<QWidget *> children() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && !marked(w, hiddenProperty))
                list << w;
        }
        return list;
    }
};

// Where the news is shown to screen readers: a notification without a picture,
// shown each time there is news, whose one label says what just happened.
class NewsInterface : public QAccessibleWidget
{
public:
    explicit NewsInterface(QWidget *news) : QAccessibleWidget(news, QAccessible::Notification) {}
    QStringList actionNames() const override { return {}; }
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
    if (marked(object, newsProperty))
        return new NewsInterface(widget);
    return nullptr;
}

// A screen reader that starts listening after the table has taken the focus
// (the game started while the reader was coming up, or the reader started
// later) is told where the focus is, as it would have been on a focus change.
class FocusTeller : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        // Once the bridge has finished coming up.
        QTimer::singleShot(0, qApp, [] {
            if (QWidget *focus = QApplication::focusWidget()) {
                QAccessibleEvent event(focus, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
        });
    }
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

// Joins names the Spanish way: "a", "a y b", "a, b y c".
QString spokenList(const QStringList &items)
{
    if (items.size() <= 1)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", "))
           + QStringLiteral(" y ") + items.last();
}

// Pieces of news read as sentences: "a. b", or "a! b" after an exclamation.
QString sentences(const QStringList &pieces)
{
    QString text;
    for (const QString &piece : pieces) {
        if (!text.isEmpty())
            text += text.endsWith(QLatin1Char('!')) ? QStringLiteral(" ") : QStringLiteral(". ");
        text += piece;
    }
    return text;
}

// Follows the table and tells screen readers what changes on it: a card place
// whose card turns up or goes away says so (its name and its showing and
// visible states), and the news of each turn of play is shown in the table's
// notification element once the table is still.
class TableNarrator : public QObject
{
public:
    TableNarrator(QWidget *table, QWidget *news, QLabel *newsText)
        : QObject(table), m_table(table), m_news(news), m_newsText(newsText)
    {
        for (int i = 1; i <= 10; ++i) {
            auto *place = table->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i),
                                                       Qt::FindDirectChildrenOnly);
            m_places[i] = place;
            if (!place)
                continue;
            place->installEventFilter(this);
            connect(place, &CardPlace::deckIndexChanged, this, [this] { scheduleReview(); });
        }
        m_back = table->findChild<QWidget *>(QStringLiteral("imgZarn"), Qt::FindDirectChildrenOnly);
        if (m_back)
            m_back->installEventFilter(this);
        m_bet = table->findChild<QLineEdit *>(QStringLiteral("txtBet"), Qt::FindDirectChildrenOnly);
        m_money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney"),
                                                Qt::FindDirectChildrenOnly);
        if (m_bet) {
            m_toldBet = textToAmount(m_bet->text());
            connect(m_bet, &QLineEdit::textChanged, this, [this] { scheduleReview(); });
        }
        m_message = table->findChild<QLabel *>(QStringLiteral("lblMensaje"),
                                               Qt::FindDirectChildrenOnly);
        // The second settlement pass changes only the message (to the blackjack
        // one); the news of a stand waits for it.
        m_secondPass = table->window()->findChild<QTimer *>(QStringLiteral("tmrZarn"));
        if (m_secondPass)
            connect(m_secondPass, &QTimer::timeout, this, [this] { scheduleReview(); });
        for (int i = 1; i <= 10; ++i)
            m_faceUp[i] = m_places[i] ? faceUpName(m_places[i]) : QString();
        m_backShown = m_backTold = m_back && shownOnTable(m_back);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            scheduleReview();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Looked at once the handler that changed the table has finished, so a
    // whole deal or stand becomes one piece of news.
    void scheduleReview()
    {
        if (m_reviewPending)
            return;
        m_reviewPending = true;
        QMetaObject::invokeMethod(this, &TableNarrator::review, Qt::QueuedConnection);
    }

    void review()
    {
        m_reviewPending = false;
        for (int i = 1; i <= 10; ++i) {
            const QString name = m_places[i] ? faceUpName(m_places[i]) : QString();
            if (name == m_faceUp[i])
                continue;
            const bool wasUp = !m_faceUp[i].isEmpty();
            m_faceUp[i] = name;
            tellCardChanged(m_places[i], wasUp, !name.isEmpty());
        }
        const bool backShown = m_back && shownOnTable(m_back);
        if (backShown != m_backShown)
            platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(m_back), backShown);
        m_backShown = backShown;
        // A stand is told whole once its second settlement pass has run.
        if (m_secondPass && m_secondPass->isActive())
            return;
        tellNews();
    }

    // A card place's name and its showing and visible states follow its card.
    static void tellCardChanged(CardPlace *place, bool wasUp, bool isUp)
    {
        QAccessibleEvent named(place, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        if (wasUp == isUp)
            return;
        QAccessible::State changed;
        changed.invisible = true;
        changed.offscreen = true;
        QAccessibleStateChangeEvent states(place, changed);
        QAccessible::updateAccessibility(&states);
        QAccessibleEvent showing(place, isUp ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&showing);
        platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(place), isUp);
    }

    void tellNews()
    {
        QStringList news;
        // A chip that bets says what the bet and the money have become.
        const double bet = m_bet ? textToAmount(m_bet->text()) : 0;
        if (bet > m_toldBet && m_money)
            news << QStringLiteral("Apuesta: ") + m_bet->text() + QStringLiteral(". Tu dinero: ")
                        + m_money->text();
        m_toldBet = bet;

        const bool cleared = !m_backShown
                             && std::all_of(m_faceUp.begin(), m_faceUp.end(),
                                            [](const QString &name) { return name.isEmpty(); });
        if (cleared) {
            // Between hands there is no news of cards; the sentence of the
            // last hand goes with its cards, so the next hand's is told even
            // when the words are the same.
            m_told.fill(QString());
            m_backTold = false;
            m_toldMessage.clear();
            if (!news.isEmpty()) {
                show(sentences(news));
            } else {
                setNewsShown(false);
                m_newsText->clear();
            }
            return;
        }

        QStringList dealer;
        QStringList player;
        if (m_backShown && !m_backTold)
            dealer << QStringLiteral("una tapada");
        m_backTold = m_backShown;
        for (int i = 1; i <= 10; ++i) {
            const QString card = m_places[i] && !m_faceUp[i].isEmpty()
                                     ? spokenCardName(m_places[i]->deckIndex())
                                     : QString();
            if (!card.isEmpty() && card != m_told[i])
                (i <= 5 ? dealer : player) << card;
            m_told[i] = card;
        }
        if (!dealer.isEmpty())
            news << (dealer.size() == 1 ? QStringLiteral("Carta del dealer: ")
                                        : QStringLiteral("Cartas del dealer: "))
                        + spokenList(dealer);
        if (!player.isEmpty())
            news << (player.size() == 1 ? QStringLiteral("Tu carta: ")
                                        : QStringLiteral("Tus cartas: "))
                        + spokenList(player);
        const QString message = m_message ? m_message->text() : QString();
        if (message != m_toldMessage && !message.isEmpty() && m_money)
            news << message << QStringLiteral("Tu dinero: ") + m_money->text();
        m_toldMessage = message;
        if (!news.isEmpty())
            show(sentences(news));
    }

    // Hidden and shown again, so that a reader hears it even when the same
    // words come twice. The words are the text of a label inside the
    // notification: a reader speaks them, shows them on a braille display and
    // keeps them in its list of notifications. The label is told shown before
    // the notification, so that the reader finds it so when it looks.
    void show(const QString &news)
    {
        setNewsShown(false);
        m_newsText->setText(news);
        QAccessibleEvent textShown(m_newsText, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&textShown);
        platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(m_newsText), true);
        setNewsShown(true);
    }

    void setNewsShown(bool shown)
    {
        if (m_news->isVisibleTo(m_table) == shown)
            return;
        m_news->setVisible(shown);
        platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(m_news), shown);
    }

    QWidget *m_table;
    QWidget *m_news;
    QLabel *m_newsText;
    std::array<CardPlace *, 11> m_places{};
    QWidget *m_back = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_bet = nullptr;
    QLineEdit *m_money = nullptr;
    double m_toldBet = 0;
    QPointer<QTimer> m_secondPass;
    // What each place says now, what was last told of it, and the rest of the
    // last news.
    std::array<QString, 11> m_faceUp;
    std::array<QString, 11> m_told;
    bool m_backShown = false;
    bool m_backTold = false;
    QString m_toldMessage;
    bool m_reviewPending = false;
};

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

QString spokenPlaceName(int place, int deckIndex)
{
    const QString card = spokenCardName(deckIndex);
    if (card.isEmpty() || place < 1 || place > 10)
        return {};
    return (place <= 5 ? QStringLiteral("Carta del dealer: ") : QStringLiteral("Tu carta: "))
           + card;
}

void installTableAccessibility(QWidget *table)
{
    if (!table)
        return;
    static const bool factoryInstalled = [] {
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
    if (!area || area->findChild<QWidget *>(newsName, Qt::FindDirectChildrenOnly))
        return;
    mark<TableInterface>(area, tableProperty);
    auto *news = new QWidget(area);
    news->setObjectName(newsName);
    // Nothing to see or click: it exists for screen readers only.
    news->setGeometry(0, 0, 0, 0);
    news->setAttribute(Qt::WA_TransparentForMouseEvents);
    news->setFocusPolicy(Qt::NoFocus);
    auto *newsText = new QLabel(news);
    newsText->setObjectName(QStringLiteral("tableNewsText"));
    newsText->setGeometry(0, 0, 0, 0);
    news->hide();
    mark<NewsInterface>(news, newsProperty);
    new TableNarrator(area, news, newsText);
}
