// SPDX-License-Identifier: GPL-3.0-or-later
// The layout the page chose, put to work: the menus sized for a finger where
// it asks, the table's elements placed whenever its client area changes size,
// and what the tall layout changed given back when the usual one returns.
#include "platform/web/page_layout.hpp"
#include "platform/web/layout_parts.hpp"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace platform::web {

namespace {

// On the tall layout the menu titles and commands are a finger's size.
constexpr int fingerHeight = 44;
constexpr int narrowestTitle = 64;
// How far a side window keeps from the table's edges.
constexpr int windowMargin = 4;

LayoutChoice chosen;
QPointer<QMainWindow> laidOutTable;

// The menu bar's titles and the menus' commands at the sizes the layout asks
// for, everything else as the game's style has it.
class MenuSizes : public QProxyStyle
{
public:
    int titleHeight = 0;
    int titleWidth = 0;
    int commandHeight = 0;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_MenuBarItem && titleHeight > 0 && !size.isEmpty()) {
            size = QSize(std::max(size.width(), titleWidth), titleHeight);
        } else if (type == CT_MenuItem && commandHeight > 0) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
                size.setHeight(std::max(size.height(), commandHeight));
        }
        return size;
    }
};

void sizeMenus(QMainWindow *table, const LayoutChoice &choice)
{
    QMenuBar *bar = table->menuBar();
    auto *sizes = table->findChild<MenuSizes *>();
    const bool tall = choice.layout == Layout::Tall;
    if (!tall && choice.menuBarHeight <= 0) {
        if (!sizes)
            return;
        // The game's own style again.
        bar->setStyle(nullptr);
        for (QMenu *menu : bar->findChildren<QMenu *>())
            menu->setStyle(nullptr);
        delete sizes;
        return;
    }
    if (!sizes)
        sizes = new MenuSizes;
    sizes->setParent(table);
    // The bar is as tall as its titles, and what the style puts around them.
    const int around = 2 * (sizes->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, bar) +
                            sizes->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar)) +
                       sizes->styleHint(QStyle::SH_MainWindow_SpaceBelowMenuBar, nullptr, bar);
    const int height = choice.menuBarHeight > 0 ? choice.menuBarHeight : fingerHeight;
    sizes->titleHeight = std::max(1, height - around);
    sizes->titleWidth = tall ? narrowestTitle : 0;
    sizes->commandHeight = tall ? fingerHeight : 0;
    // Set again after a change: the menus measure themselves anew.
    bar->setStyle(sizes);
    for (QMenu *menu : bar->findChildren<QMenu *>())
        menu->setStyle(sizes);
}

// A window of its own over the table: a side window or a message box, not a
// menu or a tooltip.
bool overTable(const QWidget *window)
{
    return window->isWindow() && window != laidOutTable && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip;
}

// Lays the table's elements out again whenever its client area changes size
// (a phone turned, a window resized).
class ClientWatcher : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && laidOutTable &&
            watched == laidOutTable->centralWidget() && chosen.layout == Layout::Tall)
            layOutTableElements(laidOutTable->centralWidget(), chosen.layout);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setLayout(QWidget *table, const LayoutChoice &choice)
{
    auto *window = qobject_cast<QMainWindow *>(table);
    if (!window || !window->centralWidget())
        return;
    chosen = choice;
    laidOutTable = window;
    sizeMenus(window, choice);
    static ClientWatcher watcher;
    window->centralWidget()->installEventFilter(&watcher);
    layOutTableElements(window->centralWidget(), choice.layout);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *shown : windows) {
        if (shown->isVisible() && overTable(shown))
            layOutWindow(shown);
    }
}

LayoutChoice currentLayout()
{
    return chosen;
}

void layOutWindow(QWidget *window)
{
    if (!overTable(window))
        return;
    // What the window's frame takes of the table's width.
    const int frame = window->frameGeometry().width() - window->width();
    const int width =
        laidOutTable ? laidOutTable->width() - 2 * windowMargin - frame : window->width();
    layOutSideWindow(window, chosen.layout, width);
}

namespace {

// Where setForTall keeps what a property had.
QByteArray keptName(const char *property)
{
    return QByteArrayLiteral("usual:") + property;
}

} // namespace

QVariant usualValue(const QObject *element, const char *property)
{
    const QVariant kept = element->property(keptName(property).constData());
    return kept.isValid() ? kept : element->property(property);
}

void setForTall(QObject *element, const char *property, const QVariant &value)
{
    const QByteArray kept = keptName(property);
    if (!element->property(kept.constData()).isValid())
        element->setProperty(kept.constData(), element->property(property));
    element->setProperty(property, value);
}

void putBackUsual(QWidget *widget)
{
    QList<QObject *> elements{widget};
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    elements.append(QList<QObject *>(children.cbegin(), children.cend()));
    for (QObject *element : elements) {
        const QList<QByteArray> names = element->dynamicPropertyNames();
        for (const QByteArray &name : names) {
            const QByteArray prefix = keptName("");
            if (!name.startsWith(prefix))
                continue;
            element->setProperty(name.constData() + prefix.size(),
                                 element->property(name.constData()));
            element->setProperty(name.constData(), QVariant());
        }
    }
}

} // namespace platform::web
