// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/table_news.hpp"

#include "assets/reader_interfaces.hpp"
#include "platform/platform.hpp"
#include "table/amount_text.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"
#include "table/table_window.hpp"
#include "table/timings.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Marks the table's notifications, so that the factory gives them theirs.
constexpr char newsProperty[] = "blackjackNews";
constexpr char newsWordsProperty[] = "blackjackNewsWords";
const QString newsName = QStringLiteral("tableNews");
// The number of the piece of news a notification tells.
constexpr char pieceProperty[] = "blackjackNewsPiece";
// On the table: the number of the newest piece told.
constexpr char newestPieceProperty[] = "blackjackNewestNewsPiece";
// How many notifications take turns at telling the news. A notification is
// told again only after all the others, so its words stand for at least this
// many pauses (see timings.hpp), and in ordinary play for many seconds.
constexpr int newsNotifications = 8;

// Shown on the table, whether or not the window itself is on screen yet.
bool shownOnTable(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window());
}

// What a card place says to a reader just now: its card and owner while the
// card lies face up for the player to see, nothing otherwise.
QString placeSays(QWidget *place)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(place);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Joins names the Spanish way: "a", "a y b", "a, b y c".
QString spokenList(const QStringList &items)
{
    if (items.size() <= 1)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" y ") + items.last();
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

// A notification without a picture, shown each time there is news, whose one
// label says what just happened. A reader that comes across the newest one
// while it is shown (browsing the table) finds it named with that news, the
// way to hear the last news again; an older one still shown has been told
// and is out of the way (not shown to a reader), so that nothing a reader
// finds on the table is news of an earlier turn. There is nothing to press
// on it and it takes no focus.
class NewsInterface : public QAccessibleWidget
{
public:
    explicit NewsInterface(QWidget *news) : QAccessibleWidget(news, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto *words = widget()->findChild<QLabel *>();
        return words && newest() ? words->text() : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!newest()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    QStringList actionNames() const override { return {}; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

private:
    bool newest() const
    {
        const QWidget *table = widget()->parentWidget();
        const int piece = widget()->property(pieceProperty).toInt();
        return piece != 0 && table && table->property(newestPieceProperty).toInt() == piece;
    }
};

void setNotificationShown(QWidget *notification, bool shown)
{
    if (notification->isVisibleTo(notification->parentWidget()) == shown)
        return;
    notification->setVisible(shown);
    platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(notification), shown);
}

// Something that happened on the table, waiting to be told.
struct Piece
{
    enum class Kind
    {
        Bet,
        NewGame,
        DealerCards,
        PlayerCards,
        Outcome
    };
    Kind kind;
    // The cards of a row, for the kinds of cards; the words, for the others.
    QStringList words;

    QString spoken() const
    {
        switch (kind) {
        case Kind::DealerCards:
            return (words.size() == 1 ? QStringLiteral("Carta del dealer: ")
                                      : QStringLiteral("Cartas del dealer: ")) +
                   spokenList(words);
        case Kind::PlayerCards:
            return (words.size() == 1 ? QStringLiteral("Tu carta: ")
                                      : QStringLiteral("Tus cartas: ")) +
                   spokenList(words);
        default:
            return sentences(words);
        }
    }
};

// Follows the table and tells screen readers what changes on it: a card place
// whose card turns up or goes away says so at once (its name and its showing
// and visible states), and the news of each turn is told in a notification.
//
// How news reaches a reader, and why it is told this way:
// - A reader gets to a notification when it gets to the event, which on a
//   busy desktop can be most of a second later, and then reads the words the
//   notification holds at that moment; a reader also drops the older of two
//   shows of the same element that wait in its queue. So one element telling
//   every piece would lose pieces however long it waited between them.
//   Instead several notifications take turns: each piece goes to the one
//   whose news is oldest, so the words a reader is getting to stand unchanged
//   for seconds, and two shows in a row are never of the same element.
// - The table moves by itself after some turns: on passing 21 or on the fifth
//   card the game stands for the player at its next tick, and every stand is
//   settled a second time a tick later. News waits until the table is still,
//   so the card that ends a hand, the dealer's cards, the sentence and the
//   money are told as one piece, the way the player lives it.
// - News that comes within a short pause after the last piece (chips pressed
//   in a row, a card asked for at once after the deal) is gathered and told
//   as one piece when the pause is over: the newest bet says all that the
//   bets before it said, and the cards of a row are listed together. Nothing
//   gathered is lost, not even when the table is cleared in the meantime.
class TableNews : public QObject
{
public:
    explicit TableNews(QWidget *table) : QObject(table), m_table(table)
    {
        for (int i = 1; i <= 10; ++i) {
            auto *place = table->findChild<CardPlace *>(QStringLiteral("Dealer(%1)").arg(i),
                                                        Qt::FindDirectChildrenOnly);
            m_places[i] = place;
            if (place)
                connect(place, &CardPlace::deckIndexChanged, this, [this] { changed(); });
        }
        m_back = table->findChild<QWidget *>(QStringLiteral("imgZarn"), Qt::FindDirectChildrenOnly);
        m_bet = table->findChild<QLineEdit *>(QStringLiteral("txtBet"), Qt::FindDirectChildrenOnly);
        m_money =
            table->findChild<QLineEdit *>(QStringLiteral("txtMoney"), Qt::FindDirectChildrenOnly);
        if (m_bet) {
            m_toldBet = textToAmount(m_bet->text());
            connect(m_bet, &QLineEdit::textChanged, this, [this] { changed(); });
        }
        m_message =
            table->findChild<QLabel *>(QStringLiteral("lblMensaje"), Qt::FindDirectChildrenOnly);
        QWidget *window = table->window();
        // The automatic stand looks at the table on every tick of the player's
        // turn; news of a card drawn waits for its look.
        m_autoStand = window->findChild<QTimer *>(QStringLiteral("tmrPlay"));
        if (m_autoStand) {
            connect(m_autoStand, &QTimer::timeout, this, [this] {
                m_awaitAutoStand = false;
                scheduleReview();
            });
        }
        // The second settlement pass changes only the message (to the
        // blackjack one); the news of a stand waits for it.
        m_secondPass = window->findChild<QTimer *>(QStringLiteral("tmrZarn"));
        if (m_secondPass)
            connect(m_secondPass, &QTimer::timeout, this, [this] { scheduleReview(); });
        // A reader's "Juego Nuevo" (UI Automation's Invoke on the menu item)
        // reaches the game straight away, with no key or click before it:
        // what the last turn changed is gathered before the table is cleared.
        if (auto *game = qobject_cast<frmZarn *>(window)) {
            connect(game, &frmZarn::clearingTable, this, [this] {
                if (m_reviewPending)
                    review();
            });
        }
        // A table given back as it was kept (a web page's reload) is no news:
        // what it shows now is what has been told.
        if (auto *game = qobject_cast<frmZarn *>(window))
            connect(game, &frmZarn::givenBack, this, [this] { takeAsTold(); });
        if (auto *newGame = window->findChild<QAction *>(QStringLiteral("NewGame"))) {
            connect(newGame, &QAction::triggered, this, [this] {
                m_newGame = true;
                scheduleReview();
            });
        }
        m_pause.setSingleShot(true);
        connect(&m_pause, &QTimer::timeout, this, [this] { scheduleReview(); });

        for (int i = 1; i <= 10; ++i)
            m_faceUp[i] = m_places[i] ? placeSays(m_places[i]) : QString();
        m_backShown = m_backTold = m_back && shownOnTable(m_back);
        // The notifications are made once; each piece of news takes the one
        // whose news is oldest.
        for (int i = 0; i < newsNotifications; ++i)
            makeNotification();
        // Sees every event before it is delivered (see eventFilter).
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (watched == m_back ||
                std::find(m_places.begin(), m_places.end(), watched) != m_places.end())
                changed();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Timer:
        case QEvent::MetaCall:
            // Every turn of the game starts with one of these (a key, a click,
            // a tick, a reader's action). What the last turn changed is
            // gathered before the next turn can change it again, even when
            // the two follow each other before a queued look comes round:
            // a quick "Continuar" must not clear a hand that was never told.
            if (m_reviewPending && watched != this)
                review();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void changed()
    {
        if (m_autoStand && m_autoStand->isActive())
            m_awaitAutoStand = true;
        scheduleReview();
    }

    // Looked at once the handler that changed the table has finished, so a
    // whole deal or stand becomes one piece of news.
    void scheduleReview()
    {
        if (m_reviewPending)
            return;
        m_reviewPending = true;
        QMetaObject::invokeMethod(this, &TableNews::review, Qt::QueuedConnection);
    }

    void review()
    {
        m_reviewPending = false;
        for (int i = 1; i <= 10; ++i) {
            const QString name = m_places[i] ? placeSays(m_places[i]) : QString();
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

        gather();
        if (!m_autoStand || !m_autoStand->isActive())
            m_awaitAutoStand = false;
        const bool movingByItself = m_awaitAutoStand || (m_secondPass && m_secondPass->isActive());
        if (movingByItself || m_pending.empty())
            return;
        if (m_sinceTold.isValid()) {
            const auto since = std::chrono::milliseconds(m_sinceTold.elapsed());
            if (since < timings::newsPause) {
                m_pause.start(timings::newsPause - since);
                return;
            }
        }
        tell();
    }

    // Takes what the table shows as told, without telling it: the places'
    // names still follow their cards for a reader that looks.
    void takeAsTold()
    {
        m_pending.clear();
        m_newGame = false;
        m_awaitAutoStand = false;
        for (int i = 1; i <= 10; ++i) {
            const QString name = m_places[i] ? placeSays(m_places[i]) : QString();
            if (name != m_faceUp[i])
                tellCardChanged(m_places[i], !m_faceUp[i].isEmpty(), !name.isEmpty());
            m_faceUp[i] = name;
            m_told[i] = name.isEmpty() ? QString() : spokenCardName(m_places[i]->deckIndex());
        }
        m_backShown = m_backTold = m_back && shownOnTable(m_back);
        m_toldMessage = m_message ? m_message->text() : QString();
        m_toldBet = m_bet ? textToAmount(m_bet->text()) : 0;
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

    // Notes what happened since the last look and has not been gathered yet.
    void gather()
    {
        // A chip that bets says what the bet and the money have become.
        const double bet = m_bet ? textToAmount(m_bet->text()) : 0;
        const bool betMore = bet > m_toldBet && m_money;
        m_toldBet = bet;

        const bool cleared =
            !m_backShown && std::all_of(m_faceUp.begin(), m_faceUp.end(),
                                        [](const QString &name) { return name.isEmpty(); });
        if (cleared) {
            // Between hands there is no news of cards; the sentence of the
            // last hand goes with its cards, so the next hand's is told even
            // when the words are the same.
            m_told.fill(QString());
            m_backTold = false;
            m_toldMessage.clear();
            // A new game says where the money starts again.
            if (m_newGame && m_money)
                add({Piece::Kind::NewGame,
                     {QStringLiteral("Juego Nuevo"),
                      QStringLiteral("Tu dinero: ") + m_money->text()}});
        }
        m_newGame = false;
        if (betMore)
            add({Piece::Kind::Bet,
                 {QStringLiteral("Apuesta: ") + m_bet->text(),
                  QStringLiteral("Tu dinero: ") + m_money->text()}});
        if (cleared)
            return;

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
            add({Piece::Kind::DealerCards, dealer});
        if (!player.isEmpty())
            add({Piece::Kind::PlayerCards, player});
        const QString message = m_message ? m_message->text() : QString();
        if (message != m_toldMessage && !message.isEmpty() && m_money)
            add({Piece::Kind::Outcome, {message, QStringLiteral("Tu dinero: ") + m_money->text()}});
        m_toldMessage = message;
    }

    void add(const Piece &piece)
    {
        if (!m_pending.empty()) {
            Piece &last = m_pending.back();
            // The newest bet says what the bets before it said; the second
            // settlement pass's sentence is the one the table keeps.
            if (last.kind == piece.kind &&
                (piece.kind == Piece::Kind::Bet || piece.kind == Piece::Kind::Outcome)) {
                last = piece;
                return;
            }
            // The cards of one row, drawn one after the other, are listed together.
            if (last.kind == piece.kind && (piece.kind == Piece::Kind::DealerCards ||
                                            piece.kind == Piece::Kind::PlayerCards)) {
                last.words << piece.words;
                return;
            }
        }
        m_pending.push_back(piece);
    }

    // Shows what has gathered, as one piece, in a notification of its own.
    void tell()
    {
        QStringList words;
        for (const Piece &piece : m_pending)
            words << piece.spoken();
        m_pending.clear();

        QWidget *notification = nextNotification();
        setNotificationShown(notification, false);
        const int piece = ++m_piecesTold;
        notification->setProperty(pieceProperty, piece);
        m_table->setProperty(newestPieceProperty, piece);
        auto *text = notification->findChild<QLabel *>();
        text->setText(sentences(words));
        // Readers that take no news from notification elements (Windows')
        // are told it through the window.
        platform::tellNews(m_table->window(), text->text());
        // The label is told shown before the notification, so that the reader
        // finds it so when it looks.
        QAccessibleEvent textShown(text, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&textShown);
        platform::tellVisibleChanged(QAccessible::queryAccessibleInterface(text), true);
        setNotificationShown(notification, true);
        m_sinceTold.start();
        // Put away once its time is up, unless it tells other news by then.
        QTimer::singleShot(timings::newsShownFor, notification, [notification, text, piece] {
            if (notification->property(pieceProperty).toInt() != piece)
                return;
            setNotificationShown(notification, false);
            text->clear();
        });
    }

    // The notification that told the oldest news: with pieces told a pause
    // apart at the least, its words have stood for several seconds.
    QWidget *nextNotification()
    {
        QWidget *notification = m_notifications[m_next];
        m_next = (m_next + 1) % m_notifications.size();
        return notification;
    }

    void makeNotification()
    {
        auto *notification = new QWidget(m_table);
        notification->setObjectName(newsName);
        // Nothing to see or click: it exists for screen readers only.
        notification->setGeometry(0, 0, 0, 0);
        notification->setAttribute(Qt::WA_TransparentForMouseEvents);
        notification->setFocusPolicy(Qt::NoFocus);
        notification->setProperty(newsProperty, true);
        auto *text = new QLabel(notification);
        text->setObjectName(QStringLiteral("tableNewsText"));
        text->setProperty(newsWordsProperty, true);
        text->setGeometry(0, 0, 0, 0);
        notification->hide();
        m_notifications.push_back(notification);
    }

    QWidget *m_table;
    std::vector<QWidget *> m_notifications;
    std::size_t m_next = 0;
    // Counts the pieces told, so that a notification told again is not put
    // away on the time of its earlier piece.
    int m_piecesTold = 0;
    std::array<CardPlace *, 11> m_places{};
    QWidget *m_back = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_bet = nullptr;
    QLineEdit *m_money = nullptr;
    QPointer<QTimer> m_autoStand;
    QPointer<QTimer> m_secondPass;
    // What each place says now, what was last gathered of it, and the rest of
    // the last news gathered.
    std::array<QString, 11> m_faceUp;
    std::array<QString, 11> m_told;
    bool m_backShown = false;
    bool m_backTold = false;
    QString m_toldMessage;
    double m_toldBet = 0;
    bool m_newGame = false;
    // News gathered and not yet told, and when the last piece was told.
    std::vector<Piece> m_pending;
    QElapsedTimer m_sinceTold;
    QTimer m_pause;
    bool m_awaitAutoStand = false;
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
    return (place <= 5 ? QStringLiteral("Carta del dealer: ") : QStringLiteral("Tu carta: ")) +
           card;
}

void tellTableNews(QWidget *table)
{
    if (table)
        new TableNews(table);
}

QAccessibleInterface *newsInterface(QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *words = qobject_cast<QLabel *>(object);
        words && words->property(newsWordsProperty).toBool())
        return new LineOfTextInterface(words, QAccessible::StaticText);
    if (!object->property(newsProperty).toBool())
        return nullptr;
    return new NewsInterface(static_cast<QWidget *>(object));
}
