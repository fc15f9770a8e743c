// SPDX-License-Identifier: GPL-3.0-or-later
// What a page has for a command line and a display.
#include "platform/platform.hpp"

#include <QByteArray>

#include <cstdio>

namespace platform {

// The page is the display.
bool hasDisplay(int, char *[])
{
    return true;
}

// There is no command line on a page: what a program prints goes to the
// browser's console.
void showCommandLineAnswer(const QString &text, bool mistake)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(mistake ? stderr : stdout, "%.*s", static_cast<int>(bytes.size()),
                 bytes.constData());
}

// Nothing installs over a page.
void acceptEndRequests(std::function<void()>) {}

} // namespace platform
