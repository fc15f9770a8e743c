// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <emscripten/val.h>

namespace platform::web {

// Lets a reader act on `element`, an element of the page's table
// (reader_table.hpp): the page's focus a reader puts on it gives the element
// the game's focus where the game would give it, and, when it `acts` (a
// button, a link, a menu's item), a reader's activation (the click it sends
// for a double tap or for Enter in browse mode) does what the element's own
// press does, once.
void listenToReader(emscripten::val element, bool acts);

// Listens for readers' clicks on the elements of the page's table, once.
void listenToReaderClicks();

} // namespace platform::web
