// SPDX-License-Identifier: GPL-3.0-or-later

#include "side_windows/rules_window.hpp"

#include "assets/fonts.hpp"
#include "side_windows/side_window.hpp"
#include "side_windows/wrapped_label.hpp"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>


namespace {

QPointer<frmRules> openWindow;

// The rules as the game has always shown them, spelling and spacing included:
// the run of spaces after "cubierta." pushes the next sentence to a new line
// (WrappedLabel sees to that at any font).
QString rulesText()
{
    return QStringLiteral(
        "Primero se hace una apuesta y luego se presiona el bóton \"Repartir\".Se reparten dos "
        "cartas a cada jugador, una de las cartas del dealer se encuntra cubierta."
        "                                 "
        "El  objetivo del juego es llegar a 21, lo cual se logra sumando las cartas que se "
        "tienen (10,11,12 y 13, valen 10. A si está primera vale 11, sino, vale 1). Si se tiene "
        "A y una carta que vale 10, se tiene Black Jack y se gana 2 y 1/2 veces lo que se "
        "apostó, en caso contrario, se gana dos veces los que apostó.");
}

} // namespace

frmRules *frmRules::showWindow()
{
    if (!openWindow)
        openWindow = new frmRules;
    sidewindow::bringForward(openWindow);
    return openWindow;
}

frmRules *frmRules::instance()
{
    return openWindow;
}

// A tool window, so that it stays out of the taskbar.
frmRules::frmRules(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    sidewindow::setUpWindow(this, "frmRules", QStringLiteral("Reglas"), art::Kind::RulesIcon,
                            QSize(5340, 3390));

    sidewindow::addPicture(this, "Image1", art::Kind::Felt, fromTwips(0, 0, 5415, 3375));

    auto *label1 = sidewindow::addLabel<WrappedLabel>(
        this, "Label1", rulesText(), fromTwips(120, 120, 5055, 2775),
        gameFont(QStringLiteral("MS Sans Serif"), 9.75, true), Qt::AlignLeft | Qt::AlignTop);
    // Unlike the other labels this one has a background of its own.
    QPalette palette = label1->palette();
    palette.setColor(QPalette::Window, tableGreen());
    palette.setColor(QPalette::WindowText, Qt::black);
    label1->setPalette(palette);
    label1->setAutoFillBackground(true);

    QPushButton *cmdOk = sidewindow::addButton(
        this, "cmdOk", QStringLiteral("Aceptar"), fromTwips(3960, 2760, 1215, 495),
        gameFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    // In front of the text, over its lower-right corner.
    cmdOk->raise();
    connect(cmdOk, &QPushButton::clicked, this, &QWidget::close);

    sidewindow::centreOnScreen(this);
}

frmRules::~frmRules() = default;

void frmRules::keyPressEvent(QKeyEvent *event)
{
    if (sidewindow::isCloseKey(event))
        close();
    else
        QWidget::keyPressEvent(event);
}
