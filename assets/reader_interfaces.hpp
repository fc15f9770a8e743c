// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What screen readers are given for elements they read but never press nor
// focus, for the game's buttons, which they press only while enabled, and for
// windows and areas that show a reader only some of their child widgets.
// Shared by the table, its news and the side windows.

#include <QAccessibleWidget>
#include <QLabel>
#include <QList>
#include <QWidget>

// An element that can be neither pressed nor given the focus: it offers a
// reader no actions at all (Qt would offer its focus action, which puts the
// keyboard focus where the player's keys cannot reach it, and a press that
// does nothing).
template <typename Base> class NothingToDo : public Base
{
public:
    using Base::Base;

    QStringList actionNames() const override { return {}; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return nullptr;
        return Base::interface_cast(type);
    }
};

// A button of the game pressed by a reader as by a click while it is enabled;
// a disabled one offers no actions at all, so a reader finds nothing to press
// on it (readers ask for the actions themselves, as UI Automation's Invoke does
// on Windows; Qt's own button offers a press that does nothing). An enabled
// one also takes the focus as Tab gives it. press() says what a press does.
class PressableWhileEnabled : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (!widget()->isEnabled())
            return;
        if (actionName == pressAction())
            press();
        else
            QAccessibleWidget::doAction(actionName);
    }

    // The game's keys are its own (see the README), not the reader's.
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && !widget()->isEnabled())
            return nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

protected:
    virtual void press() = 0;
};

// A line of text: its words, unless it was given a name of its own, with
// nothing to press and no focus to take (Qt's own label offers both, doing
// nothing).
class LineOfTextInterface : public NothingToDo<QAccessibleWidget>
{
public:
    LineOfTextInterface(QLabel *label, QAccessible::Role role)
        : NothingToDo<QAccessibleWidget>(label, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A window or area whose accessible children are only some of its child
// widgets: what it leaves out (decoration, the game's hidden memory) is not
// in the tree that screen readers walk.
class ChosenChildrenInterface : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = shownChildren();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
    }

protected:
    // The children in the tree, in the order a reader meets them: by default
    // the child widgets, never windows of their own, that shows() keeps.
    virtual QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && shows(w))
                list << w;
        }
        return list;
    }

    // Whether a child widget is in the tree.
    virtual bool shows(const QWidget *) const { return true; }
};
