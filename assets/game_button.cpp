// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/game_button.hpp"

#include "assets/art.hpp"
#include "assets/presses.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace {

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

GameButton::GameButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void GameButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event))
        passOnAsSpace(event);
    else
        QPushButton::keyPressEvent(event);
}

void GameButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isEnterKey(event))
        passOnAsSpace(event);
    else
        QPushButton::keyReleaseEvent(event);
}

void GameButton::passOnAsSpace(QKeyEvent *event)
{
    QKeyEvent space(event->type(), Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier,
                    QStringLiteral(" "), event->isAutoRepeat(), ushort(event->count()));
    if (event->type() == QEvent::KeyPress)
        QPushButton::keyPressEvent(&space);
    else
        QPushButton::keyReleaseEvent(&space);
    event->setAccepted(space.isAccepted());
}

void GameButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        art::paintFocusFrame(painter, rect());
    }
}

void GameButton::timerEvent(QTimerEvent *event)
{
    // The button's one timer (no game button repeats) lets it come up after a
    // press that a screen reader asked for, and the click lands then. If the
    // game has meanwhile disabled or hidden the button (a stand has ended the
    // turn that "Pedir" was pressed in), it comes up without clicking.
    const QSignalBlocker unheard(takesPresses(this) ? nullptr : this);
    QPushButton::timerEvent(event);
}
