// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A command button of the game, on the table and in the side windows. No
// button of the game is a default button, so Qt would leave Return and Enter
// alone; here they press the focused button exactly as Space does (down on
// the press, clicked when the key comes up, once however long it is held). It
// wears the game's focus mark while it holds the focus. A press that comes up
// after the button has gone dark or been put away clicks nothing.
class GameButton : public QPushButton
{
    Q_OBJECT

public:
    explicit GameButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Hands a Return or Enter key event to the button's Space handling.
    void passOnAsSpace(QKeyEvent *event);
};
