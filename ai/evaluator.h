#pragma once
#include <cstdint>

#include "engine/board.h"

// The built-in evaluators score the candidate board left after both
// placements and their clearing; higher is better. They read grid rows 0 to
// lastRow and columns 0 to Width - 1, change nothing and allocate nothing.
using BuiltinEvaluator = int32_t (*)(const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                                     int32_t lowestHeight);

int32_t EvaluateStandard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t EvaluateOrvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t EvaluateOrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
