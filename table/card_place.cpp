// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/card_place.hpp"

void CardPlace::setDeckIndex(int deckIndex)
{
    if (deckIndex < 1 || deckIndex > 52) {
        m_deckIndex = 0;
        clearPicture();
        return;
    }
    m_deckIndex = deckIndex;
    setPicture({art::Kind::CardFace, deckIndex});
}
