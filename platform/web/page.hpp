// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform::web {

// The table the page shows over its whole canvas, once it is shown; null
// before and after.
QWidget *table();

// Lays out every window open over the table (side windows, the out-of-money
// box) for the page's layout and puts each in the table's middle.
void placeWindowsOverTable();

} // namespace platform::web
