// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets/fonts.hpp"
#include "platform/platform.hpp"

#include <QStringList>

void registerFontSubstitutes()
{
    static const bool registered = [] {
        // Liberation Sans is drawn to Arial's widths; "MS Sans Serif" is close
        // enough to it that the same captions fit.
        const QStringList standIns{QStringLiteral("Liberation Sans"),
                                   QStringLiteral("DejaVu Sans")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), standIns);
        QFont::insertSubstitutions(QStringLiteral("Arial"), standIns);
        return true;
    }();
    Q_UNUSED(registered);
}

QFont gameFont(const QString &family, qreal pointSize, bool bold)
{
    registerFontSubstitutes();
    QFont font;
    font.setFamilies(platform::fontFamilies(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
