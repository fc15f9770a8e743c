// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class PictureBox;
class QTimer;

// The congratulations window for a player who reaches 5000. At most one exists;
// it deletes itself when closed.
class frmWinner : public QWidget
{
    Q_OBJECT

public:
    // Creates the window if none is open, shows it and brings it forward.
    static frmWinner *showWindow();
    // The open window, or nullptr.
    static frmWinner *instance();

protected:
    // Escape closes the window, as its close box does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frmWinner(QWidget *parent = nullptr);
    ~frmWinner() override;

    // Timer1's tick: the table picture blinks, shown and hidden in turn.
    void Timer1Timer();

    PictureBox *m_imgWin = nullptr;
    QTimer *m_timer1 = nullptr;
};
