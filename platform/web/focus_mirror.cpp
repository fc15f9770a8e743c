// SPDX-License-Identifier: GPL-3.0-or-later
// The element with the keyboard focus, for a reader on the page: Qt draws on
// a canvas, which tells a reader nothing, so the element is mirrored inside
// the canvas as its active descendant.
#include "platform/web/focus_mirror.hpp"

#include "platform/web/dom.hpp"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using emscripten::val;

namespace platform::web {

namespace {

// The ARIA role that says what an element of the game does.
QString ariaRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button: // the same as PushButton
        return QStringLiteral("button");
    case QAccessible::CheckBox:
        return QStringLiteral("checkbox");
    case QAccessible::RadioButton:
        return QStringLiteral("radio");
    case QAccessible::EditableText:
        return QStringLiteral("textbox");
    case QAccessible::Link:
        return QStringLiteral("link");
    case QAccessible::MenuItem:
        return QStringLiteral("menuitem");
    case QAccessible::ComboBox:
        return QStringLiteral("combobox");
    default:
        return QStringLiteral("note");
    }
}

// What a reader is told of the element with the focus: its name, what it is,
// and for a field its value.
struct Spoken
{
    QString name;
    QString role;
    QString value;
};

Spoken spokenFocus(QWidget *widget)
{
    Spoken spoken;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface || !iface->isValid())
        return spoken;
    spoken.name = iface->text(QAccessible::Name);
    spoken.role = ariaRole(iface->role());
    if (spoken.role == QLatin1String("textbox"))
        spoken.value = iface->text(QAccessible::Value);
    return spoken;
}

// Mirrors the element with the focus inside the canvas, which keeps the
// page's own focus (the keys go to it): the canvas names the mirror as its
// active descendant, and readers announce it as they would a focused element.
// The mirror sits in a group named after its window (a dialog for a side
// window), so a reader says where it is when it moves into another window.
// Two mirrors take turns, so every move is a new active descendant.
class FocusMirror : public QObject
{
public:
    FocusMirror()
    {
        connect(qApp, &QApplication::focusChanged, this, [this] { tellFocus(); });
        qApp->installEventFilter(this);
    }

    void tellFocus()
    {
        // An open menu holds the keyboard: its item is told instead.
        if (m_menu)
            return;
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return;
        // The menu bar under the keyboard (Alt): the title it is on.
        if (auto *bar = qobject_cast<QMenuBar *>(focus)) {
            tellMenuItem(bar->window(), bar->activeAction());
            return;
        }
        tell(focus->window(), spokenFocus(focus));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            if (event->type() == QEvent::Show)
                followMenu(menu);
            else if (event->type() == QEvent::Hide && menu == m_menu)
                leaveMenu();
        } else if (auto *bar = qobject_cast<QMenuBar *>(watched);
                   bar && event->type() == QEvent::Show && !m_bars.contains(bar)) {
            m_bars.append(bar);
            connect(bar, &QMenuBar::hovered, this, [this, bar](QAction *action) {
                // The bar's titles while the player moves along it (F10, Alt).
                if (!m_menu && bar->activeAction() == action)
                    tellMenuItem(bar->window(), action);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void followMenu(QMenu *menu)
    {
        m_menu = menu;
        m_menuConnection = connect(menu, &QMenu::hovered, this, [this, menu](QAction *action) {
            if (menu == m_menu)
                tellMenuItem(menu->window(), action);
        });
        if (QAction *active = menu->activeAction())
            tellMenuItem(menu->window(), active);
    }

    void leaveMenu()
    {
        disconnect(m_menuConnection);
        m_menu = nullptr;
        // Back where the focus is, once the menu's command has done its work.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::activePopupWidget())
                return;
            // Escape leaves the keyboard on the menu bar, on the menu's title.
            for (const QPointer<QMenuBar> &bar : std::as_const(m_bars)) {
                if (bar && bar->isVisible() && bar->activeAction()) {
                    tellMenuItem(bar->window(), bar->activeAction());
                    return;
                }
            }
            tellFocus();
        });
    }

    // A menu's item, or a title of the menu bar.
    void tellMenuItem(QWidget *window, QAction *action)
    {
        if (!action || action->isSeparator())
            return;
        tell(window, {action->text().remove(QLatin1Char('&')), QStringLiteral("menuitem"), {}});
    }

    void tell(QWidget *window, const Spoken &spoken)
    {
        if (spoken.name.isEmpty())
            return;
        val screen = canvas();
        if (screen.isNull() || screen.isUndefined())
            return;
        const bool sideWindow = window && window->isWindow() && !window->inherits("QMainWindow") &&
                                !window->inherits("QMenu");
        const QString place = window ? window->windowTitle() : QString();
        if (spoken.name == m_told.name && spoken.role == m_told.role &&
            spoken.value == m_told.value && place == m_place)
            return;
        m_told = spoken;
        m_place = place;

        // The window's group, made anew each time so that the old mirror goes.
        val group = byId("bj-focus-window");
        if (!group.isNull())
            group.call<void>("remove");
        group = newElement("div");
        group.set("id", val("bj-focus-window"));
        setAttribute(group, "role",
                     sideWindow ? QStringLiteral("dialog") : QStringLiteral("group"));
        setAttribute(group, "aria-label", place);

        m_turn = 1 - m_turn;
        const QString id = QStringLiteral("bj-focus-%1").arg(m_turn + 1);
        val mirror = newElement(spoken.role == QLatin1String("textbox") ? "input" : "div");
        setAttribute(mirror, "id", id);
        setAttribute(mirror, "role", spoken.role);
        setAttribute(mirror, "aria-label", spoken.name);
        if (spoken.role == QLatin1String("textbox")) {
            setAttribute(mirror, "readonly", QString());
            setAttribute(mirror, "aria-readonly", QStringLiteral("true"));
            mirror.set("value", val(spoken.value.toStdString()));
        }
        setAttribute(mirror, "tabindex", QStringLiteral("-1"));
        group.call<void>("appendChild", mirror);
        screen.call<void>("appendChild", group);
        setAttribute(screen, "aria-activedescendant", id);
    }

    QPointer<QMenu> m_menu;
    QMetaObject::Connection m_menuConnection;
    QList<QPointer<QMenuBar>> m_bars;
    Spoken m_told;
    QString m_place;
    int m_turn = 0;
};

FocusMirror *focusMirror = nullptr;

} // namespace

void startFocusMirror()
{
    if (!focusMirror)
        focusMirror = new FocusMirror;
}

void tellFocus()
{
    if (focusMirror)
        focusMirror->tellFocus();
}

} // namespace platform::web
