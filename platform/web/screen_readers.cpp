// SPDX-License-Identifier: GPL-3.0-or-later
// Screen readers on the page, which read what the page holds for them: the
// news (news.cpp) and the element with the focus (focus_mirror.hpp).
#include "platform/platform.hpp"
#include "platform/web/focus_mirror.hpp"
#include "platform/web/news.hpp"

namespace platform {

// Readers here read what the page says; nothing is told of visibility.
void tellVisibleChanged(QAccessibleInterface *, bool) {}

QAccessible::Role textLineRole()
{
    return QAccessible::Paragraph;
}

void startScreenReaderSupport()
{
    static const bool started = [] {
        web::newsLog();
        web::startFocusMirror();
        return true;
    }();
    Q_UNUSED(started);
}

// The window's group in the focus mirror says it has opened.
void tellWindowOpened(QWidget *) {}

} // namespace platform
