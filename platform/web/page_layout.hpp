// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the page lays the game out. The page chooses, where it fits the table to
// the screen (loader.js), and tells the game (blackjackScaleTo); the desktop
// programs never use any of this. Plain Qt, no page: the Linux table the page
// tests compare the page with (tests/web/reference_table.cpp) lays itself out
// with the same code.

class QWidget;

namespace platform::web {

enum class Layout
{
    // The desktop's table, scaled as a whole.
    Usual,
    // One column for an upright phone, as wide as the table's window and as
    // tall: the dealer's cards above the player's with the message between,
    // then the bet, the money and the chips, and the table's four buttons in
    // a row at the bottom, where a thumb reaches. The side windows and the
    // out-of-money box are laid out to fit its width, with buttons and links
    // a finger hits.
    Tall,
};

struct LayoutChoice
{
    Layout layout = Layout::Usual;
    // The menu bar's height in the table's pixels, 0 for its own: the page
    // makes it taller where its scale would leave the menu titles too small
    // for a finger.
    int menuBarHeight = 0;
    bool operator==(const LayoutChoice &other) const
    {
        return layout == other.layout && menuBarHeight == other.menuBarHeight;
    }
};

// Lays the table out as `choice` says, and keeps it so: its menus at once, its
// elements whenever its client area changes size, every side window (and
// message box) now and as it opens. The table is the game's main window
// (frmZarn).
void setLayout(QWidget *table, const LayoutChoice &choice);

// What setLayout was last asked for.
LayoutChoice currentLayout();

// Lays out a side window or the out-of-money box as the layout in use has it,
// to fit inside the table.
void layOutWindow(QWidget *window);

} // namespace platform::web
