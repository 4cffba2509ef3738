// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "ai/column_grid.h"
#include "ai/score_terms.h"

// The built-in evaluators, read from a column grid: column heights and
// topmost holes instead of a scan of every cell. These are the only
// implementation (evaluator.h gives them on a board); the tests hold them to
// cell-by-cell versions. Inline, so that each CPU variant of the search
// compiles them with its own instructions.

namespace column_eval {

using namespace score_terms;

// Gathers heights and holes in one pass over the column masks, then the terms that need neighbours
// or finished totals, and leaves the weighing to OrvaneScore. OrvaneDropScorer reaches the same
// terms incrementally, so a change to a term here has to be matched there.
template <bool Attack>
inline int32_t OrvaneFamily(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared,
                            int32_t lowestHeight)
{
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const int32_t w = shape.width;
    const int32_t band = 3 * w - 1;
    // Rows below this base are cut from the heights: with lowestHeight 5 the base is 4 and a raw
    // height of 7 counts as 3. Clearing can leave a column under the base, which Max0 turns into
    // 0.
    const int32_t base = lowestHeight >= 2 ? lowestHeight - 1 : 0;
    // Bumps read the heights as scanned, every other term the re-based ones.
    int32_t raw[kGridCols], height[kGridCols], hole[kGridCols];
    OrvaneTotals t{};
    int32_t minHeight = shape.lastRow + 1;
    for (int32_t x = 0; x < w; ++x) {
        const uint64_t col = grid.column[x];
        raw[x] = ColumnHeight(col);
        minHeight = Min(minHeight, raw[x]);
        t.maxHeight = Max(t.maxHeight, raw[x]);
        height[x] = Max0(raw[x] - base);
        // Height of the topmost hole, 0 when the column has none or it lies at or below the base.
        hole[x] = Max0(ColumnHeight(HolesBelowTop(col, raw[x])) - base);
        t.holeSum += hole[x];
        t.heightSum += height[x];
        t.topHole = Max(t.topHole, hole[x]);
    }
    for (int32_t x = 1; x + 1 < w; ++x) {
        t.bumpPoints += OrvaneBump(raw, x);
        t.stepSum += OrvaneStep(k, height, x);
    }
    // A step belongs to the pair x - 1 and x, so the last pair remains after the loop over inner
    // columns.
    if (w >= 2)
        t.stepSum += OrvaneStep(k, height, w - 1);
    t.bumpPoints += OrvaneWalls(height, w);
    t.lowestShift = OrvaneLowestShift(minHeight, lowestHeight);

    // Only columns whose top hole is the highest of the board count here. A height of 6 over a
    // hole at 4 is a cover of 2 and a penalty of 1.
    if (t.topHole > 0) {
        int32_t holeCover = 0;
        for (int32_t x = 0; x < w; ++x) {
            if (hole[x] != t.topHole)
                continue;
            t.holeSide = Max(t.holeSide, OrvaneSide(k, height, x, w));
            holeCover = Max(holeCover, height[x] - hole[x]);
        }
        t.coverPenalty = Max0(holeCover - 1);
    }

    // Compares height * w with the sum to avoid dividing by the width. With w 10 and sum 40 the
    // band is 29, so heights from 7 up (70 > 69) are high and those up to 1 (10 < 11) are low:
    // three or more away from the mean.
    int32_t nHigh = 0, sumHigh = 0, nLow = 0, sumLow = 0;
    for (int32_t x = 0; x < w; ++x) {
        const int32_t s = height[x] * w;
        if (s > t.heightSum + band) {
            ++nHigh;
            sumHigh += s;
        } else if (s < t.heightSum - band) {
            ++nLow;
            sumLow += s;
        }
    }
    t.spread = OrvaneSpread(nHigh, sumHigh, nLow, sumLow, t.heightSum, band);
    return OrvaneScore<Attack>(t, w, firstCleared, secondCleared);
}

inline int32_t Standard(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared)
{
    const int32_t w = shape.width;
    int32_t height[kGridCols];
    int32_t maxHeight = 0;
    int32_t score = 0;
    RowHoleCounter rowHoles;
    for (int32_t x = 0; x < w; ++x) {
        const uint64_t col = grid.column[x];
        height[x] = ColumnHeight(col);
        maxHeight = Max(maxHeight, height[x]);
        const uint64_t holes = HolesBelowTop(col, height[x]);
        rowHoles.Add(holes);
        score += StandardColumn(height[x], ColumnHeight(holes));
    }
    // Has to follow the column loop, which completes maxHeight and the row hole counts.
    score += 100 * (shape.lastRow + 1 - maxHeight) + rowHoles.Penalty() + StandardPairs(height, w);
    for (int32_t x = 1; x + 1 < w; ++x)
        score += StandardTriple(height, x);
    return score + ClearBonus(firstCleared) + ClearBonus(secondCleared);
}

}  // namespace column_eval

// Takes the lowest height only to match the ColumnEvaluator signature.
inline int32_t ColumnEvaluateStandard(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                                      int32_t secondCleared, int32_t /*lowestHeight*/)
{
    return column_eval::Standard(grid, shape, firstCleared, secondCleared);
}

inline int32_t ColumnEvaluateOrvane(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                                    int32_t secondCleared, int32_t lowestHeight)
{
    return column_eval::OrvaneFamily<false>(grid, shape, firstCleared, secondCleared, lowestHeight);
}

inline int32_t ColumnEvaluateOrvaneAttack(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                                          int32_t secondCleared, int32_t lowestHeight)
{
    return column_eval::OrvaneFamily<true>(grid, shape, firstCleared, secondCleared, lowestHeight);
}

using ColumnEvaluator = int32_t (*)(const ColumnGrid&, const GridShape&, int32_t, int32_t, int32_t);
