// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Linux (and the other systems with X11 or Wayland and the AT-SPI
// accessibility bus).
#include "platform/platform.hpp"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

QStringList fontFamilies(const QString &family)
{
    return {family};
}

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

bool hasDisplay(int argc, char *argv[])
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    // "-platform offscreen" needs none, "-display :0" names one.
    for (int i = 1; i + 1 < argc; ++i) {
        for (const char *option : {"-platform", "--platform", "-display", "--display"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void showCommandLineAnswer(const QString &text, bool mistake)
{
    // fprintf, which a hardened build checks, as Debian's package checks ask.
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(mistake ? stderr : stdout, "%.*s", static_cast<int>(bytes.size()),
                 bytes.constData());
}

// Packages replace the files of a running program here.
void acceptEndRequests(std::function<void()>) {}

// The table is a window of the desktop.
void gameShown(QWidget *) {}

} // namespace platform
