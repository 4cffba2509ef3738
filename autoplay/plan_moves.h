// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ai/placement_search.h"
#include "engine/board.h"
#include "engine/settings.h"

// How many rows the falling piece drops before CanMove(kDirDown) fails: the
// fewest free rows below any of its cells, read once per cell instead of a
// whole fit test per row. A cell with one of the piece's cells right below
// it has the free rows of that cell plus one, unless the cell below is taken.
inline int32_t DropDistance(const CBoard& board)
{
    const CPiece& piece = board.current;
    const uint8_t* mask = ShapeTable[piece.type][piece.rotation];
    const int32_t width = theSettings.Width;
    int32_t drop = kGridRows;
    for (int cell = 0; cell < 16; ++cell) {
        if (!mask[cell])
            continue;
        const int32_t r = piece.row + cell / 4;
        const int32_t c = piece.column + cell % 4;
        if (c < 0 || c >= width)
            return 0;
        if (cell < 12 && mask[cell + 4]) {
            if (r + 1 > board.lastRow || board.grid[r + 1][c])
                drop = 0;
            continue;
        }
        int32_t k = 0;
        while (k < drop && r + k + 1 <= board.lastRow && !board.grid[r + k + 1][c])
            ++k;
        drop = k;
    }
    return drop;
}

// Carries out a whole plan on the board it was computed on: the turns, the
// column moves, then the drop, calling afterMove after every single one.
// Turns and shifts are untested: the search vouched for them.
template <typename AfterMove>
void CarryOutPlan(CBoard& board, const MovePlan& plan, AfterMove&& afterMove)
{
    if (plan.rotationCode == 3) {
        board.Rotate(true);
        afterMove();
    } else {
        for (int32_t t = 0; t < plan.rotationCode; ++t) {
            board.Rotate(false);
            afterMove();
        }
    }
    const Direction side = plan.columnOffset < 0 ? kDirLeft : kDirRight;
    for (int32_t n = plan.columnOffset < 0 ? -plan.columnOffset : plan.columnOffset; n > 0; --n) {
        board.Move(side);
        afterMove();
    }
    for (int32_t n = DropDistance(board); n > 0; --n) {
        board.Move(kDirDown);
        afterMove();
    }
}
