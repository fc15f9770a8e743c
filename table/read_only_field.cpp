// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/read_only_field.hpp"

#include "assets/art.hpp"

#include <QKeyEvent>
#include <QPainter>

ReadOnlyField::ReadOnlyField(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool ReadOnlyField::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cut)) {
            // Let the menu's shortcut have it.
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void ReadOnlyField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        art::paintFocusFrame(painter, rect());
    }
}
