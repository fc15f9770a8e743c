// SPDX-License-Identifier: GPL-3.0-or-later
// Where the table's elements go on the page: on the usual layout where the
// desktop has them, on the tall one in a column for an upright phone. The
// elements are the table's own, found by their names; only their places
// change, never what they show or the order a reader meets them in.
#include "platform/web/layout_parts.hpp"

#include <QRect>
#include <QWidget>

#include <algorithm>

namespace platform::web {

namespace {

// The tall layout, in the table's pixels. It needs a client area of at
// least minimumClient (loader.js makes the page's column at least that,
// with the menu bar above).
constexpr int margin = 8;
// Card places as far apart as the desktop's at most, the cards their own
// size where five fit side by side; a little smaller on the narrowest
// screens, never one over another (a card under another is no card a
// reader is told of).
constexpr QSize card{71, 96};
constexpr int widestCardStep = 80;
constexpr int cardMargin = 6;
constexpr int cardGap = 4;
constexpr int lineWidth = 3;
constexpr int messageHeight = 33;
constexpr int panelRowHeight = 25;
constexpr int chip = 48;
constexpr int widestChipStep = 64;
// The four buttons: a finger's height, in a row a thumb reaches.
constexpr int buttonHeight = 48;
constexpr int widestButton = 120;
// Beyond this width (a tablet held upright) the column stays this wide, in
// the middle.
constexpr int widestContent = 460;

// The gaps from the top down, at their smallest: above the dealer's row,
// around the lines and the message, between the player's row and the panel,
// under the panel's line, between the fields and the chips, between the
// chips and the buttons, below the buttons.
constexpr int topGap = 6;
constexpr int lineGap = 6;
constexpr int rowsToPanel = 8;
constexpr int lineToPanel = 8;
constexpr int panelToChips = 10;
constexpr int chipsToButtons = 10;
constexpr int bottomGap = 8;
// How much the gaps around the lines and in the panel grow when there is
// room, before the rest goes around the cards.
constexpr int lineGapGrowth = 6;
constexpr int panelGapGrowth = 8;

void layOutTall(QWidget *client)
{
    const int width = client->width();
    const auto put = [client](const QString &name, const QRect &rect) {
        if (QWidget *element = client->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            setForTall(element, "geometry", rect);
    };

    // From the top: the dealer's row, a line, the message, a line, the
    // player's row; from the bottom: the buttons, the chips, the bet and the
    // money under a line. What room is left goes to the gaps, most of it
    // around the cards, which then sit in the middle of the space above the
    // panel.
    const int cardWidth = std::min(card.width(), (width - 2 * cardMargin - 4 * cardGap) / 5);
    const QSize cardSize(cardWidth, cardWidth * card.height() / card.width());
    const int cards = topGap + cardSize.height() + 4 * lineGap + 2 * lineWidth + messageHeight +
                      cardSize.height();
    const int controls = lineWidth + lineToPanel + 2 * panelRowHeight + panelToChips + chip +
                         chipsToButtons + buttonHeight + bottomGap;
    int room = std::max(0, client->height() - cards - rowsToPanel - controls);
    const int lineGrowth = std::min(lineGapGrowth, room / 4);
    room -= 4 * lineGrowth;
    const int panelGrowth = std::min(panelGapGrowth, room / 2);
    room -= 2 * panelGrowth;
    const int aroundCards = room / 2;

    const int contentWidth = std::min(width - 2 * margin, widestContent);
    const int left = (width - contentWidth) / 2;
    const int gap = lineGap + lineGrowth;

    // The cards, each row in the middle.
    const int cardStep =
        cardWidth < card.width()
            ? cardWidth + cardGap
            : std::min(widestCardStep,
                       (std::min(width - 2 * cardMargin, widestContent) - card.width()) / 4);
    const int rowLeft = (width - (4 * cardStep + cardWidth)) / 2;
    int y = topGap + aroundCards;
    const int dealerRow = y;
    y += cardSize.height() + gap;
    put(QStringLiteral("Line1"), {0, y, width, lineWidth});
    y += lineWidth + gap;
    put(QStringLiteral("lblMensaje"), {left, y, contentWidth, messageHeight});
    y += messageHeight + gap;
    put(QStringLiteral("Line2"), {0, y, width, lineWidth});
    y += lineWidth + gap;
    const int playerRow = y;
    for (int i = 1; i <= 10; ++i) {
        const int column = (i - 1) % 5;
        const QRect place({rowLeft + column * cardStep, i <= 5 ? dealerRow : playerRow}, cardSize);
        put(QStringLiteral("Dealer(%1)").arg(i), place);
        if (i == 1)
            put(QStringLiteral("imgZarn"), place);
    }

    // The buttons, from the bottom: "Repartir" first, as the tab order has it.
    y = client->height() - bottomGap - buttonHeight;
    const int buttonWidth = std::min(widestButton, (contentWidth - 3 * margin) / 4);
    const int buttonsLeft = (width - (4 * buttonWidth + 3 * margin)) / 2;
    int column = 0;
    for (const char *name : {"cmd2", "cmdHit", "cmdStand", "cmdContinue"}) {
        put(QLatin1String(name),
            {buttonsLeft + column++ * (buttonWidth + margin), y, buttonWidth, buttonHeight});
    }
    // The chips, 1 to 20 from the left.
    y -= chipsToButtons + panelGrowth + chip;
    const int chipStep = std::min(widestChipStep, (contentWidth - chip) / 4);
    const int chipsLeft = (width - (4 * chipStep + chip)) / 2;
    for (int c = 0; c < 5; ++c)
        put(QStringLiteral("imgCoin%1").arg(c + 1), {chipsLeft + c * chipStep, y, chip, chip});
    // The bet on the left and the money on the right, each under its caption,
    // a line between them.
    y -= panelToChips + panelGrowth + 2 * panelRowHeight;
    const int panelColumn = (contentWidth - margin) / 2;
    const int moneyLeft = left + contentWidth - panelColumn;
    put(QStringLiteral("Label2"), {left, y, panelColumn, panelRowHeight});
    put(QStringLiteral("txtBet"), {left, y + panelRowHeight, panelColumn, panelRowHeight});
    put(QStringLiteral("Label1"), {moneyLeft, y, panelColumn, panelRowHeight});
    put(QStringLiteral("txtMoney"), {moneyLeft, y + panelRowHeight, panelColumn, panelRowHeight});
    const int lineTop = y - lineToPanel - lineWidth;
    put(QStringLiteral("Line3"), {0, lineTop, width, lineWidth});
    put(QStringLiteral("Line4"), {(left + panelColumn + moneyLeft - lineWidth) / 2, lineTop,
                                  lineWidth, y + 2 * panelRowHeight + lineToPanel - lineTop});

    // The felt under all of it.
    put(QStringLiteral("Image1"), client->rect());
}

} // namespace

void layOutTableElements(QWidget *client, Layout layout)
{
    if (layout == Layout::Tall)
        layOutTall(client);
    else
        putBackUsual(client);
}

} // namespace platform::web
