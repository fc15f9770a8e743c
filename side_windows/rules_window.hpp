// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

// The rules of the game in one block of text. At most one exists; it deletes
// itself when closed.
class frmRules : public QWidget
{
    Q_OBJECT

public:
    static frmRules *showWindow();
    static frmRules *instance();

protected:
    // Escape closes the window, as its close box does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frmRules(QWidget *parent = nullptr);
    ~frmRules() override;
};
