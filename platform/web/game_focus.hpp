// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAccessibleInterface;

namespace platform::web {

// The element of the game that holds the player's keys, as a reader is told
// it: the open menu's chosen item, the title of the menu bar while the bar
// holds the keys (F10, Alt), or else the widget with the focus. Null while
// nothing of the game holds them. The menus' items are those of the
// accessible tree, so the page's table must have walked it first.
QAccessibleInterface *gameFocus();

} // namespace platform::web
