// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>

#include "ai/column_eval.h"
#include "engine/board.h"
#include "engine/settings.h"

// The built-in evaluators score the candidate board left after both
// placements and their clearing; higher is better. They read grid rows 0 to
// lastRow and columns 0 to Width - 1, change nothing and allocate nothing.
using BuiltinEvaluator = int32_t (*)(const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                                     int32_t lowestHeight);

int32_t EvaluateStandard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t EvaluateOrvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t EvaluateOrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

// One built-in evaluator: its kind, the name the menu shows for it (marked
// for translation, context "Evaluators"), its score of a board, and the same
// score on the column grid the search works on.
struct EvaluatorInfo {
    EvaluatorKind kind;
    const char* name;
    BuiltinEvaluator score;
    ColumnEvaluator searchScore;
};

// The built-in evaluators in kind order.
const std::array<EvaluatorInfo, kEvaluatorKinds>& Evaluators();
const EvaluatorInfo& EvaluatorOf(EvaluatorKind kind);
