// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/table_window.hpp"

#include "assets/art.hpp"
#include "assets/fonts.hpp"
#include "assets/game_button.hpp"
#include "assets/layout.hpp"
#include "assets/picture_box.hpp"
#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/side_accessibility.hpp"
#include "side_windows/winner_window.hpp"
#include "table/accessibility.hpp"
#include "table/amount_text.hpp"
#include "table/card_place.hpp"
#include "table/card_rules.hpp"
#include "table/menu_keys.hpp"
#include "table/read_only_field.hpp"
#include "table/timings.hpp"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

// The client area: 10185 x 6000 twips.
constexpr QSize clientSize{679, 400};

QFont sansSerif(qreal pointSize)
{
    return gameFont(QStringLiteral("MS Sans Serif"), pointSize, true);
}

// Labels with no colours of their own are opaque boxes in the button face colour.
void makeGreyBox(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// Where each card place sits, in twips (index 0 is the unused spare place).
constexpr std::array<QPoint, 11> placePositions{{{6360, 360},
                                                 {480, 360},
                                                 {1680, 360},
                                                 {2880, 360},
                                                 {4080, 360},
                                                 {5280, 360},
                                                 {480, 3720},
                                                 {1680, 3720},
                                                 {2880, 3720},
                                                 {4080, 3720},
                                                 {5280, 3720}}};

// Where the chips worth 1, 5, 10, 15 and 20 sit, in twips.
constexpr std::array<QPoint, 5> chipPositions{{{7560, 4560}, {8760, 4560}, {7080, 5280}, {8160, 5280}, {9120, 5280}}};

} // namespace

frmZarn::frmZarn(std::function<double()> random, QWidget *parent)
    : QMainWindow(parent), m_random(random ? std::move(random) : clockStirredSource())
{
    setObjectName(QStringLiteral("frmZarn"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Black Jack"));
    setWindowIcon(art::windowIcon(art::Kind::TableIcon));
    // System menu, minimise and close, but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    buildMenus();
    buildTable();
    installTableAccessibility(this);
    // The table never lays anything out again, so its layout asks the window
    // system for no minimum size.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    fitClientArea();
}

// The client area is the menu bar and a table of exactly 679×400. The menu
// bar's height is known for sure only once the style has polished it and the
// layout has placed it (Windows lays it out a pixel taller than its size
// hint), so the window is sized, laid out, and sized again by what the table
// really got.
void frmZarn::fitClientArea()
{
    ensurePolished();
    menuBar()->ensurePolished();
    resize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
    layout()->activate();
    const int missing = clientSize.height() - centralWidget()->height();
    if (missing != 0)
        resize(clientSize.width(), height() + missing);
}

void frmZarn::showEvent(QShowEvent *event)
{
    // Shown for the first time: fonts and style are final now.
    if (!m_fittedOnShow) {
        m_fittedOnShow = true;
        fitClientArea();
    }
    QMainWindow::showEvent(event);
}

void frmZarn::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The table has no maximise button, and nothing on it would follow a
    // larger window: asked to be maximised all the same (a screen reader can
    // ask through UI Automation, which Qt then does), it goes back to its
    // own size once the change has been told.
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); },
            Qt::QueuedConnection);
    }
}

frmZarn::~frmZarn() = default;

// While a step of the game runs, the focus stays where it is when the step
// disables the element that holds it; the step then puts it straight where
// the next step needs it (passFocus). Left to itself, Qt would hand it along
// the tab chain at once, through elements nobody chose ("Tu dinero", "Parar"),
// and a screen reader would announce each of them.
class frmZarn::FocusHold
{
public:
    explicit FocusHold(frmZarn *table) : m_table(table) { ++m_table->m_focusHeld; }
    FocusHold(const FocusHold &) = delete;
    FocusHold &operator=(const FocusHold &) = delete;

    ~FocusHold()
    {
        if (--m_table->m_focusHeld > 0)
            return;
        // A step that found nowhere better for the focus leaves it on an
        // element that can no longer take it: it goes on along the tab chain
        // as Qt would have sent it.
        QWidget *focus = m_table->focusWidget();
        if (focus && (!focus->isEnabled() || !focus->isVisibleTo(m_table)))
            m_table->focusNextPrevChild(true);
    }

private:
    frmZarn *m_table;
};

bool frmZarn::focusNextPrevChild(bool next)
{
    if (m_focusHeld > 0)
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

void frmZarn::buildMenus()
{
    QMenu *game = menuBar()->addMenu(QStringLiteral("Juego"));
    game->setObjectName(QStringLiteral("Game"));
    QAction *newGame = game->addAction(QStringLiteral("Juego Nuevo"));
    newGame->setObjectName(QStringLiteral("NewGame"));
    newGame->setShortcut(QKeySequence(Qt::Key_F2));
    connect(newGame, &QAction::triggered, this, &frmZarn::newGameClick);
    QAction *exit = game->addAction(QStringLiteral("Salir"));
    exit->setObjectName(QStringLiteral("Exit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Ayuda"));
    help->setObjectName(QStringLiteral("Help"));
    QAction *rules = help->addAction(QStringLiteral("Reglas"));
    rules->setObjectName(QStringLiteral("Reglasz"));
    connect(rules, &QAction::triggered, this, [] { frmRules::showWindow(); });
    QAction *about = help->addAction(QStringLiteral("Acerca de"));
    about->setObjectName(QStringLiteral("About"));
    connect(about, &QAction::triggered, this, [] { frmAcerca::showWindow(); });

    installMenuKeys(this, game);
}

void frmZarn::buildTable()
{
    // The client area. Elements sit at fixed places: a resized window lays
    // nothing out again and shows the plain table colour beyond the felt.
    auto *table = new QWidget(this);
    table->setObjectName(QStringLiteral("table"));
    QPalette green = table->palette();
    green.setColor(QPalette::Window, tableGreen());
    table->setPalette(green);
    table->setAutoFillBackground(true);
    setCentralWidget(table);

    // Children are created from back to front: the felt, the lines, the
    // pictures, then labels, fields and buttons.
    auto *felt = new PictureBox(table);
    felt->setObjectName(QStringLiteral("Image1"));
    felt->setGeometry(fromTwips(0, 0, 10215, 6015));
    felt->setPicture({art::Kind::Felt});

    struct LineLayout
    {
        const char *name;
        QRect rect;
    };
    // 3-pixel lines, centred on their twip coordinates.
    const std::array<LineLayout, 4> lines{{{"Line1", {0, 127, 680, 3}},
                                           {"Line2", {0, 239, 672, 3}},
                                           {"Line3", {447, 240, 3, 160}},
                                           {"Line4", {447, 128, 3, 112}}}};
    for (const auto &layout : lines) {
        auto *line = new QFrame(table);
        line->setObjectName(QString::fromLatin1(layout.name));
        line->setGeometry(layout.rect);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
        line->setPalette(palette);
        line->setAutoFillBackground(true);
    }

    // The 52 card faces are painted when a place first shows them; a card
    // place records which deck card it holds, so no hidden picture per card
    // is needed to tell the cards apart.
    for (int i = 0; i <= 10; ++i) {
        auto *cardPlace = new CardPlace(table);
        cardPlace->setObjectName(QStringLiteral("Dealer(%1)").arg(i));
        cardPlace->setGeometry(fromTwips(placePositions[i].x(), placePositions[i].y(), 1065, 1440));
        // Before the first deal only the first two places of each row are out.
        cardPlace->setVisible(i == 1 || i == 2 || i == 6 || i == 7);
        m_places[i] = cardPlace;
    }

    m_imgZarn = new PictureBox(table);
    m_imgZarn->setObjectName(QStringLiteral("imgZarn"));
    m_imgZarn->setGeometry(fromTwips(480, 360, 1065, 1440));
    m_imgZarn->setPicture({art::Kind::CardBack});
    m_imgZarn->hide();

    for (int c = 0; c < 5; ++c) {
        auto *chip = new PictureBox(table);
        chip->setObjectName(QStringLiteral("imgCoin%1").arg(c + 1));
        chip->setGeometry(fromTwips(chipPositions[c].x(), chipPositions[c].y(), 720, 720));
        chip->setPicture({art::Kind::Chip, c + 1});
        // A chip takes the focus from Tab and from a click, as a button does.
        chip->setFocusPolicy(Qt::StrongFocus);
        connect(chip, &PictureBox::clicked, this, [this, c] { chipClick(c); });
        m_chips[c] = chip;
    }

    const QFont labelFont = sansSerif(12);
    auto makeLabel = [table, &labelFont](const char *name, QRect rect, const QString &text) {
        auto *label = new QLabel(text, table);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(rect);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFont(labelFont);
        makeGreyBox(label);
        return label;
    };
    makeLabel("Label2", fromTwips(7800, 2040, 1575, 375), QStringLiteral("Apuestas"));
    makeLabel("Label1", fromTwips(8760, 3840, 1335, 375), QStringLiteral("Tu dinero"));
    m_lblMensaje = makeLabel("lblMensaje", fromTwips(600, 2520, 5775, 495), QString());

    auto makeField = [table](const QString &name, QRect rect) {
        auto *field = new ReadOnlyField(table);
        field->setObjectName(name);
        field->setGeometry(rect);
        return field;
    };
    // The hidden value fields and totals: the game's memory, never shown.
    auto makeHiddenField = [&makeField](const QString &name, QRect rect) {
        QLineEdit *field = makeField(name, rect);
        field->setFocusPolicy(Qt::NoFocus);
        field->hide();
        return field;
    };
    for (int i = 1; i <= 10; ++i) {
        const bool dealer = i <= 5;
        const int column = dealer ? i : i - 5;
        const QString name = (dealer ? QStringLiteral("Dealer%1") : QStringLiteral("Play%1")).arg(column);
        m_values[i] = makeHiddenField(name, fromTwips(720 + (column - 1) * 1200, dealer ? 0 : 3360, 495, 285));
    }
    m_txtDealer = makeHiddenField(QStringLiteral("txtDealer"), fromTwips(2880, 2160, 1095, 285));
    m_txtPlayer = makeHiddenField(QStringLiteral("txtPlayer"), fromTwips(5280, 5280, 1095, 285));
    // The bet and the money, in the panel's big bold type.
    const QFont panelFont = sansSerif(12);
    m_txtBet = makeField(QStringLiteral("txtBet"), fromTwips(7440, 2520, 2295, 375));
    m_txtMoney = makeField(QStringLiteral("txtMoney"), fromTwips(6840, 3840, 1815, 375));
    for (QLineEdit *field : {m_txtBet, m_txtMoney})
        field->setFont(panelFont);
    m_txtBet->setText(QStringLiteral("0"));
    m_txtMoney->setText(QStringLiteral("300"));

    const QFont buttonFont = sansSerif(8.25);
    auto makeButton = [table, &buttonFont](const char *name, QRect rect, const QString &text) {
        auto *button = new GameButton(text, table);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(rect);
        button->setFont(buttonFont);
        button->setEnabled(false);
        return button;
    };
    m_cmd2 = makeButton("cmd2", fromTwips(8040, 3000, 1215, 495), QStringLiteral("Repartir"));
    m_cmdHit = makeButton("cmdHit", fromTwips(480, 5400, 1095, 495), QStringLiteral("Pedir"));
    m_cmdStand = makeButton("cmdStand", fromTwips(1680, 5400, 1095, 495), QStringLiteral("Parar"));
    m_cmdContinue = makeButton("cmdContinue", fromTwips(2880, 5400, 1095, 495), QStringLiteral("Continuar"));
    connect(m_cmd2, &QPushButton::clicked, this, &frmZarn::cmd2Click);
    connect(m_cmdHit, &QPushButton::clicked, this, &frmZarn::cmdHitClick);
    connect(m_cmdStand, &QPushButton::clicked, this, &frmZarn::cmdStandClick);
    connect(m_cmdContinue, &QPushButton::clicked, this, &frmZarn::cmdContinueClick);

    // The card back lies in front of place 1.
    m_imgZarn->raise();

    QWidget::setTabOrder(m_cmd2, m_cmdHit);
    QWidget::setTabOrder(m_cmdHit, m_cmdStand);
    QWidget::setTabOrder(m_cmdStand, m_txtMoney);
    QWidget::setTabOrder(m_txtMoney, m_txtBet);
    QWidget::setTabOrder(m_txtBet, m_cmdContinue);
    // The chips follow, so that a bet can be made without the mouse.
    QWidget *previous = m_cmdContinue;
    for (PictureBox *chip : m_chips) {
        QWidget::setTabOrder(previous, chip);
        previous = chip;
    }
    m_txtMoney->setFocus();

    auto makeTimer = [this](const char *name, void (frmZarn::*tick)()) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(timings::tableTick);
        connect(timer, &QTimer::timeout, this, tick);
        return timer;
    };
    m_timer = makeTimer("Timer", &frmZarn::timerTick);
    m_tmrPlay = makeTimer("tmrPlay", &frmZarn::tmrPlayTick);
    m_tmrZarn = makeTimer("tmrZarn", &frmZarn::tmrZarnTick);
}

// --- Start-up --------------------------------------------------------------

void frmZarn::Load()
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = rect();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    // Paint the table before shuffling. Clicks wait for the event loop, so
    // none can run a handler in the middle of a reset.
    const QPointer<frmZarn> alive(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!alive)
        return;
    Shuffle();
    enableTimer(m_timer);
}

// --- The deck --------------------------------------------------------------

void frmZarn::Shuffle()
{
    shuffleDeck(m_usedCards, m_shuffledOrder, m_random);
    m_nextCard = 1;
}

void frmZarn::DealNextCard()
{
    if (m_nextCard == deckSize + 1)
        m_nextCard = 1;
    // Only ten places exist; a deal never asks for more.
    if (m_nextCard >= 1 && m_nextCard <= 10)
        place(m_nextCard)->setDeckIndex(m_shuffledOrder[m_nextCard]);
    ++m_nextCard;
}

// --- Card values -----------------------------------------------------------

void frmZarn::ReadCardValue(int placeNumber)
{
    if (placeNumber < 1 || placeNumber > 10)
        return;
    // A place that never had a card keeps its value field as it was.
    const int k = place(placeNumber)->deckIndex();
    if (k >= 1 && k <= deckSize)
        m_values[placeNumber]->setText(cardValueText(k, placeNumber));
}

void frmZarn::SumPlayerHand()
{
    // The player's cards are turned up left to right.
    int last = 7;
    if (isShown(10))
        last = 10;
    else if (isShown(9))
        last = 9;
    else if (isShown(8))
        last = 8;
    setAmount(m_txtPlayer, sumOfValues(6, last));
}

// --- Bets and resets -------------------------------------------------------

void frmZarn::chipClick(int chip)
{
    const double value = chipValues[chip];
    const double money = amount(m_txtMoney);
    if (money < value)
        return;
    setAmount(m_txtMoney, money - value);
    m_cmd2->setEnabled(true);
    setAmount(m_txtBet, amount(m_txtBet) + value);
}

void frmZarn::ClearTable()
{
    emit clearingTable();
    // A reset ends the hand in play: no automatic stand or second settlement
    // pass may reach the cleared table, and the old hand's buttons go dark.
    m_tmrPlay->stop();
    m_tmrZarn->stop();
    m_cmdHit->setEnabled(false);
    m_cmdStand->setEnabled(false);
    m_imgZarn->hide();

    for (int i = 1; i <= 10; ++i)
        setShown(i, false);
    Load();
    m_lblMensaje->clear();
    setChipsEnabled(true);
}

void frmZarn::ResetGame()
{
    ClearTable();
    m_txtBet->setText(QStringLiteral("0"));
    m_txtMoney->setText(QStringLiteral("300"));
}

void frmZarn::cmdContinueClick()
{
    const FocusHold hold(this);
    QWidget *focusBefore = focusWidget();
    ClearTable();
    m_cmdContinue->setEnabled(false);
    passFocus(focusBefore, bettingFocus());
}

void frmZarn::newGameClick()
{
    const FocusHold hold(this);
    QWidget *focusBefore = focusWidget();
    ResetGame();
    m_cmdContinue->setEnabled(false);
    passFocus(focusBefore, bettingFocus());
}

// --- The deal and the player's turn ----------------------------------------

void frmZarn::cmd2Click()
{
    const FocusHold hold(this);
    QWidget *focusBefore = focusWidget();
    m_cmd2->setEnabled(false);
    m_cmdContinue->setEnabled(false);
    setChipsEnabled(false);
    m_imgZarn->show();
    setShown(1, false);
    setShown(2, true);
    setShown(6, true);
    setShown(7, true);

    for (int i = 1; i <= 10; ++i)
        DealNextCard();
    for (int p : {6, 7, 8, 9, 10, 1, 2, 3, 4, 5})
        ReadCardValue(p);

    if (!isShown(8) && !isShown(9) && !isShown(10))
        setAmount(m_txtPlayer, sumOfValues(6, 7));
    // The dealer's total counts the hole card from the start.
    if (!isShown(3) && !isShown(4) && !isShown(5))
        setAmount(m_txtDealer, sumOfValues(1, 2));

    m_cmdHit->setEnabled(true);
    m_cmdStand->setEnabled(true);
    enableTimer(m_tmrPlay);
    passFocus(focusBefore, m_cmdHit);
}

void frmZarn::cmdHitClick()
{
    for (int p : {8, 9, 10}) {
        if (!isShown(p)) {
            setShown(p, true);
            break;
        }
    }
    SumPlayerHand();
}

// --- The dealer's turn and the settlement ----------------------------------

void frmZarn::tmrPlayTick()
{
    // Both tests on every tick: a fifth card that also passes 21 stands twice.
    if (amount(m_txtPlayer) > 21)
        cmdStandClick();
    if (isShown(6) && isShown(7) && isShown(8) && isShown(9) && isShown(10))
        cmdStandClick();
}

void frmZarn::DealerPlay()
{
    if (!dealerMayDraw(amount(m_txtDealer), amount(m_txtPlayer)))
        return;
    for (int p = 3; p <= 5; ++p) {
        if (!isShown(p)) {
            setShown(p, true);
            setAmount(m_txtDealer, sumOfValues(1, p));
            DealerPlay();
            return;
        }
    }
}

void frmZarn::endPlayerTurn()
{
    m_cmdContinue->setEnabled(true);
    m_cmd2->setEnabled(false);
    m_imgZarn->hide();
    setShown(1, true);
    m_cmdHit->setEnabled(false);
    m_tmrPlay->stop();
    m_cmdStand->setEnabled(false);
}

void frmZarn::FinishHand()
{
    DealerPlay();
    endPlayerTurn();
    if (isSuitedBlackjack(place(6)->deckIndex(), place(7)->deckIndex())) {
        m_lblMensaje->setText(blackjackMessage);
        setAmount(m_txtMoney, withBlackjackBonus(amount(m_txtMoney), amount(m_txtBet)));
    }
}

void frmZarn::cmdStandClick()
{
    // The hand ends here unless this is a repeated pass over a settled hand.
    const bool handInPlay = m_cmdStand->isEnabled();
    const FocusHold hold(this);
    QWidget *focusBefore = focusWidget();
    FinishHand();
    enableTimer(m_tmrZarn);
    DealerPlay();
    endPlayerTurn();
    settle();
    if (handInPlay)
        passFocus(focusBefore, m_cmdContinue);
}

void frmZarn::settle()
{
    const Outcome outcome = ::settle(amount(m_txtDealer), amount(m_txtPlayer));
    m_lblMensaje->setText(outcomeOpening(outcome) + m_txtPlayer->text()
                          + QStringLiteral(" y el dealer tiene ") + m_txtDealer->text());
    if (const double factor = payoutFactor(outcome); factor > 0)
        setAmount(m_txtMoney, amount(m_txtMoney) + factor * amount(m_txtBet));
    m_txtBet->setText(QStringLiteral("0"));
}

void frmZarn::tmrZarnTick()
{
    // The second pass pays nothing more (the bet is already 0) but leaves the
    // blackjack message on the table after a bonus hand.
    cmdStandClick();
    FinishHand();
    m_tmrZarn->stop();
}

// --- The bankroll check ----------------------------------------------------

void frmZarn::timerTick()
{
    CheckBankroll();
    m_timer->stop();
}

void frmZarn::CheckBankroll()
{
    const double money = amount(m_txtMoney);
    if (money == 5000) {
        frmWinner::showWindow();
    } else if (money == 0) {
        openOutOfMoney();
    }
}

void frmZarn::openOutOfMoney()
{
    if (m_outOfMoney)
        return;
    auto *box =
        new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Black Jack"),
                        QStringLiteral("Lo siento, ya no tienes dinero"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("outOfMoney"));
    installMessageBoxAccessibility(box);
    // Readers that Qt tells nothing of a message box (Windows') are told
    // its words as it opens.
    sidewindow::tellWhenOpened(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the whole program, but shown without a nested event loop.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    m_outOfMoney = box;
}

// --- Keeping the table (a web page's tab) ---------------------------------

KeptTable frmZarn::keptTable() const
{
    using Phase = KeptTable::Phase;
    KeptTable kept;
    if (m_cmdHit->isEnabled())
        kept.phase = Phase::Playing;
    else if (m_cmdContinue->isEnabled())
        kept.phase = Phase::Settled;
    else
        kept.phase = isShown(1) ? Phase::Fresh : Phase::Betting;
    kept.money = amount(m_txtMoney);
    kept.bet = amount(m_txtBet);
    kept.order = m_shuffledOrder;
    kept.nextCard = m_nextCard;
    for (int i = 1; i <= 10; ++i)
        kept.cards[i] = place(i)->deckIndex();
    if (kept.phase == Phase::Playing || kept.phase == Phase::Settled) {
        // The rows fill from the left; the dealer's first card counts face
        // down too.
        kept.dealerCards = 2 + isShown(3) + isShown(4) + isShown(5);
        kept.playerCards = 2 + isShown(8) + isShown(9) + isShown(10);
    }
    auto total = [this](const QLineEdit *field) -> std::optional<double> {
        if (field->text().isEmpty())
            return std::nullopt;
        return amount(field);
    };
    kept.dealerTotal = total(m_txtDealer);
    kept.playerTotal = total(m_txtPlayer);
    kept.message = m_lblMensaje->text();
    kept.dealOpen = m_cmd2->isEnabled();
    kept.bankrollCheckDue = m_timer->isActive();
    kept.secondPassDue = m_tmrZarn->isActive();

    auto open = [](const QWidget *window) { return window && window->isVisible(); };
    kept.rulesOpen = open(frmRules::instance());
    kept.aboutOpen = open(frmAcerca::instance());
    kept.winnerOpen = open(frmWinner::instance());
    kept.outOfMoneyOpen = open(m_outOfMoney);
    const QWidget *active = QApplication::activeWindow();
    if (active == this || (active && active->isVisible() &&
                           (active == frmRules::instance() || active == frmAcerca::instance() ||
                            active == frmWinner::instance() || active == m_outOfMoney.data()))) {
        kept.activeWindow = active->objectName();
        if (active != this && active->focusWidget())
            kept.windowFocus = active->focusWidget()->objectName();
    }
    // Only the table's own elements; the menu bar under the keyboard is not
    // where the focus comes back to.
    if (const QWidget *focus = focusWidget();
        focus && focus->parentWidget() == centralWidget() && focus->focusPolicy() != Qt::NoFocus)
        kept.tableFocus = focus->objectName();
    return kept;
}

void frmZarn::giveBack(const KeptTable &kept)
{
    using Phase = KeptTable::Phase;
    const bool playing = kept.phase == Phase::Playing;
    const bool settled = kept.phase == Phase::Settled;
    m_timer->stop();
    m_tmrPlay->stop();
    m_tmrZarn->stop();

    m_shuffledOrder = kept.order;
    m_usedCards.fill(1);
    m_usedCards[0] = 0;
    m_nextCard = static_cast<std::int16_t>(kept.nextCard);
    for (int i = 1; i <= 10; ++i) {
        place(i)->setDeckIndex(kept.cards[i]);
        if (kept.cards[i] != 0)
            m_values[i]->setText(cardValueText(kept.cards[i], i));
        else
            m_values[i]->clear();
    }
    // What each row shows: the first two places of each row of a table never
    // dealt; nothing between hands; in a hand the rows from the left, the
    // dealer's first card under the card back until the stand.
    for (int i = 1; i <= 10; ++i) {
        const bool dealer = i <= 5;
        const int column = dealer ? i : i - 5;
        bool shown = false;
        if (kept.phase == Phase::Fresh)
            shown = column <= 2;
        else if (playing || settled)
            shown = column <= (dealer ? kept.dealerCards : kept.playerCards);
        setShown(i, shown && !(playing && i == 1));
    }
    m_imgZarn->setVisible(playing);

    for (const auto &[field, total] :
         {std::pair{m_txtDealer, kept.dealerTotal}, std::pair{m_txtPlayer, kept.playerTotal}}) {
        if (total)
            setAmount(field, *total);
        else
            field->clear();
    }
    setAmount(m_txtMoney, kept.money);
    setAmount(m_txtBet, kept.bet);
    m_lblMensaje->setText(kept.message);

    m_cmd2->setEnabled(kept.dealOpen);
    m_cmdHit->setEnabled(playing);
    m_cmdStand->setEnabled(playing);
    m_cmdContinue->setEnabled(settled);
    setChipsEnabled(!playing && !settled);
    if (kept.bankrollCheckDue)
        enableTimer(m_timer);
    if (playing)
        enableTimer(m_tmrPlay);
    if (kept.secondPassDue)
        enableTimer(m_tmrZarn);

    // The table's focus first, so that it is where the player comes back to
    // from the windows over it.
    auto *focus =
        kept.tableFocus.isEmpty()
            ? nullptr
            : centralWidget()->findChild<QWidget *>(kept.tableFocus, Qt::FindDirectChildrenOnly);
    if (!focus || !focus->isEnabled() || focus->isHidden())
        focus = playing ? m_cmdHit : settled ? static_cast<QWidget *>(m_cmdContinue) : m_txtMoney;
    focus->setFocus(Qt::OtherFocusReason);

    if (kept.rulesOpen)
        frmRules::showWindow();
    if (kept.aboutOpen)
        frmAcerca::showWindow();
    if (kept.winnerOpen)
        frmWinner::showWindow();
    if (kept.outOfMoneyOpen)
        openOutOfMoney();
    QWidget *active = nullptr;
    for (QWidget *window :
         std::initializer_list<QWidget *>{this, frmRules::instance(), frmAcerca::instance(),
                                          frmWinner::instance(), m_outOfMoney.data()}) {
        if (window && window->objectName() == kept.activeWindow)
            active = window;
    }
    if (active && !m_outOfMoney) {
        active->raise();
        active->activateWindow();
    }
    if (active && active != this && !kept.windowFocus.isEmpty()) {
        if (auto *inside = active->findChild<QWidget *>(kept.windowFocus);
            inside && inside->isEnabled() && inside->focusPolicy() != Qt::NoFocus)
            inside->setFocus(Qt::OtherFocusReason);
    }
    emit givenBack();
}

// --- Keyboard focus --------------------------------------------------------

QWidget *frmZarn::bettingFocus() const
{
    // The first chip the money pays for; with too little money for any, the
    // money itself.
    const double money = amount(m_txtMoney);
    for (std::size_t c = 0; c < m_chips.size(); ++c) {
        if (m_chips[c]->isEnabled() && money >= chipValues[c])
            return m_chips[c];
    }
    return m_txtMoney;
}

void frmZarn::passFocus(const QWidget *focusBefore, QWidget *next)
{
    // Qt hands the focus of an element that gets disabled on along the tab
    // chain, which mostly ends in "Tu dinero". While the player is at the
    // table, the focus goes to what the next step needs instead. Another
    // window that has the focus (the winner window, the out-of-money box, the
    // rules) keeps it; the table then only puts right where its own focus
    // will be when the player comes back, if the step took that element away.
    const bool focusLost = !focusBefore || !focusBefore->isEnabled() || focusBefore->isHidden();
    if (QApplication::activeWindow() != this && !focusLost)
        return;
    if (next->isEnabled() && !next->isHidden())
        next->setFocus(Qt::OtherFocusReason);
}

// --- Element helpers -------------------------------------------------------

bool frmZarn::isShown(int number) const
{
    return !place(number)->isHidden();
}

void frmZarn::setShown(int number, bool shown)
{
    place(number)->setVisible(shown);
}

double frmZarn::amount(const QLineEdit *field) const
{
    return textToAmount(field->text());
}

void frmZarn::setAmount(QLineEdit *field, double value)
{
    field->setText(amountToText(value));
}

double frmZarn::sumOfValues(int firstField, int lastField) const
{
    double sum = 0;
    for (int i = firstField; i <= lastField; ++i)
        sum += amount(m_values[i]);
    return sum;
}

void frmZarn::setChipsEnabled(bool enabled)
{
    for (PictureBox *chip : m_chips)
        chip->setEnabled(enabled);
}

void frmZarn::enableTimer(QTimer *timer)
{
    // Enabling a running timer leaves its rhythm alone.
    if (!timer->isActive())
        timer->start();
}
