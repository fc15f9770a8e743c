// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A command button of the table. No button of the table is a default button,
// so Qt would leave Return and Enter alone; here they press the focused button
// exactly as Space does (down on the press, clicked when the key comes up,
// once however long it is held). It wears the table's focus mark while it
// holds the focus.
class TableButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TableButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Hands a Return or Enter key event to the button's Space handling.
    void passOnAsSpace(QKeyEvent *event);
};
