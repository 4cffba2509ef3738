// SPDX-License-Identifier: GPL-3.0-or-later
// Cell-by-cell versions of the built-in evaluators, step by step as the
// algorithms read; the column evaluators in ai/ are checked against them.
#include "evaluator_reference.h"

#include "engine/settings.h"

namespace reference {

// Scores a board by plain scans over its cells. Standard works with row indexes from the top and
// charges for holes, steps, peaks and pits. Orvane and OrvaneAttack pass their own constants to
// one shared Evaluate, which reads column and hole heights, takes some terms from them at full
// size, then cuts them down by lowestHeight for the rest. Nothing is kept between calls, but
// theSettings.Width must fit the board passed in.
constexpr int32_t ClearBonus[5] = {0, -300, 5000, 7500, 10000};
// Indexed by the holes in one row, with four and more sharing the last entry: ten holes cost 6000,
// just as four do.
constexpr int32_t RowHolePenalty[5] = {0, -200, -400, -1000, -6000};

int32_t Positive(int32_t v) { return v > 0 ? v : 0; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

int32_t Standard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t /*lowestHeight*/)
{
    const int32_t W = theSettings.Width;
    const int32_t L = board.lastRow;

    // colTop is a row index from the top: smaller means taller.
    int32_t colTop[kGridCols] = {};
    int32_t topHoleRow[kGridCols] = {};
    int32_t rowHoles[kGridRows] = {};
    int32_t stackTop = L + 1;
    for (int32_t x = 0; x < W; ++x) {
        // L + 1 marks an empty column. It also keeps the empty cells above a stack from counting
        // as holes, since no row index exceeds it.
        colTop[x] = L + 1;
        topHoleRow[x] = -1;
        for (int32_t r = 0; r <= L; ++r) {
            if (board.grid[r][x]) {
                if (colTop[x] > L)
                    colTop[x] = r;
            } else if (r > colTop[x]) {
                ++rowHoles[r];
                if (topHoleRow[x] < 0)
                    topHoleRow[x] = r;
            }
        }
        if (colTop[x] < stackTop)
            stackTop = colTop[x];
    }

    // On 24 rows an empty board has stackTop 24 and starts at 2400; each row the tallest column
    // gains takes 100 off.
    int32_t score = 100 * stackTop;

    for (int32_t r = 0; r <= L; ++r)
        score += RowHolePenalty[rowHoles[r] < 4 ? rowHoles[r] : 4];

    // The distance from a column's top to its first hole is the number of filled cells between
    // them, so a hole under three cells costs 60.
    for (int32_t x = 0; x < W; ++x)
        if (topHoleRow[x] >= 0)
            score -= 20 * (topHoleRow[x] - colTop[x]);

    // The wall pairs only cost when the wall column is the lower one.
    score -= 20 * Positive(colTop[0] - colTop[1]);
    for (int32_t x = 2; x <= W - 2; ++x)
        score -= 20 * Abs(colTop[x] - colTop[x - 1]);
    score -= 20 * Positive(colTop[W - 1] - colTop[W - 2]);

    // Tops count downwards, so two positive differences make a peak and two negative ones a pit. A
    // pit three deep costs 50 * 1 * 1 = 50 and a tower of four 25 * 2 * 2 = 100, both on top of
    // the steps charged above.
    for (int32_t x = 1; x <= W - 2; ++x) {
        const int32_t a = colTop[x - 1] - colTop[x];
        const int32_t b = colTop[x + 1] - colTop[x];
        if (a > 2 && b > 2)
            score -= 25 * (a - 2) * (b - 2);
        else if (a < -2 && b < -2)
            score -= 50 * (-a - 2) * (-b - 2);
    }

    // A wall column one row lower pays just the 20 above. From two rows on, the whole gap pays 50
    // a row more, so three rows cost 60 + 150.
    if (colTop[0] - colTop[1] > 1)
        score -= 50 * (colTop[0] - colTop[1]);
    if (colTop[W - 1] - colTop[W - 2] > 1)
        score -= 50 * (colTop[W - 1] - colTop[W - 2]);

    // More than four rows at once scores as four (see ai/score_terms.h).
    return score + ClearBonus[firstCleared < 4 ? firstCleared : 4] + ClearBonus[secondCleared < 4 ? secondCleared : 4];
}

// What tells the plain and the attack variant apart. The two hole measures
// trade places between the bump term and the separate hole term.
struct OrvaneConstants {
    // Indexed by step size minus one; flat and one-row steps share entry 0, steps of ten or more
    // rows the last entry.
    int32_t stepCost[10];
    int32_t sideUp;
    int32_t sideDown;
    int32_t bumpWeight;
    int32_t holeWeight;
    bool attack;
    int32_t spreadWeight;
    // Charged once for firstCleared and once for secondCleared, each time that count is exactly 1.
    int32_t singleClear;
    int32_t shiftWeight;
    int32_t maxHeightWeight;
};

constexpr OrvaneConstants kPlain{
    {4, 60, 120, 262, 360, 540, 750, 990, 1260, 1620}, 112, 14, 88, 106, false, 62, 160, 21, 12};
constexpr OrvaneConstants kAttack{
    {4, 28, 56, 118, 168, 252, 350, 462, 588, 756}, 80, 10, 66, 94, true, 48, 1080, 18, 10};

constexpr int32_t WallStepPoints[7] = {0, 1, 3, 7, 11, 15, 19};

// Needs 2 <= shallow <= deep, as smaller values would fall through to 13. Neighbours 2 and 5 rows
// higher give 3, neighbours 3 and 4 rows higher give 8.
int32_t WellPoints(int32_t shallow, int32_t deep)
{
    if (shallow == 2)
        return deep == 2 ? 1 : 3;
    if (shallow == 3)
        return deep == 3 ? 5 : 8;
    return 13;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t SideCost(const OrvaneConstants& c, int32_t d) { return d > 0 ? c.sideUp * d : c.sideDown * -d; }

int32_t Evaluate(const OrvaneConstants& c, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                 int32_t lowestHeight)
{
    const int32_t W = theSettings.Width;
    const int32_t L = board.lastRow;
    // Heights are compared times W to avoid dividing by it for the average. As these are integers,
    // s > heightSum + 3 * W - 1 means at least three full rows above the average.
    const int32_t K = 3 * W - 1;

    int32_t colHeight[kGridCols] = {};
    int32_t holeHeight[kGridCols] = {};
    for (int32_t x = 0; x < W; ++x) {
        colHeight[x] = 0;
        holeHeight[x] = 0;
        int32_t r = 0;
        while (r <= L && !board.grid[r][x])
            ++r;
        if (r > L)
            continue;
        colHeight[x] = L + 1 - r;
        // Just the first gap under the top run of filled cells is recorded. holeHeight stays 0
        // when that run reaches the floor, so 0 means no hole.
        while (r <= L && board.grid[r][x])
            ++r;
        if (r <= L)
            holeHeight[x] = L + 1 - r;
    }

    // Uses full heights, so it has to run before the cut by lowestHeight below, which can make
    // wells shallower. Positive differences mean higher neighbours here, the reverse of Standard.
    int32_t bumpPoints = 0;
    for (int32_t x = 1; x <= W - 2; ++x) {
        const int32_t dl = colHeight[x - 1] - colHeight[x];
        const int32_t dr = colHeight[x + 1] - colHeight[x];
        if (dl >= 2 && dr >= 2) {
            const int32_t shallow = Min(dl, dr);
            const int32_t deep = Max(dl, dr);
            bumpPoints += WellPoints(shallow, deep);
        } else if (dl <= -3 && dr <= -3) {
            bumpPoints += 2;
            if (dl <= -4 && dr <= -4)
                bumpPoints += 2;
        }
    }

    int32_t minHeight = colHeight[0];
    int32_t maxHeight = colHeight[0];
    for (int32_t x = 1; x < W; ++x) {
        minHeight = Min(minHeight, colHeight[x]);
        maxHeight = Max(maxHeight, colHeight[x]);
    }
    // This is subtracted in the result, so negative values help. With lowestHeight 3, a minimum of
    // 2 gives 5, 1 gives 0, 0 gives -5 and 5 gives -2.
    const int32_t lowestShift =
        minHeight < lowestHeight ? 5 * (minHeight - lowestHeight + 2) : lowestHeight - minHeight;

    // With lowestHeight 4, three rows are cut away and a hole at height 3 or less drops to 0, no
    // longer counting. Without the guard, lowestHeight 0 would add a row to every height.
    if (lowestHeight >= 2) {
        const int32_t b = lowestHeight - 1;
        for (int32_t x = 0; x < W; ++x) {
            colHeight[x] = Max(colHeight[x] - b, 0);
            holeHeight[x] = Max(holeHeight[x] - b, 0);
        }
    }

    const int32_t leftStep = colHeight[1] - colHeight[0];
    if (leftStep > 0)
        bumpPoints += WallStepPoints[Min(leftStep, 6)];
    const int32_t rightStep = colHeight[W - 2] - colHeight[W - 1];
    if (rightStep > 0)
        bumpPoints += WallStepPoints[Min(rightStep, 6)];

    int32_t holeSum = 0;
    int32_t heightSum = 0;
    int32_t topHole = 0;
    for (int32_t x = 0; x < W; ++x) {
        holeSum += holeHeight[x];
        heightSum += colHeight[x];
        topHole = Max(topHole, holeHeight[x]);
    }
    int32_t holeSide = 0;
    int32_t holeCover = 0;
    // Columns tied for the highest hole are all looked at, and the largest side cost and the
    // thickest cover may come from different ones.
    if (topHole > 0) {
        for (int32_t x = 0; x < W; ++x) {
            if (holeHeight[x] != topHole)
                continue;
            int32_t side = 0;
            if (x > 0)
                side += SideCost(c, colHeight[x] - colHeight[x - 1]);
            if (x < W - 1)
                side += SideCost(c, colHeight[x] - colHeight[x + 1]);
            holeSide = Max(holeSide, side);
            holeCover = Max(holeCover, colHeight[x] - holeHeight[x]);
        }
    }
    const int32_t coverPenalty = Max(holeCover - 1, 0);

    int32_t nHigh = 0, sumHigh = 0, nLow = 0, sumLow = 0;
    for (int32_t x = 0; x < W; ++x) {
        const int32_t s = colHeight[x] * W;
        if (s > heightSum + K) {
            ++nHigh;
            sumHigh += s;
        } else if (s < heightSum - K) {
            ++nLow;
            sumLow += s;
        }
    }
    int32_t spread = 0;
    if (nHigh > 0 && nLow > 0)
        spread = ((sumLow * nHigh + sumHigh * nLow) / nHigh) / nLow - 2 * K;
    else if (nHigh > 0)
        spread = sumHigh / nHigh - heightSum - K;
    else if (nLow > 0)
        spread = heightSum - sumLow / nLow - K;

    int32_t stepSum = 0;
    for (int32_t x = 1; x < W; ++x) {
        const int32_t d = colHeight[x] > colHeight[x - 1] ? colHeight[x] - colHeight[x - 1]
                                                          : colHeight[x - 1] - colHeight[x];
        stepSum += c.stepCost[d <= 1 ? 0 : Min(d - 1, 9)];
    }

    const int32_t bumpHole = c.attack ? holeSum : topHole;
    const int32_t separateHole = c.attack ? topHole : holeSum;
    // heightSum and the W-scaled spread share one truncating division; dividing them apart could
    // shift the score by a point, and the tests compare exactly.
    return -c.bumpWeight * (bumpPoints + 2 * bumpHole) - (240 * heightSum + c.spreadWeight * spread) / W -
           c.singleClear * (firstCleared == 1) - c.singleClear * (secondCleared == 1) -
           c.holeWeight * separateHole - c.shiftWeight * lowestShift - c.maxHeightWeight * maxHeight -
           16 * coverPenalty - stepSum - holeSide + firstCleared;
}

int32_t Orvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return Evaluate(kPlain, board, firstCleared, secondCleared, lowestHeight);
}

int32_t OrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return Evaluate(kAttack, board, firstCleared, secondCleared, lowestHeight);
}

}  // namespace reference
