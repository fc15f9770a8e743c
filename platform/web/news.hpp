// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <emscripten/val.h>

namespace platform::web {

// The page's live region of news, made the first time it is asked for.
emscripten::val newsLog();

} // namespace platform::web
