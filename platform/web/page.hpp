// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform::web {

// The table the page shows over its whole canvas, once it is shown; null
// before and after.
QWidget *table();

} // namespace platform::web
