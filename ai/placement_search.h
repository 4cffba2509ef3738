// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "ai/column_grid.h"
#include "engine/board.h"
#include "engine/settings.h"

class LinearEvaluator;

// The plan for the falling piece: turn first, then shift, then drop.
struct MovePlan {
    int32_t columnOffset;  // planned column minus present column
    int32_t rotationCode;  // 0 none, 1 one counterclockwise turn, 2 two, 3 one clockwise turn
};

// The evaluator kind a search on this board uses: the stored one, except that
// Orvane attack without a plug-in gives way to Orvane while the stack reaches above row 10.
EvaluatorKind SearchEvaluatorKind(const CBoard& live);

// Height of the lowest column (bottom row = 1), or 0 when a column is empty.
int32_t LowestHeight(const CBoard& live);

// Tries every placement of the falling piece reachable by turning in place,
// sliding at its present row and dropping, and for each that keeps the game
// going every such placement of the next piece from the spawn point; keeps
// the first pair with the best score. Never changes the live board, but every
// simulated lock that keeps the game going draws a new piece from the
// thread's generator, exactly as the game would.
void PlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode);
MovePlan PlacementSearch(const CBoard& live);

// A scorer of whole candidate boards that the search cannot bound: called for
// every pair that keeps the game going, in the board's order, with the board
// after both placements and their clearing. The plan, the tie rule and the
// random draws are those of any other search. `context` is handed back
// unchanged (weights, say), so searches on several threads need no globals.
struct GridScorer {
    int32_t (*score)(const void* context, const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                     int32_t secondCleared, int32_t lowestHeight);
    const void* context;
};
MovePlan PlacementSearch(const CBoard& live, const GridScorer& scorer);

// The CPU variant the built-in and linear evaluators are searched with:
// "baseline", "x86-64-v2" (population count) or "x86-64-v3" (AVX2, BMI2,
// leading zeros), the best this CPU runs unless the environment variable
// KRAVONA_SEARCH_CPU names another one it runs. Every variant finds the same plans.
const char* SearchCpuVariant();
// Whether `name` is one of the three variants' names (whether or not this CPU runs it).
bool IsSearchCpuVariant(const char* name);

// While it lives, the searches of the calling thread score with a linear
// evaluator (searched best first, as the built-in evaluators) instead of the
// evaluator kinds and plug-ins: the games of one thread can thus play other weights than those of
// the next. A null evaluator changes nothing.
class ScopedSearchEvaluator {
public:
    explicit ScopedSearchEvaluator(const LinearEvaluator* evaluator);
    ~ScopedSearchEvaluator();
    ScopedSearchEvaluator(const ScopedSearchEvaluator&) = delete;
    ScopedSearchEvaluator& operator=(const ScopedSearchEvaluator&) = delete;

private:
    const LinearEvaluator* previous_;
};
