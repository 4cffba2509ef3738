#pragma once
#include <cstdint>

#include "ai/column_grid.h"

// The built-in evaluators read from a column grid. Each gives exactly the
// score its counterpart in evaluator.h gives for the same cells, from column
// heights and topmost holes instead of a scan of every cell.
int32_t ColumnEvaluateStandard(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                               int32_t secondCleared, int32_t lowestHeight);
int32_t ColumnEvaluateOrvane(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                             int32_t secondCleared, int32_t lowestHeight);
int32_t ColumnEvaluateOrvaneAttack(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                                   int32_t secondCleared, int32_t lowestHeight);

using ColumnEvaluator = int32_t (*)(const ColumnGrid&, const GridShape&, int32_t, int32_t, int32_t);

// The column evaluator of a built-in kind (kinds other than 1 and 2 act as 0).
ColumnEvaluator ColumnEvaluatorOf(int32_t kind);
