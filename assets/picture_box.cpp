// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets/picture_box.hpp"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setPicture(art::Picture picture)
{
    if (m_hasPicture && m_picture == picture)
        return;
    m_picture = picture;
    m_hasPicture = true;
    update();
}

void PictureBox::clearPicture()
{
    if (!m_hasPicture)
        return;
    m_hasPicture = false;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (!m_hasPicture)
        return;
    QPainter painter(this);
    if (m_picture.kind == art::Kind::Felt)
        painter.drawTiledPixmap(rect(), art::feltTile(devicePixelRatioF()));
    else
        painter.drawPixmap(rect(), art::pixmap(m_picture, size(), devicePixelRatioF()));
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}
