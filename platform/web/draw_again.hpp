// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::web {

// Paints every shown window again whole (after a new context or scale).
void paintWindowsWhole();
// From now on the page may ask for every window to be drawn again whole
// (blackjackDrawAgain), once it has a WebGL context back.
void startDrawingAgain();

} // namespace platform::web
