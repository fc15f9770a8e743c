// SPDX-License-Identifier: GPL-3.0-or-later
// The real table with hands chosen in advance, in the browser, for the page
// tests (tests/web/*.py) to play as a player does, by clicks, taps and keys.
// It is never part of what players download. The page's address chooses:
//
//   ?table=hands    the two hands of the Windows play test: hand 1 is won
//                   with 21 against the dealer's 24, hand 2 is lost by
//                   passing 21 on the first card asked for;
//   ?table=winning  money 4990 and a hand that a bet of 10 wins, so that
//                   "Continuar" opens the winner window;
//   ?table=broke    money 5 and a hand that a bet of 5 loses (18 against
//                   20), so that "Continuar" brings the out-of-money box.
//
// It tells the test, in the JavaScript global `blackjackTest` (a JSON text,
// written anew whenever it changes), where the elements are in the page's
// CSS pixels and what the table shows: every outcome so far, the message
// line, the money, the bet, the enabled buttons, the focus, the card places showing a card, the
// open menu, the active window and the side windows with their buttons. It
// never names a card: the test reads the cards as a screen reader does.

#include "assets/picture_box.hpp"
#include "platform/platform.hpp"
#include "platform/web/page_layout.hpp"
#include "table/kept_game.hpp"
#include "table/table_window.hpp"
#include "tools/scripted_deck.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

#include <emscripten/val.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using scripted::card;

// The same two hands as the Windows play test (tests/windows/scripted_table.cpp),
// and the winning hand of tools/winning_table.cpp.
const std::vector<std::vector<int>> twoHands{scripted::twentyOneHand, scripted::passedHand};
const std::vector<std::vector<int>> winningHand{scripted::winningHand};
// Places 1 to 5 are the dealer's (place 1 face down), 6 to 10 the player's.
// The dealer holds the 10 of spades and the Queen of hearts (20) and draws
// nothing; the player holds the 10 of diamonds and the 8 of clubs (18) and
// stands, and loses.
const std::vector<std::vector<int>> losingHand{
    {card(10, 3), card(12, 2), card(2, 0), card(3, 1), card(4, 3), card(10, 1), card(8, 0),
     card(5, 2), card(6, 0), card(7, 2)},
};

struct Choice
{
    const std::vector<std::vector<int>> *hands;
    const char *money; // null: the table's own 300
};

Choice chosenTable()
{
    const std::string search = emscripten::val::global("location")["search"].as<std::string>();
    const QString table =
        QUrlQuery(QString::fromStdString(search).mid(1)).queryItemValue(QStringLiteral("table"));
    if (table == QLatin1String("winning"))
        return {&winningHand, "4990"};
    if (table == QLatin1String("broke"))
        return {&losingHand, "5"};
    return {&twoHands, nullptr};
}

// Where a widget's rectangle lies on the page, in CSS pixels. Qt draws the
// whole screen on the canvas: a point's place in the screen, in Qt's logical
// pixels, times Qt's pixel ratio over the browser's is its place on the
// canvas, and the canvas's own place on the page comes on top.
QJsonArray pageRect(const QWidget *widget, const QRect &local)
{
    const QScreen *screen = widget->screen();
    const QPoint inScreen =
        widget->mapToGlobal(local.topLeft()) - (screen ? screen->geometry().topLeft() : QPoint());
    const double browserRatio = emscripten::val::global("window")["devicePixelRatio"].as<double>();
    const double factor = widget->devicePixelRatioF() / (browserRatio > 0 ? browserRatio : 1.0);
    emscripten::val document = emscripten::val::global("document");
    emscripten::val canvas =
        document.call<emscripten::val>("querySelector", std::string("#qtcanvas"));
    if (canvas.isNull())
        canvas = document.call<emscripten::val>("querySelector", std::string("canvas"));
    double left = 0;
    double top = 0;
    if (!canvas.isNull()) {
        emscripten::val box = canvas.call<emscripten::val>("getBoundingClientRect");
        left = box["left"].as<double>();
        top = box["top"].as<double>();
    }
    return {left + inScreen.x() * factor, top + inScreen.y() * factor, local.width() * factor,
            local.height() * factor};
}

QJsonArray pageRect(const QWidget *widget)
{
    return pageRect(widget, widget->rect());
}

// How tall the text a widget shows is on the page, in CSS pixels: its font's
// em, at the scale the widget is drawn at.
double pageTextSize(const QWidget *widget)
{
    const double browserRatio = emscripten::val::global("window")["devicePixelRatio"].as<double>();
    return QFontInfo(widget->font()).pixelSize() * widget->devicePixelRatioF() /
           (browserRatio > 0 ? browserRatio : 1.0);
}

// Follows the table and writes what the test reads.
class Record : public QObject
{
public:
    explicit Record(frmZarn *table) : QObject(table), m_table(table)
    {
        auto *watch = new QTimer(this);
        connect(watch, &QTimer::timeout, this, &Record::update);
        watch->start(20);
        update();
    }

private:
    void update()
    {
        if (!m_table)
            return;
        QJsonObject record;
        const auto *message = m_table->findChild<QLabel *>(QStringLiteral("lblMensaje"));
        const QString text = message ? message->text() : QString();
        if (!text.isEmpty() && (m_outcomes.isEmpty() || m_outcomes.constLast() != text))
            m_outcomes << text;
        record[QStringLiteral("outcomes")] = QJsonArray::fromStringList(m_outcomes);
        record[QStringLiteral("message")] = text;
        for (const auto &[key, name] :
             {std::pair{"money", "txtMoney"}, std::pair{"bet", "txtBet"}}) {
            const auto *field = m_table->findChild<QLineEdit *>(QLatin1String(name));
            record[QLatin1String(key)] = field ? field->text() : QString();
        }
        QJsonArray enabled;
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"}) {
            const auto *button = m_table->findChild<QWidget *>(QLatin1String(name));
            if (button && button->isEnabled())
                enabled.append(QLatin1String(name));
        }
        record[QStringLiteral("enabled")] = enabled;
        const QWidget *focus = QApplication::focusWidget();
        record[QStringLiteral("focus")] = focus ? focus->objectName() : QString();
        QJsonArray places;
        for (int i = 1; i <= 10; ++i) {
            const auto *place = m_table->findChild<QWidget *>(QStringLiteral("Dealer(%1)").arg(i));
            if (place && place->isVisible() && place->property("deckIndex").toInt() > 0)
                places.append(i);
        }
        record[QStringLiteral("places")] = places;
        const QWidget *active = QApplication::activeWindow();
        record[QStringLiteral("window")] = active ? active->objectName() : QString();
        // The pixel ratio Qt paints the table at: the page's, times the scale
        // the table is fitted with.
        record[QStringLiteral("ratio")] = m_table->devicePixelRatioF();
        // The same to the last digit (devicePixelRatioF() is rounded to
        // 1/65536), for a Linux table drawn at the very same ratio.
        if (const QWindow *window = m_table->windowHandle())
            record[QStringLiteral("paintRatio")] = window->devicePixelRatio();

        // The layout the page chose, as the table has it: its window's size
        // and its menu bar's height in the table's own pixels.
        QJsonObject layout;
        layout[QStringLiteral("name")] =
            platform::web::currentLayout().layout == platform::web::Layout::Tall
                ? QStringLiteral("tall")
                : QStringLiteral("usual");
        layout[QStringLiteral("window")] = QJsonArray{m_table->width(), m_table->height()};
        layout[QStringLiteral("menuBar")] = m_table->menuBar()->height();
        record[QStringLiteral("layout")] = layout;

        QJsonObject rects;
        QJsonObject texts;
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue", "imgCoin1",
                                 "imgCoin2", "imgCoin3", "imgCoin4", "imgCoin5", "txtMoney",
                                 "txtBet", "lblMensaje", "Label1", "Label2", "imgZarn"}) {
            if (const auto *element = m_table->findChild<QWidget *>(QLatin1String(name))) {
                rects[QLatin1String(name)] = pageRect(element);
                if (!qobject_cast<const PictureBox *>(element))
                    texts[QLatin1String(name)] = pageTextSize(element);
            }
        }
        // The card places showing (a card or, before the first deal, nothing).
        for (int i = 1; i <= 10; ++i) {
            const auto *place = m_table->findChild<QWidget *>(QStringLiteral("Dealer(%1)").arg(i));
            if (place && place->isVisible())
                rects[QStringLiteral("Dealer(%1)").arg(i)] = pageRect(place);
        }
        texts[QStringLiteral("menu bar")] = pageTextSize(m_table->menuBar());
        record[QStringLiteral("texts")] = texts;
        // Where every other element of the table is drawn, shown or not: the
        // card places ("Dealer(2)"), the card back (imgZarn), the message
        // line (lblMensaje), the menu bar.
        QJsonObject drawn;
        for (const QWidget *element : m_table->findChildren<QWidget *>()) {
            const QString name = element->objectName();
            if (!name.isEmpty() && !element->isWindow() && !name.startsWith(QLatin1String("qt_")))
                drawn[name] = pageRect(element);
        }
        if (QMenuBar *bar = m_table->menuBar())
            drawn[QStringLiteral("menuBar")] = pageRect(bar);
        record[QStringLiteral("drawn")] = drawn;
        if (QWidget *client = m_table->centralWidget())
            rects[QStringLiteral("table")] = pageRect(client);
        rects[QStringLiteral("window")] = pageRect(m_table);
        if (QMenuBar *bar = m_table->menuBar()) {
            for (QAction *title : bar->actions()) {
                const QRect place = bar->actionGeometry(title);
                if (title->menu() && !place.isEmpty())
                    rects[QStringLiteral("menu:") + title->menu()->objectName()] =
                        pageRect(bar, place);
            }
        }
        record[QStringLiteral("rects")] = rects;

        // The open menu, its chosen command and where its commands are.
        QJsonObject popup;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            popup[QStringLiteral("menu")] = menu->objectName();
            popup[QStringLiteral("active")] =
                menu->activeAction() ? menu->activeAction()->objectName() : QString();
            QJsonObject items;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && action->isVisible())
                    items[action->objectName()] = pageRect(menu, menu->actionGeometry(action));
            }
            popup[QStringLiteral("items")] = items;
            popup[QStringLiteral("rect")] = pageRect(menu);
            popup[QStringLiteral("text")] = pageTextSize(menu);
        }
        record[QStringLiteral("popup")] = popup;

        // The windows besides the table: the side windows and the message box.
        QJsonArray windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window == m_table || !window->isVisible() || qobject_cast<QMenu *>(window))
                continue;
            QJsonObject shown;
            shown[QStringLiteral("name")] = window->objectName();
            shown[QStringLiteral("class")] = QLatin1String(window->metaObject()->className());
            shown[QStringLiteral("title")] = window->windowTitle();
            if (const auto *box = qobject_cast<QMessageBox *>(window))
                shown[QStringLiteral("text")] = box->text();
            shown[QStringLiteral("rect")] = pageRect(window);
            // The window with its frame, as the page draws it.
            shown[QStringLiteral("frame")] = pageRect(
                window, QRect(window->frameGeometry().topLeft() - window->geometry().topLeft(),
                              window->frameGeometry().size()));
            QJsonObject buttons;
            QJsonObject windowTexts;
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                if (!button->isVisible())
                    continue;
                const QString name = button->objectName().isEmpty()
                                         ? button->text().remove(QLatin1Char('&'))
                                         : button->objectName();
                buttons[name] = pageRect(button);
                windowTexts[name] = pageTextSize(button);
            }
            shown[QStringLiteral("buttons")] = buttons;
            QJsonObject labels;
            for (QLabel *label : window->findChildren<QLabel *>()) {
                if (!label->isVisible() || label->objectName().isEmpty())
                    continue;
                labels[label->objectName()] = pageRect(label);
                if (!label->text().isEmpty())
                    windowTexts[label->objectName()] = pageTextSize(label);
            }
            shown[QStringLiteral("labels")] = labels;
            shown[QStringLiteral("texts")] = windowTexts;
            windows.append(shown);
        }
        record[QStringLiteral("windows")] = windows;

        const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
        if (json == m_written)
            return;
        m_written = json;
        emscripten::val::global("window").set("blackjackTest", json.toStdString());
    }

    QPointer<frmZarn> m_table;
    QStringList m_outcomes;
    QByteArray m_written;
};

} // namespace

int main(int argc, char *argv[])
{
    // The browser keeps running the program after main returns (the event
    // loop does not block there): nothing the table uses lives on main's stack.
    static int arguments = argc;
    auto *app = new QApplication(arguments, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));

    const Choice choice = chosenTable();
    auto *table = new frmZarn(scripted::deck(*choice.hands));
    table->Load();
    // Before the first bankroll check, which finds nothing to say at either
    // amount.
    if (choice.money) {
        if (auto *money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney")))
            money->setText(QLatin1String(choice.money));
    }
    platform::gameShown(table);
    // The game this tab kept, as the game takes it up.
    keepTableGame(table);
    new Record(table);
    return app->exec();
}
