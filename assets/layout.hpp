// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the game's windows are laid out: every position and size was set in
// twips (1/1440 inch, 15 to a pixel at 96 dots per inch) on the table's green.

#include <QColor>
#include <QRect>

inline constexpr int twipsPerPixel = 15;

constexpr QRect fromTwips(int left, int top, int width, int height)
{
    return QRect(left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
                 height / twipsPerPixel);
}

// &H00008000&: the green of the table and of every side window.
inline QColor tableGreen()
{
    return QColor(0, 128, 0);
}
