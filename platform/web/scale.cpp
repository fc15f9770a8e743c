// SPDX-License-Identifier: GPL-3.0-or-later
// The table scaled to fill the page, and painted at the screen's own pixel
// density: the page chooses the layout (the desktop's table, or a column for
// an upright phone) and the scale, makes the canvas the table's size at that
// scale (loader.js), and the table fills the canvas. When the page changes
// size (a window resized, a phone turned) or density (the window moved to
// another screen) the page asks for the new layout and scale
// (blackjackScaleTo) and the game is laid out and drawn again at it.
#include "platform/web/scale.hpp"
#include "platform/web/dom.hpp"
#include "platform/web/draw_again.hpp"
#include "platform/web/page.hpp"
#include "platform/web/page_layout.hpp"
#include "platform/web/reader_table.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qhighdpiscaling_p.h>

#include <emscripten/bind.h>

using emscripten::val;

namespace {

// The game laid out as the page chose (`tall`: the column for an upright
// phone; `menuBarHeight`: the menu bar's height in the table's pixels, 0 for
// its own) and drawn at `scale` times its own size (on a canvas the page has
// just made that size). Qt takes the scale the game started with from
// QT_SCALE_FACTOR, once; a change comes on top of it as the screen's own
// factor, and the screen then takes the canvas's new size, which is the
// table's at the new scale. Every window is painted again, for the new
// number of pixels (and the page's new density, when that changed).
void scaleTo(double scale, bool tall, int menuBarHeight)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const double started = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QWidget *table = platform::web::table();
    if (!screen || !(scale > 0) || !(started > 0) || !table)
        return;
    using platform::web::Layout;
    platform::web::setLayout(table, {tall ? Layout::Tall : Layout::Usual, menuBarHeight});
    QHighDpiScaling::setScreenFactor(screen, scale / started);
    val resize = val::module_property("qtResizeContainerElement");
    val screenCanvas = platform::web::canvas();
    if (!resize.isUndefined() && platform::web::exists(screenCanvas))
        resize(screenCanvas);
    platform::web::paintWindowsWhole();
    platform::web::placeWindowsOverTable();
    // The elements for readers lie where the table is now drawn.
    platform::web::readerTableChanged();
}

} // namespace

namespace platform::web {

void startScaling()
{
    // From now on the page may ask for a new scale.
    emscripten::function("blackjackScaleTo", &scaleTo);
}

} // namespace platform::web
