// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Presses as a screen reader makes them: UI Automation's Invoke on Windows and
// AT-SPI's action on Linux both ask an element's accessible interface for its
// press action. A button goes down at once and comes up a moment later, on a
// timer of its own, clicking then if it still can; a chip bets at once.

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QWidget>

class ReaderPresses : public QObject
{
public:
    // Presses `element` as a reader does; false if it offers no interface.
    bool press(QWidget *element)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(element);
        if (!iface || !iface->actionInterface())
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(element)) {
            if (!m_watched.contains(button)) {
                m_watched << button;
                button->installEventFilter(this);
                connect(button, &QObject::destroyed, this, [this](QObject *gone) {
                    m_watched.remove(gone);
                    m_goingDown.remove(gone);
                });
            }
            m_goingDown << button;
        }
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    // Every button pressed has come up again (or is gone). Presses of one
    // button in a row come up together.
    bool allLanded() const { return m_goingDown.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The button's own timer, which lets it come up: its press lands
        // while this event is handled, before the next one can be looked at.
        if (event->type() == QEvent::Timer)
            m_goingDown.remove(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<QObject *> m_watched;
    QSet<QObject *> m_goingDown;
};
