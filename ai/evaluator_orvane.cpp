/*
 * Scores a board as a negated sum of weighted penalties, so that lower, flatter stacks with fewer
 * holes come out higher. One routine serves both evaluators, which differ only in the constants
 * they pass. A single scan of the row masks gives each column's height and topmost hole, and the
 * later terms work from these two arrays. Order matters: wells, peaks and the lowest and highest
 * columns are measured on true heights, the remaining terms on heights lowered by a base taken
 * from lowestHeight.
 */
#include <bit>

#include "ai/evaluator.h"
#include "ai/evaluator_scan.h"
#include "engine/settings.h"

namespace {

// What tells the plain and the attack variant apart. The two hole measures
// trade places between the bump term and the separate hole term.
struct OrvaneConstants {
    // Indexed by the height difference of two neighbours less one; differences 0 and 1 share the
    // first entry, 10 and more the last.
    int32_t stepCost[10];
    int32_t sideUp;
    int32_t sideDown;
    int32_t bumpWeight;
    int32_t holeWeight;
    bool attack;
    int32_t spreadWeight;
    int32_t singleClear;
    int32_t shiftWeight;
    int32_t maxHeightWeight;
};

constexpr OrvaneConstants kPlain{
    {4, 60, 120, 262, 360, 540, 750, 990, 1260, 1620}, 112, 14, 88, 106, false, 62, 160, 21, 12};
constexpr OrvaneConstants kAttack{
    {4, 28, 56, 118, 168, 252, 350, 462, 588, 756}, 80, 10, 66, 94, true, 48, 1080, 18, 10};

constexpr int32_t WallStepPoints[7] = {0, 1, 3, 7, 11, 15, 19};

// Expects shallow to be at least 2 and no more than deep. Depths 2 and 5 give 3, 3 and 3 give 5,
// and from a shallow side of 4 the deeper one no longer matters.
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
    const int32_t K = 3 * W - 1;

    uint32_t masks[kGridRows];
    FilledRowMasks(board, W, masks);

    // Only the first empty cell under a column's top is a hole here.
    int32_t colHeight[kGridCols] = {};
    int32_t holeHeight[kGridCols] = {};
    uint32_t seen = 0;
    uint32_t holed = 0;
    // Row 0 is the top, so a column's first filled bit sets its height. seen takes in the row
    // last, or no column would ever show a top; holed keeps deeper gaps from replacing the first.
    for (int32_t r = 0; r <= L; ++r) {
        const uint32_t m = masks[r];
        for (uint32_t first = seen & ~m & ~holed; first; first &= first - 1)
            holeHeight[std::countr_zero(first)] = L + 1 - r;
        holed |= seen & ~m;
        for (uint32_t top = m & ~seen; top; top &= top - 1)
            colHeight[std::countr_zero(top)] = L + 1 - r;
        seen |= m;
    }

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
    // Subtracted in the result, so a negative shift raises the score. With lowestHeight 5, a
    // minimum of 4 gives 5, 3 gives 0, 2 gives -5 and 7 gives -2.
    const int32_t lowestShift =
        minHeight < lowestHeight ? 5 * (minHeight - lowestHeight + 2) : lowestHeight - minHeight;

    // Rows under the base stop counting: with lowestHeight 4, a height of 6 becomes 3 and a hole
    // at 2 becomes 0, the same as no hole.
    if (lowestHeight >= 2) {
        const int32_t b = lowestHeight - 1;
        for (int32_t x = 0; x < W; ++x) {
            colHeight[x] = Max(colHeight[x] - b, 0);
            holeHeight[x] = Max(holeHeight[x] - b, 0);
        }
    }

    // Only a wall column lower than its neighbour costs here, and reading that neighbour needs W
    // to be at least 2.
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
    // Without this test a topHole of 0 would match the columns that have no hole. The two maxima
    // below may come from different columns.
    if (topHole > 0) {
        for (int32_t x = 0; x < W; ++x) {
            if (holeHeight[x] != topHole)
                continue;
            // In the plain variant, a column 3 above its left neighbour and 1 below its right
            // costs 3 * 112 + 14 = 350.
            int32_t side = 0;
            if (x > 0)
                side += SideCost(c, colHeight[x] - colHeight[x - 1]);
            if (x < W - 1)
                side += SideCost(c, colHeight[x] - colHeight[x + 1]);
            holeSide = Max(holeSide, side);
            holeCover = Max(holeCover, colHeight[x] - holeHeight[x]);
        }
    }
    // The first cell over the hole is free; three cells cost 2 * 16 = 32.
    const int32_t coverPenalty = Max(holeCover - 1, 0);

    int32_t nHigh = 0, sumHigh = 0, nLow = 0, sumLow = 0;
    // Comparing heights times W with the height sum avoids a rounded mean. With W = 10 and a sum
    // of 40, height 7 is high (70 > 69) and height 1 is low (10 < 11).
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

    // The measure given to the bump term counts double: 176 per row of topHole in plain, 132 per
    // row of holeSum in attack.
    const int32_t bumpHole = c.attack ? holeSum : topHole;
    const int32_t separateHole = c.attack ? topHole : holeSum;
    // Dividing by W makes the height sum a mean and truncates toward zero. A placement clearing
    // exactly one row is penalised.
    return -c.bumpWeight * (bumpPoints + 2 * bumpHole) - (240 * heightSum + c.spreadWeight * spread) / W -
           c.singleClear * (firstCleared == 1) - c.singleClear * (secondCleared == 1) -
           c.holeWeight * separateHole - c.shiftWeight * lowestShift - c.maxHeightWeight * maxHeight -
           16 * coverPenalty - stepSum - holeSide + firstCleared;
}

}  // namespace

int32_t EvaluateOrvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return Evaluate(kPlain, board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateOrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return Evaluate(kAttack, board, firstCleared, secondCleared, lowestHeight);
}
