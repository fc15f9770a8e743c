// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A line of text that is followed like a link: by a click (the window decides
// what a click is), by Enter or Space once the Tab key has brought the focus
// to it, or by a screen reader's "press". A mouse click leaves the focus where
// it was. A focused link stands on a light plate, the game's focus mark.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    // Follows the link.
    void activate();

signals:
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
