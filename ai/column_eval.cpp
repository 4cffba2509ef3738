/*
 * Maps an evaluator kind number to its built-in evaluator, defaulting to the standard one.
 */
#include "ai/column_eval.h"

ColumnEvaluator ColumnEvaluatorOf(int32_t kind)
{
    switch (kind) {
    case 1: return &ColumnEvaluateOrvane;
    case 2: return &ColumnEvaluateOrvaneAttack;
    default: return &ColumnEvaluateStandard;
    }
}
