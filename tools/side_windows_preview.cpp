// SPDX-License-Identifier: GPL-3.0-or-later

// Shows one side window on its own so that it can be looked at (and
// photographed) as the player sees it:
//   blackjack_preview_side_window frmWinner|frmRules|frmAcerca

#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/winner_window.hpp"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmWinner");
    if (name == QLatin1String("frmWinner"))
        frmWinner::showWindow();
    else if (name == QLatin1String("frmRules"))
        frmRules::showWindow();
    else if (name == QLatin1String("frmAcerca"))
        frmAcerca::showWindow();
    else {
        QTextStream(stderr) << "usage: side_windows_preview frmWinner|frmRules|frmAcerca\n";
        return 2;
    }
    return app.exec();
}
