// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/amount_field_interface.hpp"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <vector>

namespace {

// The piece of a one-line text that holds `offset` (or the one before or after
// it) for a kind of boundary. Words run from one word's start to the next;
// the field is one sentence, one line and one paragraph.
struct Segment
{
    int start = 0;
    int end = 0;
};

std::vector<Segment> segments(const QString &text, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    std::vector<Segment> pieces;
    if (length == 0)
        return pieces;
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 0; i < length; ++i)
            pieces.push_back({i, i + 1});
        break;
    case QAccessible::WordBoundary: {
        int start = 0;
        for (int i = 1; i < length; ++i) {
            if (!text.at(i).isSpace() && text.at(i - 1).isSpace()) {
                pieces.push_back({start, i});
                start = i;
            }
        }
        pieces.push_back({start, length});
        break;
    }
    default:
        pieces.push_back({0, length});
    }
    return pieces;
}

enum class Side
{
    Before,
    At,
    After
};

QString segmentText(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                    Side side, int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    const std::vector<Segment> pieces = segments(text, boundary);
    // Past the end a character query finds nothing, any other the last piece.
    const int at = std::clamp(offset, 0, length);
    int index = int(pieces.size());
    for (int i = 0; i < int(pieces.size()); ++i) {
        if (at >= pieces[i].start && at < pieces[i].end) {
            index = i;
            break;
        }
    }
    if (index == int(pieces.size()) && boundary != QAccessible::CharBoundary && !pieces.empty())
        index = int(pieces.size()) - 1;
    if (side == Side::Before)
        --index;
    else if (side == Side::After)
        ++index;
    if (index < 0 || index >= int(pieces.size())) {
        *startOffset = *endOffset = index < 0 ? 0 : length;
        return {};
    }
    *startOffset = pieces[index].start;
    *endOffset = pieces[index].end;
    return text.mid(*startOffset, *endOffset - *startOffset);
}

} // namespace

AmountFieldInterface::AmountFieldInterface(QLineEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

void *AmountFieldInterface::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString AmountFieldInterface::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State AmountFieldInterface::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

void AmountFieldInterface::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && field()->hasSelectedText()) {
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + field()->selectionLength();
    }
}

int AmountFieldInterface::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void AmountFieldInterface::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AmountFieldInterface::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void AmountFieldInterface::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int length = characterCount();
    startOffset = std::clamp(startOffset, 0, length);
    endOffset = std::clamp(endOffset, 0, length);
    field()->setSelection(startOffset, endOffset - startOffset);
}

int AmountFieldInterface::cursorPosition() const
{
    return field()->cursorPosition();
}

void AmountFieldInterface::setCursorPosition(int position)
{
    field()->setCursorPosition(std::clamp(position, 0, characterCount()));
}

QString AmountFieldInterface::text(int startOffset, int endOffset) const
{
    const QString all = field()->text();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

QString AmountFieldInterface::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    return segmentText(field()->text(), offset, boundaryType, Side::Before, startOffset, endOffset);
}

QString AmountFieldInterface::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    return segmentText(field()->text(), offset, boundaryType, Side::After, startOffset, endOffset);
}

QString AmountFieldInterface::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    return segmentText(field()->text(), offset, boundaryType, Side::At, startOffset, endOffset);
}

int AmountFieldInterface::characterCount() const
{
    return int(field()->text().size());
}

// The field's text is drawn right-aligned in its contents rectangle.
QRect AmountFieldInterface::characterRect(int offset) const
{
    const QString all = field()->text();
    if (offset < 0 || offset >= all.size())
        return {};
    const QRect line = textLine();
    const QFontMetricsF metrics(field()->font());
    const qreal left = line.right() + 1 - metrics.horizontalAdvance(all);
    const qreal x = left + metrics.horizontalAdvance(all.left(offset));
    const qreal width = metrics.horizontalAdvance(all.at(offset));
    const QRect local(QPointF(x, line.top()).toPoint(), QSizeF(width, line.height()).toSize());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int AmountFieldInterface::offsetAtPoint(const QPoint &point) const
{
    for (int i = 0; i < characterCount(); ++i) {
        if (characterRect(i).contains(point))
            return i;
    }
    return -1;
}

void AmountFieldInterface::scrollToSubstring(int, int) {}

// One run over the whole amount, so that nothing cuts it short.
QString AmountFieldInterface::attributes(int offset, int *startOffset, int *endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QLineEdit *AmountFieldInterface::field() const
{
    return static_cast<QLineEdit *>(widget());
}

QRect AmountFieldInterface::textLine() const
{
    QStyleOptionFrame option;
    option.initFrom(field());
    option.rect = field()->rect();
    option.lineWidth =
        field()->hasFrame()
            ? field()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field())
            : 0;
    QRect line = field()->style()->subElementRect(QStyle::SE_LineEditContents, &option, field());
    line = line.marginsRemoved(field()->textMargins());
    // The line edit keeps two pixels clear on either side of its text.
    return line.adjusted(2, 1, -2, -1);
}
