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

void showCommandLineAnswer(const QString &text, bool mistake)
{
    std::FILE *stream = mistake ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace platform
