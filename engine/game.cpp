// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/game.h"

#include "engine/settings.h"

void ApplyGravity(LiveGame& game)
{
    CBoard& board = game.board;
    int32_t rowsCleared = -1;
    if (!board.Advance(rowsCleared))
        game.state = GameState::kOver;
    // A change of width under a running game can make more than four rows
    // full at once; such a lock is not counted rather than written past the table.
    if (rowsCleared >= 0 && rowsCleared <= 4)
        ++game.lineStats.placements[rowsCleared];
    const int32_t keep = theSettings.KeepHeight;
    if (keep != 0) {
        const int32_t row = board.lastRow - keep + 1;
        if (row >= 0 && row <= board.lastRow) {
            bool empty = true;
            for (int32_t c = 0; c < theSettings.Width && empty; ++c)
                empty = board.grid[row][c] == 0;
            if (empty) {
                board.AddGarbageRow();
                ++game.lineStats.rowsRaised;
            }
        }
    }
}
