// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::web {

// Starts mirroring the element with the keyboard focus for readers, once.
void startFocusMirror();
// Tells readers where the focus is now.
void tellFocus();

} // namespace platform::web
