// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QString>

// The game's windows were drawn with "MS Sans Serif" and "Arial", which most
// systems lack. This registers stand-ins of close metrics (Liberation Sans, then
// DejaVu Sans) so every caption still fits its box. Calling it again does
// nothing; call it once the application object exists.
void registerFontSubstitutes();

// The font `family` at `pointSize` points, bold or regular, with the stand-ins
// registered.
QFont gameFont(const QString &family, qreal pointSize, bool bold);
