// SPDX-License-Identifier: GPL-3.0-or-later
// Screen readers on the page, which read what the page holds for them: the
// news (news.cpp) and the table's elements (reader_table.hpp).
#include "platform/platform.hpp"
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
        return true;
    }();
    Q_UNUSED(started);
}

// A window that opens is a dialog of the page's table, which takes the focus
// with its own element.
void tellWindowOpened(QWidget *) {}

} // namespace platform
