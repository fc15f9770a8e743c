// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/kept_game.hpp"

#include "platform/platform.hpp"
#include "table/kept_table.hpp"
#include "table/table_window.hpp"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

void keepTableGame(frmZarn *table)
{
    if (const std::optional<QByteArray> kept = platform::keptGame()) {
        const KeptTableReading reading = readKeptTable(*kept);
        if (reading.table)
            table->giveBack(*reading.table);
        else
            qWarning().noquote() << "Black Jack: the game kept in this tab is refused, and a new "
                                    "game starts:"
                                 << reading.refusal;
    }
    const QPointer<frmZarn> alive(table);
    platform::keepGame(table, [alive]() -> QByteArray {
        if (!alive)
            return {};
        const KeptTable kept = alive->keptTable();
        // What could not be taken up again is not kept.
        if (const QString fault = keptTableFault(kept); !fault.isEmpty()) {
            qWarning().noquote() << "Black Jack: the table is not kept:" << fault;
            return {};
        }
        return writeKeptTable(kept, QCoreApplication::applicationVersion());
    });
}
