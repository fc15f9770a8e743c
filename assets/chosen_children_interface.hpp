// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A window or area whose accessible children are only some of its child
// widgets: what it leaves out (decoration, the game's hidden memory) is not
// in the tree that screen readers walk.

#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

class ChosenChildrenInterface : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget *>(child->object())));
    }

protected:
    // Whether a child widget (never a window of its own) is in the tree.
    virtual bool shows(const QWidget *child) const = 0;

private:
    QList<QWidget *> children() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && shows(w))
                list << w;
        }
        return list;
    }
};
