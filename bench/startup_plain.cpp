// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up probe: the floor any table pays. A plain main window of the table's
// size with a menu bar and one line of text, so that it loads fonts too.

#include "bench/first_paint_probe.hpp"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    FirstPaintProbe::mark("main");
    QApplication app(argc, argv);
    FirstPaintProbe::mark("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Black Jack"));
    window.menuBar()->addMenu(QStringLiteral("Juego"))->addAction(QStringLiteral("Juego Nuevo"));
    window.menuBar()->addMenu(QStringLiteral("Ayuda"))->addAction(QStringLiteral("Reglas"));
    auto *line = new QLabel(QStringLiteral("Apuestas"));
    window.setCentralWidget(line);
    // The table's client area, 679 x 400, under the menu bar.
    window.resize(679, 400 + window.menuBar()->sizeHint().height());
    FirstPaintProbe::mark("window");
    FirstPaintProbe probe(line);
    window.show();
    return QApplication::exec();
}
