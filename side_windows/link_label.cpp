// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/link_label.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::activate()
{
    emit activated();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down follows the link once.
        if (!event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            activate();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;

    // A solid frame around the address, black on the table's green (over
    // 4:1), one pixel of the window wide at any screen scale. The spaces
    // around it (the mail address starts with one) stay outside.
    const QString shown = text();
    qsizetype first = 0;
    qsizetype end = shown.size();
    while (first < end && shown.at(first).isSpace())
        ++first;
    while (end > first && shown.at(end - 1).isSpace())
        --end;
    const QFontMetrics metrics = fontMetrics();
    QRect words = style()->itemTextRect(metrics, contentsRect(), alignment(), isEnabled(), shown);
    words.setLeft(words.left() + metrics.horizontalAdvance(shown.left(first)));
    words.setRight(words.right() - metrics.horizontalAdvance(shown.mid(end)));
    const QRectF frame = QRectF(words.adjusted(-2, 0, 2, 0)).intersected(QRectF(rect()));

    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}
