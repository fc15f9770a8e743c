// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <emscripten/val.h>

class QAccessibleInterface;

namespace platform::web {

// How long a browser takes at most, on a busy machine too, to tell readers of
// a change of the page, in milliseconds: it gathers changes and sends them
// on in batches, a few hundred milliseconds apart at most.
constexpr double readerTellingTime = 400;

// The page's table for screen readers: one element of the page for each
// element a desktop reader finds in the game's windows, made from the same
// accessible interfaces, over the canvas exactly where Qt draws it, unseen.
// Starts it, once the table is shown.
void startReaderTable();

// Something a reader finds may have changed (the page's scale, say): the
// page's table is brought up to date soon, once.
void readerTableChanged();

// Brings the page's table up to date now, if it waits for it: the news of a
// move is told after the element the move put the focus on (news.cpp).
void updateReaderTableNow();

// When the page's focus last moved to the element that holds the player's
// keys (the page's clock, performance.now()); negative before it ever did.
double readerFocusMoved();

// The game's element that a page element of the table stands for; null for
// any other, or once it is gone.
QAccessibleInterface *readerElementInterface(const emscripten::val &element);

} // namespace platform::web
