// SPDX-License-Identifier: GPL-3.0-or-later
// A reader acting on the page's table. A reader that activates an element
// (a double tap with TalkBack, Enter or Space in a desktop reader's browse
// mode) has the browser send the element a click of its own, with no press
// of a mouse or finger that reached the game (web/loader.js tells those
// apart and keeps the click of a real press from the element). The click
// does what the desktop readers' press does, through the same interface and
// its guard: a chip that cannot bet, a button turned off, an element behind
// a window that blocks it, do nothing. It acts on that element alone, never
// on what lies under it or over it.
#include "platform/web/reader_presses.hpp"

#include "platform/web/dom.hpp"
#include "platform/web/reader_table.hpp"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>

#include <emscripten/bind.h>

using emscripten::val;

namespace platform::web {

namespace {

constexpr char actsProperty[] = "blackjackReaderActs";

// The game's element that a page element stands for, unless a window of the
// game blocks it (the out-of-money box blocks the table).
QAccessibleInterface *reachable(const val &element)
{
    QAccessibleInterface *iface = readerElementInterface(element);
    if (!iface || !iface->isValid())
        return nullptr;
    QWindow *window = iface->window();
    if (window && QGuiApplicationPrivate::instance()->isWindowBlocked(window))
        return nullptr;
    return iface;
}

// A reader's activation: the element's first action, as AT-SPI's default
// action and UI Automation's Invoke are (a press, following a link, opening
// a menu); an element that offers none does nothing.
void readerClick(val event)
{
    // The element of the table that acts, from where the click landed up.
    val element = event["target"];
    while (exists(element) && !element[actsProperty].strictlyEquals(val(true)))
        element = element["parentElement"];
    if (!exists(element))
        return;
    event.call<void>("preventDefault");
    QAccessibleInterface *iface = reachable(element);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions)
        return;
    const QStringList names = actions->actionNames();
    if (names.isEmpty())
        return;
    // An item of an open menu is chosen as the menu chooses it, with the
    // menus closed first; Qt's own press of an item would leave them open.
    auto *menu = iface->role() == QAccessible::MenuItem && iface->parent()
                     ? qobject_cast<QMenu *>(iface->parent()->object())
                     : nullptr;
    auto *action = qobject_cast<QAction *>(iface->object());
    if (menu && action && menu->isVisible() &&
        names.first() == QAccessibleActionInterface::pressAction()) {
        menu->setActiveAction(action);
        QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &choose);
    } else {
        actions->doAction(names.first());
    }
    readerTableChanged();
}

// A reader put the page's focus on the element (browsing to it, or before
// its click): the game's focus goes there too, where the element takes it.
void readerFocus(val event)
{
    QAccessibleInterface *iface = reachable(event["currentTarget"]);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || iface->state().focused)
        return;
    if (actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()))
        actions->doAction(QAccessibleActionInterface::setFocusAction());
}

void registerHandlers()
{
    static const bool registered = [] {
        emscripten::function("blackjackReaderClick", &readerClick);
        emscripten::function("blackjackReaderFocus", &readerFocus);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

void listenToReaderClicks()
{
    registerHandlers();
    // One listener for the whole page, on no element: a reader's browser
    // offers its own press of a button, a link or a menu's item, and calls
    // nothing else "clickable" (Firefox does so to an element that listens,
    // or lies in one that does, and readers say so).
    document().call<void>("addEventListener", val("click"),
                          val::module_property("blackjackReaderClick"));
}

void listenToReader(val element, bool acts)
{
    registerHandlers();
    element.set(actsProperty, val(acts));
    element.set("onfocus", val::module_property("blackjackReaderFocus"));
}

} // namespace platform::web
