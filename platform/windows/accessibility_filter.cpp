// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/accessibility_filter.hpp"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace platform::windows {

namespace {

// Sits between the game and Qt's bridge to UI Automation, where Qt would tell
// Windows readers more than happens:
// - Each time a window becomes active, Qt says "window opened" and moves the
//   focus to its focused element a second time: a window that comes back to
//   the front has not opened, and the focus is told once (by the focus move
//   itself). A new side window is told opened by the game (tellWindowOpened).
// - While a menu is open, Qt may give the focus to an element of the window
//   behind it, as one menu closes and the next opens: the menu has the
//   keyboard, and that is not told.
// - Qt tells some moves of the focus twice in a row: they are told once.
// - A menu that closes hands the focus back to the window for a moment, also
//   when the next menu opens at once or when its command opens a window or
//   moves the focus: that return is told only if the focus is still there a
//   moment later, so that a player who leaves the menu hears where the focus
//   is, and one who goes on hears only where it goes.
class AccessibilityFilter : public QObject
{
public:
    static void install()
    {
        if (s_filter)
            return;
        s_filter = new AccessibilityFilter;
        QCoreApplication::instance()->installEventFilter(s_filter);
        QAccessible::installUpdateHandler(&AccessibilityFilter::update);
    }

    ~AccessibilityFilter() override
    {
        QAccessible::installUpdateHandler(nullptr);
        s_filter = nullptr;
    }

protected:
    // Qt moves the focus back from a closing menu with this reason, just
    // before it tells readers of the move.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const bool fromMenu =
                static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason;
            m_backFromMenu = fromMenu ? static_cast<QWidget *>(watched) : nullptr;
        }
        // A player who comes back from another program is told the focus again.
        if (event->type() == QEvent::ApplicationDeactivate)
            m_lastFocus = nullptr;

        return QObject::eventFilter(watched, event);
    }

private:
    AccessibilityFilter() : QObject(QCoreApplication::instance())
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(menuSettleTime);
        connect(&m_settle, &QTimer::timeout, this, [this] {
            QWidget *widget = m_heldFocus;
            m_heldFocus = nullptr;
            if (widget && QApplication::focusWidget() == widget &&
                !QApplication::activePopupWidget()) {
                QAccessibleEvent focus(widget, QAccessible::Focus);
                tellFocus(&focus);
            }
        });
    }

    static void update(QAccessibleEvent *event)
    {
        if (s_filter)
            s_filter->filter(event);
        else
            forward(event);
    }

    static void forward(QAccessibleEvent *event)
    {
        if (QPlatformAccessibility *bridge =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            bridge->notifyAccessibilityUpdate(event);
    }

    void filter(QAccessibleEvent *event)
    {
        if (event->type() == QAccessible::StateChanged) {
            auto *change = static_cast<QAccessibleStateChangeEvent *>(event);
            QObject *object = event->object();
            if (change->changedStates().active && object && object->isWidgetType() &&
                static_cast<QWidget *>(object)->isWindow()) {
                QAccessible::State others = change->changedStates();
                others.active = false;
                if (others == QAccessible::State())
                    return;
                QAccessibleStateChangeEvent rest(object, others);
                forward(&rest);
                return;
            }
        }
        if (event->type() == QAccessible::Focus) {
            QObject *object = event->object();
            // While a menu is open it has the keyboard: a window's element
            // that Qt gives the focus meanwhile (as one menu closes and the
            // next opens) does not have it for the player.
            const QWidget *menu = QApplication::activePopupWidget();
            if (menu && object && object->isWidgetType() &&
                static_cast<QWidget *>(object)->window() != menu && !object->inherits("QMenuBar"))
                return;
            // Qt tells some moves twice (a menu's first item as it opens): a
            // reader is told once where the focus is.
            if (object && object == m_lastFocus && event->child() == m_lastFocusChild)
                return;
            // Any other move of the focus makes a return from a menu stale.
            m_settle.stop();
            m_heldFocus = nullptr;
            if (object && object == m_backFromMenu && event->child() < 0) {
                m_backFromMenu = nullptr;
                m_heldFocus = static_cast<QWidget *>(object);
                m_settle.start();
                return;
            }
            m_backFromMenu = nullptr;
            tellFocus(event);
            return;
        }
        forward(event);
    }

    // Tells readers of a move of the focus, and remembers it.
    void tellFocus(QAccessibleEvent *focus)
    {
        forward(focus);
        m_lastFocus = focus->object();
        m_lastFocusChild = focus->child();
    }

    // Longer than Windows takes to activate a window a menu command opens.
    static constexpr int menuSettleTime = 250;
    static inline AccessibilityFilter *s_filter = nullptr;
    QPointer<QWidget> m_backFromMenu;
    QPointer<QWidget> m_heldFocus;
    QTimer m_settle;
    // The last move of the focus readers were told of.
    QPointer<QObject> m_lastFocus;
    int m_lastFocusChild = -1;
};

} // namespace

void installAccessibilityFilter()
{
    AccessibilityFilter::install();
}

} // namespace platform::windows
