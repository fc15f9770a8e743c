// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assets/art.hpp"

#include <QWidget>

// A picture element: shows one of the game's pictures stretched over its own
// rectangle, painted for the screen's pixel ratio. It has no background of its
// own, so whatever lies behind shows through transparent parts (and through
// the whole element while it holds no picture). A left click inside it emits
// clicked(), as long as the element is enabled.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(art::Picture picture);
    void clearPicture();
    bool hasPicture() const { return m_hasPicture; }
    art::Picture picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    art::Picture m_picture;
    bool m_hasPicture = false;
    bool m_pressed = false;
};
