// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/piece.h"

#include "engine/settings.h"
#include "platform/random.h"

// clang-format off
const uint8_t ShapeTable[kPieceTypeCount][4][16] = {
    {   // O
        {0,0,0,0, 0,1,1,0, 0,1,1,0, 0,0,0,0},
        {0,0,0,0, 0,1,1,0, 0,1,1,0, 0,0,0,0},
        {0,0,0,0, 0,1,1,0, 0,1,1,0, 0,0,0,0},
        {0,0,0,0, 0,1,1,0, 0,1,1,0, 0,0,0,0},
    },
    {   // S
        {0,0,0,0, 0,0,1,1, 0,1,1,0, 0,0,0,0},
        {0,0,0,0, 0,1,0,0, 0,1,1,0, 0,0,1,0},
        {0,0,0,0, 0,0,1,1, 0,1,1,0, 0,0,0,0},
        {0,0,0,0, 0,1,0,0, 0,1,1,0, 0,0,1,0},
    },
    {   // Z
        {0,0,0,0, 0,1,1,0, 0,0,1,1, 0,0,0,0},
        {0,0,0,0, 0,0,1,0, 0,1,1,0, 0,1,0,0},
        {0,0,0,0, 0,1,1,0, 0,0,1,1, 0,0,0,0},
        {0,0,0,0, 0,0,1,0, 0,1,1,0, 0,1,0,0},
    },
    {   // I
        {0,0,0,0, 1,1,1,1, 0,0,0,0, 0,0,0,0},
        {0,0,1,0, 0,0,1,0, 0,0,1,0, 0,0,1,0},
        {0,0,0,0, 1,1,1,1, 0,0,0,0, 0,0,0,0},
        {0,0,1,0, 0,0,1,0, 0,0,1,0, 0,0,1,0},
    },
    {   // L
        {0,0,0,0, 0,1,1,1, 0,1,0,0, 0,0,0,0},
        {0,0,1,0, 0,0,1,0, 0,0,1,1, 0,0,0,0},
        {0,0,0,1, 0,1,1,1, 0,0,0,0, 0,0,0,0},
        {0,1,1,0, 0,0,1,0, 0,0,1,0, 0,0,0,0},
    },
    {   // T
        {0,0,0,0, 0,1,1,1, 0,0,1,0, 0,0,0,0},
        {0,0,1,0, 0,0,1,1, 0,0,1,0, 0,0,0,0},
        {0,0,1,0, 0,1,1,1, 0,0,0,0, 0,0,0,0},
        {0,0,1,0, 0,1,1,0, 0,0,1,0, 0,0,0,0},
    },
    {   // J
        {0,0,0,0, 0,1,1,1, 0,0,0,1, 0,0,0,0},
        {0,0,1,1, 0,0,1,0, 0,0,1,0, 0,0,0,0},
        {0,1,0,0, 0,1,1,1, 0,0,0,0, 0,0,0,0},
        {0,0,1,0, 0,0,1,0, 0,1,1,0, 0,0,0,0},
    },
};
// clang-format on

CPiece NewRandomPiece()
{
    int32_t type;
    do {
        type = krv::Rand() % kPieceTypeCount;
    } while (theSettings.ShapeDisable[type] != 0);
    CPiece p;
    p.type = type;
    p.rotation = 0;
    p.column = 0;
    p.row = 0;
    return p;
}

void DrawRandomPieces(uint64_t count)
{
    bool anyDisabled = false;
    for (int32_t v : theSettings.ShapeDisable)
        anyDisabled = anyDisabled || v != 0;
    if (!anyDisabled) {
        krv::SkipRand(count);  // every draw takes exactly one number
        return;
    }
    for (uint64_t n = 0; n < count; ++n)
        NewRandomPiece();
}
