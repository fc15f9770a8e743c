// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QList>
#include <QRectF>

class QTextLayout;

// A label that wraps its plain text itself, so that every space the text holds
// keeps its place. A long run of spaces (the rules text has 33 after
// "cubierta.") was typed to fill out its line: the next word starts a new
// line, whatever font the system draws the text in. Runs of one or two spaces
// wrap as usual. text() and wordWrap() answer as for any label.
class WrappedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    // One line as the label draws it now: the part of text() it holds and the
    // box its characters take, trailing spaces left out, in the label's
    // coordinates.
    struct Line
    {
        int start = 0;
        int length = 0;
        QRectF box;
    };
    QList<Line> lines() const;

    // The height the text takes, wrapped as the label wraps it, at that width.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in `area`; returns the height its lines take.
    qreal layOut(QTextLayout &layout, const QRect &area) const;
};
