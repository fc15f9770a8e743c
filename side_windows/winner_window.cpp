// SPDX-License-Identifier: GPL-3.0-or-later

#include "side_windows/winner_window.hpp"

#include "assets/picture_box.hpp"
#include "assets/fonts.hpp"
#include "side_windows/side_window.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Half a blink: the picture is shown this long, then hidden this long.
constexpr auto blinkInterval = 500ms;

QPointer<frmWinner> openWindow;

} // namespace

frmWinner *frmWinner::showWindow()
{
    if (!openWindow)
        openWindow = new frmWinner;
    sidewindow::bringForward(openWindow);
    return openWindow;
}

frmWinner *frmWinner::instance()
{
    return openWindow;
}

frmWinner::frmWinner(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    sidewindow::setUpWindow(this, "frmWinner", QStringLiteral("Felicitaciones!!!"),
                            art::Kind::TableIcon, QSize(6420, 1890));

    // The felt first, so that it lies behind everything else.
    sidewindow::addPicture(this, "Image1", art::Kind::Felt, fromTwips(0, 0, 6495, 1935));
    m_imgWin = sidewindow::addPicture(this, "imgWin", art::Kind::TableIcon,
                                      fromTwips(240, 240, 1200, 1200));

    const QFont captionFont = gameFont(QStringLiteral("MS Sans Serif"), 24, true);
    sidewindow::addLabel(this, "Label1", QStringLiteral("Venciste a Dealer"),
                         fromTwips(1680, 120, 4455, 495), captionFont);
    sidewindow::addLabel(this, "Label2", QStringLiteral("¡Gracias por jugar!"),
                         fromTwips(1680, 720, 4455, 615), captionFont);

    QPushButton *command1 = sidewindow::addButton(
        this, "Command1", QStringLiteral("Aceptar"), fromTwips(5160, 1320, 1215, 495),
        gameFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    connect(command1, &QPushButton::clicked, this, &QWidget::close);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(blinkInterval);
    connect(m_timer1, &QTimer::timeout, this, &frmWinner::Timer1Timer);
    m_timer1->start();

    sidewindow::centreOnScreen(this);
}

frmWinner::~frmWinner() = default;

void frmWinner::keyPressEvent(QKeyEvent *event)
{
    if (sidewindow::isCloseKey(event))
        close();
    else
        QWidget::keyPressEvent(event);
}

void frmWinner::Timer1Timer()
{
    m_imgWin->setVisible(m_imgWin->isHidden());
}
