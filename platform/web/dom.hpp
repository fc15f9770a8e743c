// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page's document, as the game's web files reach it.

#include <QString>

#include <emscripten/val.h>

namespace platform::web {

emscripten::val document();
emscripten::val byId(const char *id);
emscripten::val newElement(const char *tag);
void setAttribute(emscripten::val element, const char *name, const QString &value);
// The canvas Qt draws on: the screen of the first window.
emscripten::val canvas();
// Whether `element` is an element at all (not null or undefined).
bool exists(const emscripten::val &element);

// Out of sight, but read by screen readers.
constexpr char readerOnly[] = "position:absolute;left:0;top:0;width:1px;height:1px;"
                              "overflow:hidden;clip-path:inset(50%);white-space:nowrap;";

} // namespace platform::web
