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

namespace platform::web {

void paintWindowsWhole()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // What Qt does when a window moves to another screen: every widget
        // hears of it, and the window is painted again whole into a new
        // picture, which goes to the context whole. (A plain update() is not
        // enough: Qt 6.4 then sends only the parts it takes for changed, and
        // at a new pixel ratio remakes the picture without painting it all.)
        QWindow *handle = window->windowHandle();
        if (!handle ||
            !QMetaObject::invokeMethod(handle, "handleScreenChange", Qt::DirectConnection))
            window->update();
    }
}

void startDrawingAgain()
{
    emscripten::function("blackjackDrawAgain", &paintWindowsWhole);
}

} // namespace platform::web
