// SPDX-License-Identifier: GPL-3.0-or-later
// Linux screen readers (Orca), which listen on the AT-SPI accessibility bus.
#include "platform/platform.hpp"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
namespace {

// An object on the accessibility bus: the bus name of its program and its path.
struct ObjectReference
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace platform {

void tellVisibleChanged(QAccessibleInterface *iface, bool visible)
{
    if (!iface || !iface->isValid() || !QAccessible::isActive())
        return;
    // Qt's own connection to the accessibility bus, so that the event comes
    // from the program that owns the element.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    static const bool registered = [] {
        qDBusRegisterMetaType<ObjectReference>();
        return true;
    }();
    Q_UNUSED(registered);

    // The same shape as the state changes Qt sends: the state, its new value,
    // the element itself and the program's root.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                         QString::number(QAccessible::uniqueId(iface));
    const ObjectReference self{bus.baseService(), QDBusObjectPath(path)};
    const ObjectReference root{bus.baseService(),
                               QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << QStringLiteral("visible") << int(visible) << 0
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(self)))
           << QVariant::fromValue(root);
    bus.send(signal);
}

QAccessible::Role textLineRole()
{
    return QAccessible::Paragraph;
}

// Readers here take the news from the table's notification elements and a
// window's opening from its activation.
void tellNews(QWidget *, const QString &) {}
void startScreenReaderSupport() {}
void tellWindowOpened(QWidget *) {}

} // namespace platform
