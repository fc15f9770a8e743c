// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt tells the Linux accessibility bus when an element starts or stops
// showing, but not when it becomes visible or invisible, so a screen reader's
// cached view of a card that turns up would keep it invisible. The table tells
// that part itself. Elsewhere this does nothing.

class QAccessibleInterface;

void tellVisibleChanged(QAccessibleInterface *iface, bool visible);
