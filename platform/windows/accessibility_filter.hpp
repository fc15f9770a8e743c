// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::windows {

// Puts the game's filter between the game and Qt's bridge to UI Automation,
// once (accessibility_filter.cpp says what it keeps from readers).
void installAccessibilityFilter();

} // namespace platform::windows
