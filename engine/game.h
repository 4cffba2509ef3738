// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "engine/board.h"

enum class GameState : int32_t {
    kRunning = 0,
    kOver = 1,  // also the state before the first game
    kPaused = 2,
};

struct LineStats {
    int32_t placements[5];  // locks by the number of rows they cleared
    int32_t rowsRaised;     // garbage rows added
};

// Locked pieces in all.
inline int32_t TotalPlacements(const LineStats& stats)
{
    int32_t n = 0;
    for (int32_t v : stats.placements)
        n += v;
    return n;
}

// Rows cleared in all: each lock counts the rows it cleared.
inline int32_t TotalRowsCleared(const LineStats& stats)
{
    int32_t n = 0;
    for (int32_t k = 1; k <= 4; ++k)
        n += k * stats.placements[k];
    return n;
}

// The game itself: the live board, the game's state and its statistics.
// The document derives from it; automatic play works on it without the document.
struct LiveGame {
    GameState state = GameState::kOver;
    CBoard board{};
    LineStats lineStats{};
};

// The rules of one gravity step, without repainting: the piece moves down or
// locks, the lock is counted, the game may end, and the bottom-rows rule may
// raise a garbage row.
void ApplyGravity(LiveGame& game);
