// SPDX-License-Identifier: GPL-3.0-or-later
// The game on its page: the table over the whole canvas, the other windows in
// its middle, the page's keyboard focus on the game, and the page told when
// the game starts and ends.
#include "platform/web/page.hpp"
#include "platform/platform.hpp"
#include "platform/web/dom.hpp"
#include "platform/web/draw_again.hpp"
#include "platform/web/fonts.hpp"
#include "platform/web/page_layout.hpp"
#include "platform/web/reader_table.hpp"
#include "platform/web/scale.hpp"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using emscripten::val;
using namespace platform::web;

namespace {

QPointer<QWidget> fittedTable;

// Places a window with its middle at `point`.
void centre(QWidget *window, QPoint point)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(point);
    window->move(frame.topLeft());
}

// A window of its own over the table, not a menu or tooltip.
bool overTable(const QWidget *window)
{
    return window->isWindow() && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip;
}

// Lays a window out for the page's layout and puts it in the table's middle.
void placeOverTable(QWidget *window)
{
    if (window->windowState() & Qt::WindowFullScreen)
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    layOutWindow(window);
    centre(window, fittedTable->frameGeometry().center());
}

// Qt for WebAssembly shows every window that is not a dialog over the whole
// canvas, with no frame. The table stays so: the canvas is the table's size
// (loader.js). The other windows keep their own frames, laid out for the
// page's layout, in the middle of the table (the winner window), also when
// the table changes size.
class WindowPlacer : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window closed over the table gives the keyboard back to it: the
        // page has no desktop to hand it to.
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched != fittedTable &&
            static_cast<QWidget *>(watched)->isWindow()) {
            QTimer::singleShot(0, fittedTable, [] {
                if (fittedTable && !QApplication::activeWindow() &&
                    !QApplication::activePopupWidget())
                    fittedTable->activateWindow();
            });
        }
        // The table fills the canvas: a window it came in front of could
        // never be seen again. The windows over it stay over it when the
        // player goes back to the table (a chip beside the winner window).
        if (event->type() == QEvent::WindowActivate && watched == fittedTable) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                if (window != fittedTable && window->isVisible() && overTable(window))
                    window->raise();
            }
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window != fittedTable && overTable(window) && fittedTable)
                placeOverTable(window);
        }
        if (event->type() == QEvent::Resize && watched == fittedTable)
            placeWindowsOverTable();
        return QObject::eventFilter(watched, event);
    }
};

void tellPage(const char *what)
{
    val page = val::global("window")["blackjackPage"];
    if (!page.isUndefined() && !page.isNull() && !page[what].isUndefined())
        page.call<void>(what);
}

} // namespace

namespace platform {

QWidget *web::table()
{
    return fittedTable;
}

void web::placeWindowsOverTable()
{
    if (!fittedTable)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != fittedTable && window->isVisible() && overTable(window))
            placeOverTable(window);
    }
}

void gameShown(QWidget *table)
{
    web::loadFonts();
    fittedTable = table;
    static WindowPlacer placer;
    qApp->installEventFilter(&placer);
    // The canvas takes the page's focus until the page's table for readers
    // gives it to the element that holds the player's keys (the keys reach
    // the game from anywhere on the page: web/loader.js). Qt makes it
    // editable for the clipboard, which the game does not use, and an
    // editable canvas would take typing. It is no stop of the browser's own
    // Tab: Tab is the game's.
    val screen = canvas();
    if (exists(screen)) {
        screen.set("contentEditable", val("false"));
        setAttribute(screen, "tabindex", QStringLiteral("-1"));
        screen["style"].set("touch-action", val("none"));
        screen.call<void>("focus");
    }

    // "Salir" closes the table: the whole game ends with it, and the page
    // says so.
    QObject::connect(table, &QObject::destroyed, qApp, [] {
        QApplication::closeAllWindows();
        tellPage("ended");
    });
    web::startScaling();
    web::startDrawingAgain();
    tellPage("started");
    // What a reader finds, from the first frame on.
    web::startReaderTable();
}

} // namespace platform
