// SPDX-License-Identifier: GPL-3.0-or-later
// Where the player's keys are: the page gives that element the page's own
// focus, so that a reader announces it (reader_table.cpp).
#include "platform/web/game_focus.hpp"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace platform::web {

namespace {

// The item of a menu or of the menu bar that stands for `action`, as the
// accessible tree holds it.
QAccessibleInterface *itemOf(QWidget *owner, QAction *action)
{
    if (!owner || !action || action->isSeparator())
        return nullptr;
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(owner);
    if (!menu)
        return nullptr;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *item = menu->child(i);
        if (item && item->object() == action)
            return item;
    }
    return nullptr;
}

} // namespace

QAccessibleInterface *gameFocus()
{
    // An open menu holds the keys: its chosen item.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        return itemOf(menu, menu->activeAction());
    QWidget *focus = QApplication::focusWidget();
    // The menu bar under the keys (Alt, F10, or Escape out of a menu),
    // which takes the focus for them: the title it is on.
    if (auto *bar = qobject_cast<QMenuBar *>(focus))
        return itemOf(bar, bar->activeAction());
    return focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
}

} // namespace platform::web
