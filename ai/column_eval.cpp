#include "ai/column_eval.h"

#include <bit>

namespace {

constexpr int32_t kClearBonus[5] = {0, -300, 5000, 7500, 10000};
constexpr int32_t kWallStepPoints[7] = {0, 1, 3, 7, 11, 15, 19};

// The empty cells below a column's top cell.
inline uint64_t HolesOf(uint64_t column, int32_t height)
{
    return height > 1 ? ~column & ((uint64_t{1} << (height - 1)) - 1) : 0;
}

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Max0(int32_t v) { return v > 0 ? v : 0; }

int32_t WellPoints(int32_t shallow, int32_t deep)
{
    if (shallow == 2)
        return deep == 2 ? 1 : 3;
    if (shallow == 3)
        return deep == 3 ? 5 : 8;
    return 13;
}

struct OrvaneConstants {
    int32_t stepCost[10];
    int32_t sideUp;
    int32_t sideDown;
};

constexpr OrvaneConstants kPlain{{4, 60, 120, 262, 360, 540, 750, 990, 1260, 1620}, 112, 14};
constexpr OrvaneConstants kAttack{{4, 28, 56, 118, 168, 252, 350, 462, 588, 756}, 80, 10};

template <bool Attack>
int32_t OrvaneFamily(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared,
                     int32_t lowestHeight)
{
    const OrvaneConstants& k = Attack ? kAttack : kPlain;
    const int32_t w = shape.width;
    const int32_t band = 3 * w - 1;
    int32_t height[kGridCols];
    int32_t hole[kGridCols];
    int32_t minHeight = shape.lastRow + 1;
    int32_t maxHeight = 0;
    for (int32_t x = 0; x < w; ++x) {
        const uint64_t col = grid.column[x];
        const int32_t h = ColumnHeight(col);
        height[x] = h;
        hole[x] = static_cast<int32_t>(std::bit_width(HolesOf(col, h)));
        if (h < minHeight)
            minHeight = h;
        if (h > maxHeight)
            maxHeight = h;
    }

    int32_t bumpPoints = 0;
    for (int32_t x = 1; x + 1 < w; ++x) {
        const int32_t dl = height[x - 1] - height[x];
        const int32_t dr = height[x + 1] - height[x];
        if (dl >= 2 && dr >= 2) {
            bumpPoints += dl < dr ? WellPoints(dl, dr) : WellPoints(dr, dl);
        } else if (dl <= -3 && dr <= -3) {
            bumpPoints += (dl <= -4 && dr <= -4) ? 4 : 2;
        }
    }

    const int32_t lowestShift =
        minHeight < lowestHeight ? 5 * (minHeight - lowestHeight + 2) : lowestHeight - minHeight;

    if (lowestHeight >= 2) {
        const int32_t base = lowestHeight - 1;
        for (int32_t x = 0; x < w; ++x) {
            height[x] = Max0(height[x] - base);
            hole[x] = Max0(hole[x] - base);
        }
    }

    const int32_t wallLeft = height[1] - height[0];
    if (wallLeft > 0)
        bumpPoints += kWallStepPoints[wallLeft < 6 ? wallLeft : 6];
    const int32_t wallRight = height[w - 2] - height[w - 1];
    if (wallRight > 0)
        bumpPoints += kWallStepPoints[wallRight < 6 ? wallRight : 6];

    int32_t holeSum = 0, heightSum = 0, topHole = 0;
    for (int32_t x = 0; x < w; ++x) {
        holeSum += hole[x];
        heightSum += height[x];
        if (hole[x] > topHole)
            topHole = hole[x];
    }

    int32_t holeSide = 0, holeCover = 0;
    if (topHole > 0) {
        const auto side = [&k](int32_t d) { return d > 0 ? k.sideUp * d : k.sideDown * -d; };
        for (int32_t x = 0; x < w; ++x) {
            if (hole[x] != topHole)
                continue;
            int32_t cost = 0;
            if (x > 0)
                cost += side(height[x] - height[x - 1]);
            if (x + 1 < w)
                cost += side(height[x] - height[x + 1]);
            if (cost > holeSide)
                holeSide = cost;
            const int32_t cover = height[x] - hole[x];
            if (cover > holeCover)
                holeCover = cover;
        }
    }
    const int32_t coverPenalty = Max0(holeCover - 1);

    int32_t nHigh = 0, sumHigh = 0, nLow = 0, sumLow = 0;
    for (int32_t x = 0; x < w; ++x) {
        const int32_t s = height[x] * w;
        if (s > heightSum + band) {
            ++nHigh;
            sumHigh += s;
        } else if (s < heightSum - band) {
            ++nLow;
            sumLow += s;
        }
    }
    int32_t spread = 0;
    if (nHigh && nLow)
        spread = ((sumLow * nHigh + sumHigh * nLow) / nHigh) / nLow - 2 * band;
    else if (nHigh)
        spread = sumHigh / nHigh - heightSum - band;
    else if (nLow)
        spread = heightSum - sumLow / nLow - band;

    int32_t stepSum = 0;
    for (int32_t x = 1; x < w; ++x) {
        const int32_t d = Abs(height[x] - height[x - 1]);
        stepSum += k.stepCost[d <= 1 ? 0 : (d - 1 < 9 ? d - 1 : 9)];
    }

    const int32_t singles = (firstCleared == 1) + (secondCleared == 1);
    if constexpr (Attack) {
        return -66 * (bumpPoints + 2 * holeSum) - (240 * heightSum + 48 * spread) / w - 1080 * singles -
               94 * topHole - 18 * lowestShift - 10 * maxHeight - 16 * coverPenalty - stepSum - holeSide +
               firstCleared;
    } else {
        return -88 * (bumpPoints + 2 * topHole) - (240 * heightSum + 62 * spread) / w - 160 * singles -
               106 * holeSum - 21 * lowestShift - 12 * maxHeight - 16 * coverPenalty - stepSum - holeSide +
               firstCleared;
    }
}

}  // namespace

int32_t ColumnEvaluateStandard(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                               int32_t secondCleared, int32_t /*lowestHeight*/)
{
    const int32_t w = shape.width;
    int32_t height[kGridCols];
    int32_t maxHeight = 0;
    int32_t score = 0;
    // Holes per row, counted in bit slices across the columns: 1s, 2s, and 4 or more.
    uint64_t ones = 0, twos = 0, many = 0;
    for (int32_t x = 0; x < w; ++x) {
        const uint64_t col = grid.column[x];
        const int32_t h = ColumnHeight(col);
        height[x] = h;
        if (h > maxHeight)
            maxHeight = h;
        const uint64_t holes = HolesOf(col, h);
        if (!holes)
            continue;
        // Depth of the topmost hole below the column's top cell.
        score -= 20 * (h - static_cast<int32_t>(std::bit_width(holes)));
        const uint64_t carry = ones & holes;
        ones ^= holes;
        many |= twos & carry;
        twos ^= carry;
    }
    score += 100 * (shape.lastRow + 1 - maxHeight);
    score -= 200 * std::popcount(ones & ~twos & ~many) + 400 * std::popcount(~ones & twos & ~many) +
             1000 * std::popcount(ones & twos & ~many) + 6000 * std::popcount(many);

    // Column tops grow downwards, heights upwards: colTop[a] - colTop[b] = height[b] - height[a].
    const int32_t wellLeft = height[1] - height[0];
    const int32_t wellRight = height[w - 2] - height[w - 1];
    score -= 20 * (Max0(wellLeft) + Max0(wellRight));
    for (int32_t x = 2; x + 1 < w; ++x)
        score -= 20 * Abs(height[x] - height[x - 1]);
    for (int32_t x = 1; x + 1 < w; ++x) {
        const int32_t a = height[x] - height[x - 1];
        const int32_t b = height[x] - height[x + 1];
        if (a > 2 && b > 2)
            score -= 25 * (a - 2) * (b - 2);
        else if (a < -2 && b < -2)
            score -= 50 * (-a - 2) * (-b - 2);
    }
    if (wellLeft > 1)
        score -= 50 * wellLeft;
    if (wellRight > 1)
        score -= 50 * wellRight;
    return score + kClearBonus[firstCleared] + kClearBonus[secondCleared];
}

int32_t ColumnEvaluateOrvane(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                             int32_t secondCleared, int32_t lowestHeight)
{
    return OrvaneFamily<false>(grid, shape, firstCleared, secondCleared, lowestHeight);
}

int32_t ColumnEvaluateOrvaneAttack(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                                   int32_t secondCleared, int32_t lowestHeight)
{
    return OrvaneFamily<true>(grid, shape, firstCleared, secondCleared, lowestHeight);
}

ColumnEvaluator ColumnEvaluatorOf(int32_t kind)
{
    switch (kind) {
    case 1: return &ColumnEvaluateOrvane;
    case 2: return &ColumnEvaluateOrvaneAttack;
    default: return &ColumnEvaluateStandard;
    }
}
