// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/table_window.hpp"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts when it finds no display; say instead how to play without one.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Black Jack needs a graphical display; without one, run it under Xvfb: "
                     "xvfb-run -a %s\n",
                     argc > 0 && argv[0] ? argv[0] : "blackjack");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    QApplication::setApplicationVersion(QStringLiteral(BLACKJACK_VERSION_TEXT));
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(BLACKJACK_APP_ID));

    auto *table = new frmZarn;
    table->Load();
    return QApplication::exec();
}
