// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "autoplay/placement_step.h"
#include "engine/board.h"
#include "engine/doc_host.h"
#include "engine/game.h"

// What the automatic player works on: the live game, the shell's services,
// the views that show the game, in the document's order, and who is told of
// each placement of a fast-play run (none when null or empty).
struct AutoPlayTarget {
    LiveGame& game;
    IDocHost& host;
    const std::vector<IDocView*>& views;
    const PlacementObserver* placed = nullptr;
};

namespace autoplay {

// One steering action on the live piece along a fresh plan: a turn, a column
// step, or, at the planned place, one row down when the piece can fall.
// True when it turned or shifted the piece.
bool SteeringStep(CBoard& board);

// Completes the falling piece at once along the plan, painting and pausing
// after every single move; nothing unless the game runs and HelperOn is set.
void ArriveAtOnce(const AutoPlayTarget& target);

// Paints every view before returning.
void RepaintViewsNow(const std::vector<IDocView*>& views);

// The extremely fast mode: plays under the progress dialog until the game is
// over or the dialog reports an abort (which turns HelperOn off).
void FastPlayRun(const AutoPlayTarget& target);

// A gravity step as the document makes it: the rules, then the views.
inline void GravityStep(const AutoPlayTarget& target)
{
    ApplyGravity(target.game);
    UpdateViews(target.views);
}

}  // namespace autoplay
