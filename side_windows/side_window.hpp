// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared building blocks of the three side windows: each is a fixed
// arrangement of elements placed in twips on the table's green, the way the
// game was first designed.

#include "assets/art.hpp"
#include "assets/layout.hpp"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

class PictureBox;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace sidewindow {

// Names the window, gives it its caption, icon, green background and client
// size, and makes it delete itself on close while still counting as one of the
// program's windows (a tool window would not count by default, and the program
// must keep running until the last side window is closed).
void setUpWindow(QWidget *window, const char *name, const QString &caption, art::Kind icon,
                 QSize clientTwips);

PictureBox *addPicture(QWidget *window, const char *name, art::Kind kind, const QRect &geometry);

// Gives a label its name, place, font, alignment and plain text.
void setUpLabel(QLabel *label, const char *name, const QString &text, const QRect &geometry,
                const QFont &font, Qt::Alignment alignment);

// A label (a QLabel or one of its kinds) with a transparent background unless
// given one, black text.
template <typename Label = QLabel>
Label *addLabel(QWidget *window, const char *name, const QString &text, const QRect &geometry,
                const QFont &font, Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignTop)
{
    auto *label = new Label(window);
    setUpLabel(label, name, text, geometry, font, alignment);
    return label;
}

// A button that Space, Enter and a click press alike, with the game's focus
// mark, as on the table.
QPushButton *addButton(QWidget *window, const char *name, const QString &text,
                       const QRect &geometry, const QFont &font);

// Escape, which closes a window that has a close box, as the box does.
bool isCloseKey(const QKeyEvent *event);

// Centres the client area on the screen the player is looking at: the one
// holding the active window, else the primary screen.
void centreOnScreen(QWidget *window);

// Shows the window (restoring it if minimised) and brings it in front.
void bringForward(QWidget *window);

} // namespace sidewindow
