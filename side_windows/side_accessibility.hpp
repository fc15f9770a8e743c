// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader finds in the side windows beyond Qt's own answers: the
// Rules window is a dialog, so that its text is read out as it opens, and the
// About window's addresses are links to follow.

namespace sidewindow {

// Installs the side windows' accessible interfaces. Calling it again changes
// nothing; call it before the first side window is built.
void installAccessibility();

} // namespace sidewindow
