// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts the game draws with on the page, which gives Qt none: the game
// carries them (CMakeLists.txt cuts them down).
#include "platform/web/fonts.hpp"
#include "platform/platform.hpp"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <cstdio>

namespace platform::web {

void loadFonts()
{
    static const bool loaded = [] {
        // The page has no fonts for Qt: the game carries the look-alikes it
        // draws with on Linux (Liberation Sans for "MS Sans Serif" and
        // "Arial", DejaVu Sans for the menus and side windows' frames).
        for (const char *file :
             {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
              ":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
                std::fprintf(stderr, "Black Jack: the font %s is missing\n", file);
        }
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return true;
    }();
    Q_UNUSED(loaded);
}

} // namespace platform::web

namespace platform {

QStringList fontFamilies(const QString &family)
{
    web::loadFonts();
    return {family};
}

} // namespace platform
