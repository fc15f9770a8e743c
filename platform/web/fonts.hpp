// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::web {

// Gives Qt the fonts the game draws with, once.
void loadFonts();

} // namespace platform::web
