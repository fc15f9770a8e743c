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

#include "platform/web/reader_table.hpp"

#include <QAccessible>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>

#include <emscripten/bind.h>

using emscripten::val;

namespace platform::web {

namespace {

// The game's element that a click or focus event of the page is for, unless
// a window of the game blocks it (the out-of-money box blocks the table).
QAccessibleInterface *reachable(val event)
{
    QAccessibleInterface *iface = readerElementInterface(event["currentTarget"]);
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
    // Once, for this element: not again for the elements around it.
    event.call<void>("stopPropagation");
    event.call<void>("preventDefault");
    QAccessibleInterface *iface = reachable(event);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions)
        return;
    const QStringList names = actions->actionNames();
    if (!names.isEmpty())
        actions->doAction(names.first());
    readerTableChanged();
}

// A reader put the page's focus on the element (browsing to it, or before
// its click): the game's focus goes there too, where the element takes it.
void readerFocus(val event)
{
    QAccessibleInterface *iface = reachable(event);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || iface->state().focused)
        return;
    if (actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()))
        actions->doAction(QAccessibleActionInterface::setFocusAction());
}

} // namespace

void listenToReader(val element)
{
    static const bool registered = [] {
        emscripten::function("blackjackReaderClick", &readerClick);
        emscripten::function("blackjackReaderFocus", &readerFocus);
        return true;
    }();
    Q_UNUSED(registered);
    // Handlers of the element's own, as a reader's browser looks for them
    // (Firefox offers a reader the click of an element that listens for it).
    element.set("onclick", val::module_property("blackjackReaderClick"));
    element.set("onfocus", val::module_property("blackjackReaderFocus"));
}

} // namespace platform::web
