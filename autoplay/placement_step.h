// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>

#include "ai/placement_search.h"
#include "autoplay/plan_moves.h"
#include "engine/game.h"

// One placement of the extremely fast mode is the unit in which a game is
// played, traced and watched: the fast-play run, kravona-cli's trace and the
// desktop program's watched games all place through PlaceOnce, so they cannot
// drift apart.

// What one placement did.
struct PlacementRecord {
    int32_t number = 0;     // the game's placements so far, this one included
    int32_t pieceType = 0;  // the piece placed
    MovePlan plan{};        // the search's plan for it
    int32_t rotation = 0, column = 0, row = 0;  // where it locked
    int32_t rowsCleared = 0;
    int32_t lines = 0;      // rows cleared in the game so far
};

// Told of every placement of a fast-play run as it is made.
using PlacementObserver = std::function<void(const PlacementRecord&)>;

namespace autoplay {

// Whether the fast-play run shows the game, and asks whether to stop,
// after its `placements`-th placement.
inline bool IsDisplayPoint(int32_t placements, int32_t showInterval)
{
    return showInterval == 0 || placements % showInterval == 0;
}

// The search's plan for the falling piece, carried out move by move
// (afterMove after each), then the gravity step that locks it, without
// repainting. The search draws from the thread's generator as the game does.
template <typename AfterMove>
PlacementRecord PlaceOnce(LiveGame& game, AfterMove&& afterMove)
{
    PlacementRecord r;
    r.pieceType = game.board.current.type;
    const int32_t linesBefore = TotalRowsCleared(game.lineStats);
    r.plan = PlacementSearch(game.board);
    CarryOutPlan(game.board, r.plan, afterMove);
    r.rotation = game.board.current.rotation;
    r.column = game.board.current.column;
    r.row = game.board.current.row;
    ApplyGravity(game);
    r.number = TotalPlacements(game.lineStats);
    r.lines = TotalRowsCleared(game.lineStats);
    r.rowsCleared = r.lines - linesBefore;
    return r;
}

}  // namespace autoplay
