/*
 * Scores a board in one pass over its rows, followed by passes over its columns. The row pass
 * reads the bit sets from FilledRowMasks and gathers the column tops, the first hole of each holed
 * column and the per-row hole penalties. The column passes need those tops complete; they charge
 * for buried holes, height steps, spikes and wells before the clear bonuses are added.
 */
#include <bit>

#include "ai/evaluator.h"
#include "ai/evaluator_scan.h"
#include "engine/settings.h"

namespace {

constexpr int32_t ClearBonus[5] = {0, -300, 5000, 7500, 10000};
constexpr int32_t RowHolePenalty[5] = {0, -200, -400, -1000, -6000};

int32_t Positive(int32_t v) { return v > 0 ? v : 0; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

int32_t EvaluateStandard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t /*lowestHeight*/)
{
    const int32_t W = theSettings.Width;
    const int32_t L = board.lastRow;

    uint32_t masks[kGridRows];
    FilledRowMasks(board, W, masks);

    // colTop is a row index from the top: smaller means taller. A hole is an
    // empty cell of a column whose top lies in a row above.
    int32_t colTop[kGridCols] = {};
    int32_t topHoleRow[kGridCols] = {};
    for (int32_t x = 0; x < W; ++x)
        colTop[x] = L + 1;
    int32_t stackTop = L + 1;
    int32_t rowHolePenalties = 0;
    uint32_t seen = 0;
    uint32_t holed = 0;
    for (int32_t r = 0; r <= L; ++r) {
        const uint32_t m = masks[r];
        const uint32_t holes = seen & ~m;
        const int32_t k = std::popcount(holes);
        // Four or more holes in a row share the last entry, so one row costs at most 6000.
        rowHolePenalties += RowHolePenalty[k < 4 ? k : 4];
        for (uint32_t first = holes & ~holed; first; first &= first - 1)
            topHoleRow[std::countr_zero(first)] = r;
        holed |= holes;
        if (m & ~seen) {
            if (!seen)
                stackTop = r;
            for (uint32_t top = m & ~seen; top; top &= top - 1)
                colTop[std::countr_zero(top)] = r;
            seen |= m;
        }
    }

    int32_t score = 100 * stackTop + rowHolePenalties;

    for (uint32_t h = holed; h; h &= h - 1) {
        const int32_t x = std::countr_zero(h);
        // A column is solid from its top down to its first hole, so the difference counts the
        // filled cells over that hole: top 10 and hole 13 cost 60.
        score -= 20 * (topHoleRow[x] - colTop[x]);
    }

    // The wall pairs only cost when the wall column is the lower one.
    score -= 20 * Positive(colTop[0] - colTop[1]);
    for (int32_t x = 2; x <= W - 2; ++x)
        score -= 20 * Abs(colTop[x] - colTop[x - 1]);
    score -= 20 * Positive(colTop[W - 1] - colTop[W - 2]);

    for (int32_t x = 1; x <= W - 2; ++x) {
        const int32_t a = colTop[x - 1] - colTop[x];
        const int32_t b = colTop[x + 1] - colTop[x];
        // A larger index is lower, so positive a and b mean a spike, negative ones a well. Five
        // rows on both sides cost 225 as a spike and 450 as a well.
        if (a > 2 && b > 2)
            score -= 25 * (a - 2) * (b - 2);
        else if (a < -2 && b < -2)
            score -= 50 * (-a - 2) * (-b - 2);
    }

    // This adds to the step cost above: a wall column 3 rows lower costs 60 + 150.
    if (colTop[0] - colTop[1] > 1)
        score -= 50 * (colTop[0] - colTop[1]);
    if (colTop[W - 1] - colTop[W - 2] > 1)
        score -= 50 * (colTop[W - 1] - colTop[W - 2]);

    return score + ClearBonus[firstCleared] + ClearBonus[secondCleared];
}
