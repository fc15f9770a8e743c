// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::web {

// Lets the page ask for the table at a new scale (blackjackScaleTo), once the
// table is shown.
void startScaling();

} // namespace platform::web
