// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/side_accessibility.hpp"

#include "side_windows/link_label.hpp"
#include "side_windows/rules_window.hpp"

#include <QAccessible>
#include <QAccessibleWidget>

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

QAccessibleInterface *sideWindowInterfaceFactory(const QString &className, QObject *object)
{
    // A screen reader presents a dialog's text as the dialog opens; a plain
    // window only by its title, and the rules would go unread.
    if (className == QLatin1String("frmRules")) {
        if (auto *rules = qobject_cast<frmRules *>(object))
            return new QAccessibleWidget(rules, QAccessible::Dialog);
    }
    if (className == QLatin1String("LinkLabel")) {
        if (auto *link = qobject_cast<LinkLabel *>(object))
            return new LinkInterface(link);
    }
    return nullptr;
}

} // namespace

namespace sidewindow {

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(sideWindowInterfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace sidewindow
