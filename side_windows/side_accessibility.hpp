// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader finds in the side windows beyond Qt's own answers:
// each window is a dialog, so that its text is read out as it opens, its
// pictures are left out, and the About window's addresses are links to
// follow.

#include <QString>

class QWidget;

namespace sidewindow {

// Installs the side windows' accessible interfaces. Calling it again changes
// nothing; call it before the first side window is built.
void installAccessibility();

// What a reader reads of a side window as it opens, after its title: its
// description where it has one (About's lines, some too short to be read on
// their own), or else its text labels of three words or more (shorter ones a
// reader takes for the captions of something).
QString spokenContent(QWidget *window);

// Has readers told, the first time `window` becomes active, that it opened
// and what it says (where the desktop's readers are not told by Qt).
void tellWhenOpened(QWidget *window);

} // namespace sidewindow
