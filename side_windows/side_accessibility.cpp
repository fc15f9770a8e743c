// SPDX-License-Identifier: GPL-3.0-or-later
#include "side_windows/side_accessibility.hpp"

#include "side_windows/about_window.hpp"
#include "side_windows/link_label.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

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

// The About window says what it shows as it opens: the maker's addresses,
// the version and the date, in the order they stand, as its description (the
// game's name is its title). A reader reads a dialog's description when the
// dialog holds no text labels of three words or more; its short lines (the
// version is two words) would otherwise go unread.
class AboutInterface : public QAccessibleWidget
{
public:
    explicit AboutInterface(frmAcerca *about) : QAccessibleWidget(about, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description || !widget()->accessibleDescription().isEmpty())
            return QAccessibleWidget::text(t);
        QStringList lines;
        for (const char *name : {"Label2", "Label4", "Label3", "Label5"}) {
            if (const auto *label = widget()->findChild<QLabel *>(QLatin1String(name)))
                lines.append(label->text().trimmed());
        }
        return lines.join(QLatin1String(". "));
    }
};

// The About window's lines of text, read as part of the window's
// description; on their own they are paragraphs a reader can review.
class ParagraphInterface : public QAccessibleWidget
{
public:
    explicit ParagraphInterface(QLabel *label) : QAccessibleWidget(label, QAccessible::Paragraph) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *sideWindowInterfaceFactory(const QString &className, QObject *object)
{
    // A screen reader presents a dialog's text as the dialog opens; a plain
    // window only by its title, and the rules or the congratulations would
    // go unread.
    if (className == QLatin1String("frmRules")) {
        if (auto *rules = qobject_cast<frmRules *>(object))
            return new QAccessibleWidget(rules, QAccessible::Dialog);
    }
    if (className == QLatin1String("frmWinner")) {
        if (auto *winner = qobject_cast<frmWinner *>(object))
            return new QAccessibleWidget(winner, QAccessible::Dialog);
    }
    if (className == QLatin1String("frmAcerca")) {
        if (auto *about = qobject_cast<frmAcerca *>(object))
            return new AboutInterface(about);
    }
    if (className == QLatin1String("QLabel")) {
        auto *label = qobject_cast<QLabel *>(object);
        if (label && qobject_cast<frmAcerca *>(label->parent()))
            return new ParagraphInterface(label);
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
