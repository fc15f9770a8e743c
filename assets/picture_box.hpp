// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assets/art.hpp"

#include <QWidget>

// A picture element: shows one of the game's pictures stretched over its own
// rectangle, painted for the screen's pixel ratio. It has no background of its
// own, so whatever lies behind shows through transparent parts (and through
// the whole element while it holds no picture). A left click inside it emits
// clicked(), as long as the element is enabled; so does Space, Return or Enter
// while it holds the keyboard focus (only an element given a focus policy can),
// once for each press, when the key comes up, as a push button does. A chip
// holding the focus wears the focus ring.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(art::Picture picture);
    void clearPicture();
    bool hasPicture() const { return m_hasPicture; }
    art::Picture picture() const { return m_picture; }

    // A press from elsewhere than the mouse or the keyboard (a screen
    // reader's): emits clicked() as they do, if the element can still be
    // pressed when the press arrives.
    void press();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The picture as painted now: with the focus ring while a chip has the focus.
    art::Picture shownPicture() const;

    art::Picture m_picture;
    bool m_hasPicture = false;
    bool m_pressed = false;
    bool m_keyPressed = false;
};
