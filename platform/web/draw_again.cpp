// SPDX-License-Identifier: GPL-3.0-or-later
// Every window drawn again whole, when the page asks (blackjackDrawAgain):
// after a lost WebGL context the page makes again what Qt draws with
// (web/table_context.js), but what the windows showed is gone with it, and
// Qt would only send the parts that change from then on.
#include "platform/web/draw_again.hpp"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <emscripten/bind.h>

namespace {

void drawAgain()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // As when a window moves to another screen: it is painted again
        // whole into a picture of its own, which goes to the new context
        // whole. (An update() paints it again, but Qt 6.4 sends only the
        // parts of it that it takes for changed.)
        QWindow *handle = window->windowHandle();
        if (!handle ||
            !QMetaObject::invokeMethod(handle, "handleScreenChange", Qt::DirectConnection))
            window->update();
    }
}

} // namespace

namespace platform::web {

void startDrawingAgain()
{
    emscripten::function("blackjackDrawAgain", &drawAgain);
}

} // namespace platform::web
