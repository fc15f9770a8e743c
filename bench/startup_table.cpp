// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up probe: the game's table, started the way app/main.cpp starts it.

#include "bench/first_paint_probe.hpp"
#include "table/table_window.hpp"

#include <QApplication>

int main(int argc, char *argv[])
{
    FirstPaintProbe::mark("main");
    QApplication app(argc, argv);
    FirstPaintProbe::mark("application");
    auto *table = new frmZarn;
    FirstPaintProbe::mark("window");
    FirstPaintProbe probe(table->centralWidget());
    table->Load();
    return QApplication::exec();
}
