// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux desktop around the game: its fonts, its packages, its windows.
#include "platform/platform.hpp"

namespace platform {

QStringList fontFamilies(const QString &family)
{
    return {family};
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
