// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <emscripten/val.h>

namespace platform::web {

// Lets a reader act on `element`, an element of the page's table
// (reader_table.hpp): a reader's activation (the click it sends for a double
// tap or for Enter in browse mode) does what the element's own press does,
// once, and the page's focus a reader puts on it gives the element the
// game's focus where the game would give it.
void listenToReader(emscripten::val element);

} // namespace platform::web
