// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/menu_keys.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// A screen reader listening to the keyboard is handed every key first; the
// key reaches the table as it comes, and Qt delivers it a second time, as a
// copy posted to the window, once the reader has passed it on. The menu bar
// acts on Alt as it comes (it sees the press as a shortcut and acts on the
// release). The copy of a short press arrives after that and would toggle the
// menu bar straight back, so the copies of Alt are kept from the window. A
// copy is never spontaneous: the key as it comes from the keyboard is.
class AltCopyFilter : public QObject
{
public:
    explicit AltCopyFilter(QMainWindow *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            event->spontaneous() || !m_window || watched != m_window->windowHandle())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Alt || key == Qt::Key_Meta;
    }

private:
    QPointer<QMainWindow> m_window;
};

} // namespace

void installMenuKeys(QMainWindow *window, QMenu *firstMenu)
{
    // F10 opens the first menu with its first command chosen; Up and Down
    // move in it, Left and Right go to the other menu, Escape leaves.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setObjectName(QStringLiteral("menuKey"));
    QObject::connect(f10, &QShortcut::activated, window, [window, firstMenu] {
        if (QApplication::activePopupWidget())
            return;
        window->menuBar()->setActiveAction(firstMenu->menuAction());
        if (!firstMenu->actions().isEmpty())
            firstMenu->setActiveAction(firstMenu->actions().constFirst());
    });

    qApp->installEventFilter(new AltCopyFilter(window));

    // Left and Right in an open menu close it and open the next one with its
    // first command chosen, but the menu bar then gives the focus back to the
    // table while the new menu is open, and a reader follows it there: the
    // player heard "Tu dinero" instead of "Reglas". A menu that opens as
    // another closes tells its chosen command again once the menu bar is
    // done. (A menu opened from the table needs nothing: telling it twice
    // could make a reader lose it.)
    auto switching = std::make_shared<bool>(false);
    for (QAction *title : window->menuBar()->actions()) {
        QMenu *menu = title->menu();
        if (!menu)
            continue;
        QObject::connect(menu, &QMenu::aboutToHide, menu, [switching] {
            *switching = true;
            QTimer::singleShot(0, qApp, [switching] { *switching = false; });
        });
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, switching] {
            if (!*switching)
                return;
            QTimer::singleShot(0, menu, [menu] {
                if (menu->isVisible() && menu->activeAction())
                    menu->setActiveAction(menu->activeAction());
            });
        });
    }
}
