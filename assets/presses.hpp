// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

// Whether a press that lands on `element` now may act: only while the player
// can see and use it. A screen reader's press (or a switch device's, or an
// automation tool's) can land a moment after it was asked for, when the game
// has already taken the element away, so this is asked where a press lands,
// not where it was asked for.
inline bool takesPresses(const QWidget *element)
{
    return element->isEnabled() && element->isVisible();
}
