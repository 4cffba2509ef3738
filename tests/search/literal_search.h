// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "engine/board.h"

// The search exactly as first written: four board copies, the board's own
// operations for every turn, slide, drop and lock, and EvaluateSelected for
// every pair. Slow and obviously right; the fast search must agree with it on
// the plan, on the number of numbers drawn and on the generator state.
void LiteralPlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode);

// What the literal search sees, for choosing positions that stress the fast
// one: every first placement that keeps the game going (by its place in the
// order) and every pair it scores.
struct LiteralPair {
    int32_t first;  // index into LiteralPairs::firsts
    int32_t firstCleared, secondCleared;
    int32_t score;
};
struct LiteralPairs {
    int32_t firsts = 0;
    std::vector<uint64_t> boards;  // a digest of each first placement's board
    std::vector<LiteralPair> pairs;
};
LiteralPairs LiteralPairsOf(const CBoard& live);
