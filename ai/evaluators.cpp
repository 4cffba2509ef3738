// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/evaluator.h"

#include "ai/column_eval.h"
#include "engine/settings.h"
#include "platform/translation.h"

// The built-in evaluators on a board: the column evaluators that the search
// scores with, so that every caller gets the very same scores.

namespace {

// Adapts a board to a column evaluator: the shape comes from the board and the current Width
// setting, the cells are converted into a local grid, and the clear counts and lowestHeight pass
// through unchanged. The board evaluators below differ only in the function they hand over.
int32_t OnColumns(ColumnEvaluator evaluate, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                  int32_t lowestHeight)
{
    const GridShape shape = ShapeOf(board, theSettings.Width);
    ColumnGrid grid;
    ToColumns(board, shape, grid);
    return evaluate(grid, shape, firstCleared, secondCleared, lowestHeight);
}

}  // namespace

int32_t EvaluateStandard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return OnColumns(&ColumnEvaluateStandard, board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateOrvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return OnColumns(&ColumnEvaluateOrvane, board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateOrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return OnColumns(&ColumnEvaluateOrvaneAttack, board, firstCleared, secondCleared, lowestHeight);
}

const std::array<EvaluatorInfo, kEvaluatorKinds>& Evaluators()
{
    // Each row pairs a board function with the column function it forwards to, so change the two
    // together. Static storage keeps the returned reference valid after the call.
    static constexpr std::array<EvaluatorInfo, kEvaluatorKinds> table = {{
        {EvaluatorKind::kStandard, KRV_TRANSLATE_NOOP("Evaluators", "标准算法"), &EvaluateStandard,
         &ColumnEvaluateStandard},
        {EvaluatorKind::kOrvane, KRV_TRANSLATE_NOOP("Evaluators", "Orvane算法"), &EvaluateOrvane,
         &ColumnEvaluateOrvane},
        {EvaluatorKind::kOrvaneAttack, KRV_TRANSLATE_NOOP("Evaluators", "Orvane攻击算法"), &EvaluateOrvaneAttack,
         &ColumnEvaluateOrvaneAttack},
    }};
    return table;
}

// The kind's numeric value is the index, so the table rows must stand in the order of those
// values.
const EvaluatorInfo& EvaluatorOf(EvaluatorKind kind) { return Evaluators()[static_cast<size_t>(kind)]; }
