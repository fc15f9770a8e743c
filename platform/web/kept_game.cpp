// SPDX-License-Identifier: GPL-3.0-or-later
// The game kept in the browser for its tab (sessionStorage), and sent
// nowhere: written after every turn of the game, within the same task of
// the browser as the turn itself (a microtask), so that no reload, dropped
// tab or closed browser can come between a move and its keeping; read back
// when the tab's page starts again. A browser that refuses its storage
// (turned off, full) leaves the game unkept, and it plays on.
#include "platform/platform.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

using emscripten::EM_VAL;
using emscripten::val;

namespace {

// The storage calls can throw; a throw must not cross the game's code. (The
// bodies are macro arguments: written without arrow functions, whose "=>"
// would not come through, and kept from clang-format, which splits it.)
// clang-format off
EM_JS(EM_VAL, blackjack_kept_read, (EM_VAL key), {
    try {
        return Emval.toHandle(window.sessionStorage.getItem(Emval.toValue(key)));
    } catch (error) {
        console.warn('Black Jack: this tab keeps no game:', error);
        return Emval.toHandle(null);
    }
});

EM_JS(void, blackjack_kept_write, (EM_VAL key, EM_VAL text), {
    try {
        window.sessionStorage.setItem(Emval.toValue(key), Emval.toValue(text));
    } catch (error) {
        if (!Module.blackjackKeepRefused)
            console.warn('Black Jack: the game cannot be kept in this tab:', error);
        Module.blackjackKeepRefused = true;
    }
});

EM_JS(void, blackjack_kept_remove, (EM_VAL key), {
    try {
        window.sessionStorage.removeItem(Emval.toValue(key));
    } catch (error) {
        console.warn('Black Jack: the game kept in this tab cannot be forgotten:', error);
    }
});

// Once the task that is running now is over, before the browser goes on to
// the next one (a reload, leaving the page).
EM_JS(void, blackjack_keep_soon, (), {
    queueMicrotask(function () { Module.blackjackKeepNow(); });
});

// Also as the page goes away or out of sight, should anything be left.
EM_JS(void, blackjack_keep_on_leaving, (), {
    const keep = function () { Module.blackjackKeepNow(); };
    window.addEventListener('pagehide', keep);
    document.addEventListener('visibilitychange', keep);
});
// clang-format on

// One kept game for each page of the game, in its tab.
std::string keptKey()
{
    const val location = val::global("location");
    return "blackjack " + location["pathname"].as<std::string>() +
           location["search"].as<std::string>();
}

class Keeper : public QObject
{
public:
    Keeper(QWidget *table, std::function<QByteArray()> take)
        : QObject(table), m_table(table), m_take(std::move(take)), m_key(keptKey())
    {
        // A turn of the game starts with an event: a click, a key, a tick.
        QCoreApplication::instance()->installEventFilter(this);
        // Once the table has closed ("Salir"), the game is over.
        connect(table, &QObject::destroyed, qApp,
                [key = m_key] { blackjack_kept_remove(val(key).as_handle()); });
        keepNow();
    }

    ~Keeper() override
    {
        if (keeper == this)
            keeper = nullptr;
    }

    void keepNow()
    {
        m_due = false;
        if (!m_table)
            return;
        const QByteArray text = m_take();
        if (text.isEmpty() || text == m_written)
            return;
        m_written = text;
        blackjack_kept_write(val(m_key).as_handle(), val(text.toStdString()).as_handle());
    }

    static inline Keeper *keeper = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_due && m_table) {
            m_due = true;
            blackjack_keep_soon();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_table;
    std::function<QByteArray()> m_take;
    std::string m_key;
    QByteArray m_written;
    bool m_due = false;
};

void keepNow()
{
    if (Keeper::keeper)
        Keeper::keeper->keepNow();
}

} // namespace

namespace platform {

std::optional<QByteArray> keptGame()
{
    const val text = val::take_ownership(blackjack_kept_read(val(keptKey()).as_handle()));
    if (!text.isString())
        return std::nullopt;
    return QByteArray::fromStdString(text.as<std::string>());
}

void keepGame(QWidget *table, std::function<QByteArray()> take)
{
    if (!table || Keeper::keeper)
        return;
    emscripten::function("blackjackKeepNow", &keepNow);
    blackjack_keep_on_leaving();
    Keeper::keeper = new Keeper(table, std::move(take));
}

} // namespace platform
