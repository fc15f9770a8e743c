// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

// A text field the player can focus and read but not type into. Unlike a
// plain read-only QLineEdit it leaves Ctrl+X to the window, where it means
// "Salir": there is nothing it could cut. While it holds the focus it wears
// the table's focus mark.
class ReadOnlyField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ReadOnlyField(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
