// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::web {

// From now on the page may ask for every window to be drawn again whole
// (blackjackDrawAgain), once it has a WebGL context back.
void startDrawingAgain();

} // namespace platform::web
