// SPDX-License-Identifier: GPL-3.0-or-later

#include "side_windows/about_window.hpp"

#include "assets/fonts.hpp"
#include "side_windows/link_label.hpp"
#include "side_windows/side_window.hpp"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <utility>


namespace {

QPointer<frmAcerca> openWindow;

const QColor linkBlue(0, 0, 255);
const QColor followedRed(255, 0, 0);

QString webAddress()
{
    return QString::fromUtf8(BLACKJACK_MAKER_URL);
}

QString mailAddress()
{
    return QString::fromUtf8(BLACKJACK_MAKER_EMAIL);
}

} // namespace

frmAcerca *frmAcerca::showWindow()
{
    if (!openWindow)
        openWindow = new frmAcerca;
    sidewindow::bringForward(openWindow);
    return openWindow;
}

frmAcerca *frmAcerca::instance()
{
    return openWindow;
}

// A tool window with a bare title bar: no menu, no close box, so "Aceptar" is
// the way out, and no taskbar entry.
frmAcerca::frmAcerca(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    sidewindow::setUpWindow(this, "frmAcerca", QStringLiteral("Black Jack"), art::Kind::AboutIcon,
                            QSize(6165, 3120));
    // The felt leaves a strip two pixels wide along the right edge; moving over
    // it reaches the window itself.
    setMouseTracking(true);

    sidewindow::addPicture(this, "Image3", art::Kind::Felt, fromTwips(0, 0, 6135, 3135));
    sidewindow::addPicture(this, "Image1", art::Kind::TableIcon, fromTwips(120, 120, 960, 960));
    sidewindow::addPicture(this, "Image2", art::Kind::Logo, fromTwips(120, 1200, 960, 960));

    const QFont linkFont = gameFont(QStringLiteral("Arial"), 9.75, true);
    m_label2 = sidewindow::addLabel<LinkLabel>(this, "Label2", webAddress(),
                                               fromTwips(1200, 1200, 4815, 255), linkFont);
    m_label2->setToolTip(webAddress());
    m_label2->setMouseTracking(true);
    setWebLinkColour(linkBlue);
    m_label2->installEventFilter(this);
    connect(m_label2, &LinkLabel::activated, this, &frmAcerca::Label2Click);

    m_label4 = sidewindow::addLabel<LinkLabel>(this, "Label4", QLatin1Char(' ') + mailAddress(),
                                               fromTwips(1200, 1560, 4815, 255), linkFont);
    m_label4->setToolTip(QStringLiteral("E-Mail"));
    m_label4->installEventFilter(this);
    connect(m_label4, &LinkLabel::activated, this, &frmAcerca::Label4Click);

    m_label3 = sidewindow::addLabel(this, "Label3", QString(), fromTwips(120, 2280, 3975, 375),
                                    gameFont(QStringLiteral("Arial"), 12, true));
    sidewindow::addLabel(this, "Label5", QStringLiteral("Domingo, 21 de Diciembre del 2003"),
                         fromTwips(120, 2760, 3975, 255),
                         gameFont(QStringLiteral("MS Sans Serif"), 9.75, true));

    // The one button of the game not in bold.
    QPushButton *cmdOk = sidewindow::addButton(
        this, "cmdOk", QStringLiteral("Aceptar"), fromTwips(4680, 2640, 1335, 375),
        gameFont(QStringLiteral("MS Sans Serif"), 8.25, false));
    connect(cmdOk, &QPushButton::clicked, this, &QWidget::close);
    // The window opens with "Aceptar" focused, as it did before the links
    // took the focus too; Tab then goes on to the web link and the mail link.
    cmdOk->setFocus();

    sidewindow::centreOnScreen(this);
    Load();
}

frmAcerca::~frmAcerca() = default;

void frmAcerca::Load()
{
    m_label3->setText(QStringLiteral("Versión ") + QLatin1String(BLACKJACK_VERSION_TEXT));
}

void frmAcerca::Label2Click()
{
    // Only a web page is ever opened from here. Whether a browser took it is
    // not the player's concern: nothing is reported either way.
    const QUrl url(webAddress(), QUrl::StrictMode);
    if (url.isValid() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
    setWebLinkColour(followedRed);
}

void frmAcerca::Label4Click()
{
    // The address goes in the path, so nothing in it can add headers or
    // anything else to the mail.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(mailAddress());
    QDesktopServices::openUrl(mail);
}

void frmAcerca::setWebLinkColour(const QColor &colour)
{
    QPalette palette = m_label2->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_label2->setPalette(palette);
}

bool frmAcerca::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label2 && watched != m_label4)
        return QWidget::eventFilter(watched, event);

    // Mouse events on the links stay with them: a move over a link must not
    // reach the window behind it, which would turn the web link blue.
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == m_label2)
            setWebLinkColour(followedRed);
        return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_pressedLink = watched;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // A click is a press and a release on the same link.
        auto *link = static_cast<LinkLabel *>(watched);
        if (std::exchange(m_pressedLink, nullptr) == watched &&
            link->rect().contains(mouse->position().toPoint()))
            link->activate();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmAcerca::mouseMoveEvent(QMouseEvent *event)
{
    setWebLinkColour(linkBlue);
    event->accept();
}
