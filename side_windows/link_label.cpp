// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/link_label.hpp"

#include "assets/art.hpp"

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
    if (hasFocus()) {
        // The game's focus mark made into a plate: the mark's light colour
        // behind the whole address, the label's full height, standing out
        // against the felt as the table's marks do, with the address on it in
        // its own colour. A frame would cross the letters in a line this low.
        // The spaces around the address (the mail address starts with one)
        // stay outside.
        const QString shown = text();
        qsizetype first = 0;
        qsizetype end = shown.size();
        while (first < end && shown.at(first).isSpace())
            ++first;
        while (end > first && shown.at(end - 1).isSpace())
            --end;
        const QFontMetrics metrics = fontMetrics();
        QRect words =
            style()->itemTextRect(metrics, contentsRect(), alignment(), isEnabled(), shown);
        words.setLeft(words.left() + metrics.horizontalAdvance(shown.left(first)));
        words.setRight(words.right() - metrics.horizontalAdvance(shown.mid(end)));
        const int margin = art::focusMarkBand + art::focusMarkLine;
        const QRect plate = QRect(words.left() - margin, 0, words.width() + 2 * margin, height())
                                .intersected(rect());
        QPainter painter(this);
        painter.fillRect(plate, art::focusMarkLight());
    }
    QLabel::paintEvent(event);
}
