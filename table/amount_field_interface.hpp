// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a screen reader reads an amount: the bet and the money fields.
//
// Qt's own interface for a line edit can spin for ever when asked for the word
// at the end of the text, and reports attribute runs of no length, at which
// screen readers cut the amount short. This one answers every question about
// the few characters of an amount directly: the whole amount is one word, one
// sentence, one line and one attribute run, and each character has its box.

#include <QAccessibleWidget>

class QLineEdit;

class AmountFieldInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AmountFieldInterface(QLineEdit *field);

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // Selection: what the player marked in the field, if anything.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QLineEdit *field() const;
    // Where the field draws its one line of text.
    QRect textLine() const;
};
