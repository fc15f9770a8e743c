// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on Linux, and the display the game opens its windows on.
#include "platform/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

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

} // namespace platform
