// SPDX-License-Identifier: GPL-3.0-or-later
// The real table with two hands chosen in advance, for playing it from
// outside with real mouse clicks and key presses (play_under_wine.sh):
//
//   blackjack_scripted_table <layout-file> <record-file>
//
// Once the window is shown it writes where the elements are, one line each
// ("imgCoin5 x y width height", in the window's client coordinates), so that
// the player from outside knows where to click. While it runs it keeps a
// record of what the table shows, written anew whenever it changes: every
// outcome so far, the money, the bet, the enabled buttons, the element with
// the focus, the card places showing a card, the open menu with its chosen
// command and the active window, one "name=value" line each, so that the
// player can wait for the table and check it.
#include "table/table_window.hpp"
#include "tools/scripted_deck.hpp"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

namespace {

// Hand 1, played by clicks, ends on 21; hand 2, played by keys, passes 21.
const std::vector<std::vector<int>> hands{scripted::twentyOneHand, scripted::passedHand};

bool writeLines(const QString &path, const QStringList &lines)
{
    // Whole or not at all: the player reads it while the table writes it.
    QSaveFile file(path);
    // Plain \n line ends on Windows too, for the shell that reads it.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const QString &line : lines)
        out << line << '\n';
    out.flush();
    return file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const QString layoutFile = arguments.at(1);
    const QString recordFile = arguments.at(2);

    auto *table = new frmZarn(scripted::deck(hands));
    table->Load();

    QStringList layout;
    for (const char *name : {"imgCoin1", "imgCoin2", "imgCoin3", "imgCoin4", "imgCoin5", "cmd2",
                             "cmdHit", "cmdStand", "cmdContinue", "txtMoney", "txtBet", "table"}) {
        const auto *element = table->findChild<QWidget *>(QLatin1String(name));
        if (!element)
            return 3;
        const QRect box(element->mapTo(table, QPoint(0, 0)), element->size());
        layout << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(QLatin1String(name))
                      .arg(box.x())
                      .arg(box.y())
                      .arg(box.width())
                      .arg(box.height());
    }
    if (!writeLines(layoutFile, layout))
        return 4;

    auto *message = table->findChild<QLabel *>(QStringLiteral("lblMensaje"));
    auto *money = table->findChild<QLineEdit *>(QStringLiteral("txtMoney"));
    auto *bet = table->findChild<QLineEdit *>(QStringLiteral("txtBet"));
    if (!message || !money || !bet)
        return 3;
    QStringList outcomes;
    QStringList written;
    const auto record = [&] {
        const QString text = message->text();
        if (!text.isEmpty() && (outcomes.isEmpty() || outcomes.constLast() != text))
            outcomes << text;
        QStringList lines;
        for (const QString &outcome : std::as_const(outcomes))
            lines << QStringLiteral("outcome=") + outcome;
        lines << QStringLiteral("money=") + money->text() << QStringLiteral("bet=") + bet->text();
        QStringList enabled;
        for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"}) {
            const auto *button = table->findChild<QWidget *>(QLatin1String(name));
            if (button && button->isEnabled())
                enabled << QLatin1String(name);
        }
        lines << QStringLiteral("enabled=") + enabled.join(QLatin1Char(','));
        const QWidget *focus = QApplication::focusWidget();
        lines << QStringLiteral("focus=") + (focus ? focus->objectName() : QString());
        // The card places showing a card, the open menu and its chosen
        // command, and the active window: what a key press changes besides.
        QStringList places;
        for (int i = 1; i <= 10; ++i) {
            const auto *place = table->findChild<QWidget *>(QStringLiteral("Dealer(%1)").arg(i));
            if (place && place->isVisible() && place->property("deckIndex").toInt() > 0)
                places << QString::number(i);
        }
        lines << QStringLiteral("places=") + places.join(QLatin1Char(','));
        QString popup;
        if (const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            popup = menu->objectName() + QLatin1Char(':') +
                    (menu->activeAction() ? menu->activeAction()->objectName() : QString());
        }
        lines << QStringLiteral("popup=") + popup;
        const QWidget *active = QApplication::activeWindow();
        lines << QStringLiteral("window=") + (active ? active->objectName() : QString());
        if (lines != written && writeLines(recordFile, lines))
            written = lines;
    };
    auto *watch = new QTimer(table);
    QObject::connect(watch, &QTimer::timeout, table, record);
    watch->start(20);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, table, record);
    return QApplication::exec();
}
