// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ai/placement_search.h"
#include "engine/board.h"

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
    while (board.CanMove(kDirDown)) {
        board.Move(kDirDown);
        afterMove();
    }
}
