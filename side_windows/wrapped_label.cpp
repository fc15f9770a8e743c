// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/wrapped_label.hpp"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

namespace {

// A run of at least this many spaces fills out its line. "El  objetivo" has
// two, a typist's gap between sentences, and stays on its line.
constexpr int lineFillingSpaces = 3;

// Where the first line-filling run of spaces inside [from, to) ends, if text
// other than spaces follows it before `to`; otherwise -1.
int endOfLineFillingRun(const QString &text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (text.at(i) != u' ')
            continue;
        int end = i;
        while (end < to && text.at(end) == u' ')
            ++end;
        if (end - i >= lineFillingSpaces && end < to)
            return end;
        i = end;
    }
    return -1;
}

} // namespace

WrappedLabel::WrappedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

qreal WrappedLabel::layOut(QTextLayout &layout, const QRect &area) const
{
    const QString content = text();
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setText(content);
    layout.setFont(font());
    layout.setTextOption(option);

    layout.beginLayout();
    qreal y = area.top();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        const int runEnd =
            endOfLineFillingRun(content, line.textStart(), line.textStart() + line.textLength());
        if (runEnd >= 0)
            line.setNumColumns(runEnd - line.textStart(), area.width());
        line.setPosition(QPointF(area.left(), y));
        y += line.height();
    }
    layout.endLayout();
    return y - area.top();
}

int WrappedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    const QRect area(0, 0, width - margins.left() - margins.right(), 0);
    return qCeil(layOut(layout, area)) + margins.top() + margins.bottom();
}

QList<WrappedLabel::Line> WrappedLabel::lines() const
{
    QTextLayout layout;
    layOut(layout, contentsRect());
    QList<Line> result;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        result.append({line.textStart(), line.textLength(), line.naturalTextRect()});
    }
    return result;
}

void WrappedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    QTextLayout layout;
    layOut(layout, contentsRect());
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF());
}
