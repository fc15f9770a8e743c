// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets/picture_box.hpp"

#include "assets/presses.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setPicture(art::Picture picture)
{
    // The first call always stores and repaints, since m_hasPicture starts false; setting an equal
    // picture again skips the repaint.
    if (m_hasPicture && m_picture == picture)
        return;
    m_picture = picture;
    m_hasPicture = true;
    update();
}

void PictureBox::clearPicture()
{
    // m_picture is kept, so picture() still returns the last picture shown after clearing.
    if (!m_hasPicture)
        return;
    m_hasPicture = false;
    update();
}

void PictureBox::press()
{
    // Asked when the press lands, so an element disabled or hidden since the press was requested
    // emits nothing.
    if (takesPresses(this))
        emit clicked();
}

art::Picture PictureBox::shownPicture() const
{
    art::Picture shown = m_picture;
    // The ring goes on a copy only, so m_picture, and the equality test in setPicture, never
    // depend on the focus.
    shown.focusRing = shown.kind == art::Kind::Chip && hasFocus();
    return shown;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (!m_hasPicture)
        return;
    QPainter painter(this);
    // The felt is tiled over the rectangle; every other picture is scaled to fill it.
    if (m_picture.kind == art::Kind::Felt)
        painter.drawTiledPixmap(rect(), art::feltTile(devicePixelRatioF()));
    else
        painter.drawPixmap(rect(), art::pixmap(shownPicture(), size(), devicePixelRatioF()));
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; a release of any button disarms it, so left down, right
    // up, left up clicks nothing.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    // The position is checked on release: dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace {

bool isPressKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        // Other keys go to QWidget, which passes them on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Only a key that goes down here clicks when it comes up: not the repeats
    // of a key held since before the focus came here, nor of one held here.
    if (!event->isAutoRepeat())
        m_keyPressed = true;
    event->accept();
}

void PictureBox::keyReleaseEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Clearing m_keyPressed here makes a held key click once, on its first real release.
    if (event->isAutoRepeat() || !m_keyPressed)
        return;
    m_keyPressed = false;
    emit clicked();
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    // A key pressed here and let go elsewhere clicks nothing.
    m_keyPressed = false;
    QWidget::focusOutEvent(event);
}
