// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assets/picture_box.hpp"

// One of the table's card places: shows the face of the deck card it holds,
// or nothing before its first card.
class CardPlace : public PictureBox
{
    Q_OBJECT
    // The deck card shown, 1 to 52, or 0 while the place has never had one.
    Q_PROPERTY(int deckIndex READ deckIndex WRITE setDeckIndex NOTIFY deckIndexChanged)

public:
    using PictureBox::PictureBox;

    int deckIndex() const { return m_deckIndex; }
    void setDeckIndex(int deckIndex);

signals:
    void deckIndexChanged(int deckIndex);

private:
    int m_deckIndex = 0;
};
