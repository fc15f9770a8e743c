// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/table_button.hpp"

#include "assets/art.hpp"

#include <QKeyEvent>
#include <QPainter>

namespace {

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TableButton::TableButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void TableButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event))
        passOnAsSpace(event);
    else
        QPushButton::keyPressEvent(event);
}

void TableButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isEnterKey(event))
        passOnAsSpace(event);
    else
        QPushButton::keyReleaseEvent(event);
}

void TableButton::passOnAsSpace(QKeyEvent *event)
{
    QKeyEvent space(event->type(), Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier,
                    QStringLiteral(" "), event->isAutoRepeat(), ushort(event->count()));
    if (event->type() == QEvent::KeyPress)
        QPushButton::keyPressEvent(&space);
    else
        QPushButton::keyReleaseEvent(&space);
    event->setAccepted(space.isAccepted());
}

void TableButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        art::paintFocusFrame(painter, rect());
    }
}
