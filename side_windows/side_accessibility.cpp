// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/side_accessibility.hpp"

#include "assets/picture_box.hpp"
#include "assets/reader_interfaces.hpp"
#include "platform/platform.hpp"
#include "side_windows/about_window.hpp"
#include "side_windows/link_label.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// An address to follow. Its name is the address alone: the space that centres
// the mail address on screen is no part of it.
class LinkInterface : public QAccessibleWidget
{
public:
    explicit LinkInterface(LinkLabel *link) : QAccessibleWidget(link, QAccessible::Link) {}

    // The tooltip describes the link, unless it only repeats the address
    // (the web link's does), which a reader would then say twice.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text().trimmed();
        if (t == QAccessible::Description) {
            const QString description = QAccessibleWidget::text(t);
            return description == text(QAccessible::Name) ? QString() : description;
        }
        return QAccessibleWidget::text(t);
    }

    // Following the link comes first, as the action a reader offers by default.
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (link()->isEnabled())
            link()->activate();
    }

private:
    LinkLabel *link() const { return static_cast<LinkLabel *>(widget()); }
};

// A side window as a reader finds it: a dialog, whose text is read out as it
// opens (a plain window would be read only by its title, and the rules or the
// congratulations would go unread). Its pictures (the felt, the game's icon,
// the maker's logo) are decoration that the text says all about, and are
// left out.
class SideWindowInterface : public ChosenChildrenInterface
{
public:
    explicit SideWindowInterface(QWidget *window)
        : ChosenChildrenInterface(window, QAccessible::Dialog)
    {
    }

protected:
    bool shows(const QWidget *child) const override { return !qobject_cast<const PictureBox *>(child); }
};

// The About window says what it shows as it opens: the maker's addresses,
// the version and the date, in the order they stand, as its description (the
// game's name is its title). A reader reads a dialog's description when the
// dialog holds no text labels of three words or more; its short lines (the
// version is two words) would otherwise go unread.
class AboutInterface : public SideWindowInterface
{
public:
    explicit AboutInterface(frmAcerca *about) : SideWindowInterface(about) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description || !widget()->accessibleDescription().isEmpty())
            return SideWindowInterface::text(t);
        QStringList lines;
        for (const char *name : {"Label2", "Label4", "Label3", "Label5"}) {
            if (const auto *label = widget()->findChild<QLabel *>(QLatin1String(name)))
                lines.append(label->text().trimmed());
        }
        return lines.join(QLatin1String(". "));
    }
};

QAccessibleInterface *sideWindowInterfaceFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("frmRules")) {
        if (auto *rules = qobject_cast<frmRules *>(object))
            return new SideWindowInterface(rules);
    }
    if (className == QLatin1String("frmWinner")) {
        if (auto *winner = qobject_cast<frmWinner *>(object))
            return new SideWindowInterface(winner);
    }
    if (className == QLatin1String("frmAcerca")) {
        if (auto *about = qobject_cast<frmAcerca *>(object))
            return new AboutInterface(about);
    }
    if (className == QLatin1String("QLabel")) {
        auto *label = qobject_cast<QLabel *>(object);
        if (label && qobject_cast<frmAcerca *>(label->parent()))
            return new LineOfTextInterface(label, platform::textLineRole());
        if (label && (qobject_cast<frmRules *>(label->parent()) ||
                      qobject_cast<frmWinner *>(label->parent())))
            return new LineOfTextInterface(label, QAccessible::StaticText);
    }
    if (className == QLatin1String("LinkLabel")) {
        if (auto *link = qobject_cast<LinkLabel *>(object))
            return new LinkInterface(link);
    }
    return nullptr;
}

// Tells readers that a side window has opened, and then what it says, once:
// the first time it becomes the active window.
class OpeningTeller : public QObject
{
public:
    explicit OpeningTeller(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate) {
            m_window->removeEventFilter(this);
            // The opening first, before Qt moves the focus into the window;
            // its text once the focus is told, so that the one does not cut
            // the other short.
            platform::tellWindowOpened(m_window);
            QTimer::singleShot(0, this, [this] {
                if (m_window)
                    platform::tellNews(m_window, sidewindow::spokenContent(m_window));
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace sidewindow {

QString spokenContent(QWidget *window)
{
    QAccessibleInterface *dialog = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    if (!dialog)
        return {};
    // A window that says what it shows in its description (About) is read by it.
    const QString description = dialog->text(QAccessible::Description);
    if (!description.isEmpty())
        return description;
    QStringList labels;
    for (int i = 0; i < dialog->childCount(); ++i) {
        QAccessibleInterface *child = dialog->child(i);
        if (!child || child->role() != QAccessible::StaticText || child->state().invisible ||
            !child->relations().isEmpty())
            continue;
        const QString name = child->text(QAccessible::Name);
        if (name.split(u' ', Qt::SkipEmptyParts).size() >= 3)
            labels.append(name);
    }
    return labels.join(QLatin1Char(' '));
}

void tellWhenOpened(QWidget *window)
{
    if (window)
        new OpeningTeller(window);
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(sideWindowInterfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace sidewindow
