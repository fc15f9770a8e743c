// SPDX-License-Identifier: GPL-3.0-or-later
// The game on systems with neither Windows nor the AT-SPI accessibility bus
// (macOS).
#include "platform/platform.hpp"

#include <cstdio>

namespace platform {

QStringList fontFamilies(const QString &family)
{
    return {family};
}

void tellVisibleChanged(QAccessibleInterface *, bool) {}

QAccessible::Role textLineRole()
{
    return QAccessible::Paragraph;
}

// Readers here take the news from the table's notification elements and a
// window's opening from its activation.
void tellNews(QWidget *, const QString &) {}
void startScreenReaderSupport() {}
void tellWindowOpened(QWidget *) {}

// The window system is always there.
bool hasDisplay(int, char *[])
{
    return true;
}

void showCommandLineAnswer(const QString &text, bool mistake)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(mistake ? stderr : stdout, "%.*s", static_cast<int>(bytes.size()),
                 bytes.constData());
}

// Packages replace the files of a running program here.
void acceptEndRequests(std::function<void()>) {}

// The table is a window of the desktop.
void gameShown(QWidget *) {}

// A game on the desktop ends with its window: nothing is kept.
std::optional<QByteArray> keptGame()
{
    return std::nullopt;
}

void keepGame(QWidget *, std::function<QByteArray()>) {}

} // namespace platform
