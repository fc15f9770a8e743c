// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows desktop around the game: its fonts, its windows.
#include "platform/platform.hpp"

namespace platform {

QStringList fontFamilies(const QString &family)
{
    // Windows keeps "MS Sans Serif" as an old bitmap font of a few fixed
    // sizes, which would be blurred or jagged at any other scale, and maps
    // the name to its outline successor for its own dialogs: so does the game.
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial")};
    return {family};
}

// The table is a window of the desktop.
void gameShown(QWidget *) {}

// A game on the desktop ends with its window: nothing is kept.
std::optional<QByteArray> keptGame()
{
    return std::nullopt;
}

void keepGame(QWidget *, std::function<QByteArray()>) {}

} // namespace platform
