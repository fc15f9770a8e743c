// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;
class QMenu;

// The keys that open the table's menus, whose captions carry no access keys:
// F10 opens the first menu, as on GNOME and KDE, and Alt pressed alone puts
// the menu bar under the keyboard, also with a screen reader running; a
// screen reader hears the chosen command of every menu that opens. Call it
// once the menus are in the menu bar.
void installMenuKeys(QMainWindow *window, QMenu *firstMenu);
