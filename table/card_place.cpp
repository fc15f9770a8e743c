// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/card_place.hpp"

void CardPlace::setDeckIndex(int deckIndex)
{
    const int card = (deckIndex >= 1 && deckIndex <= 52) ? deckIndex : 0;
    if (card == 0)
        clearPicture();
    else
        setPicture({art::Kind::CardFace, card});
    if (card != m_deckIndex) {
        m_deckIndex = card;
        emit deckIndexChanged(card);
    }
}
