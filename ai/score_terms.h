// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <bit>
#include <cassert>
#include <cstdint>

// The terms of the built-in evaluators over column heights, shared by the
// whole-grid column evaluators and the drop scorers that re-score only the
// columns a piece changed. Heights count from the bottom (bottom row 1, empty
// column 0); `hole` is the height of a column's topmost hole, 0 for none.
namespace score_terms {

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Max0(int32_t v) { return v > 0 ? v : 0; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// x / d for 0 <= x < 2^20 and 1 <= d <= 20, by a multiply: every division in
// the evaluators has a non-negative dividend of that size and a divisor that
// is a width or a column count. (With the reciprocal rounded up the error
// stays below 2^-12, less than the 1/d that floor could notice.)
inline constexpr uint64_t kReciprocal[21] = {
    0,          4294967296, 2147483648, 1431655766, 1073741824, 858993460, 715827883,
    613566757,  536870912,  477218589,  429496730,  390451573,  357913942, 330382100,
    306783379,  286331154,  268435456,  252645136,  238609295,  226050911, 214748365};

inline int32_t DivSmall(int32_t x, int32_t d)
{
    assert(x >= 0 && x < (1 << 20) && d >= 1 && d <= 20);
    return static_cast<int32_t>((static_cast<uint64_t>(x) * kReciprocal[d]) >> 32);
}

inline constexpr int32_t kClearBonus[5] = {0, -300, 5000, 7500, 10000};

// A board that already holds full rows (a capture of another program, or a
// width changed under a live game) can clear more than four at once; such a
// clear scores as four rather than reading past the table.
inline int32_t ClearBonus(int32_t rowsCleared) { return kClearBonus[rowsCleared < 4 ? rowsCleared : 4]; }
inline constexpr int32_t kRowHolePenalty[5] = {0, -200, -400, -1000, -6000};

inline int32_t PopCount(uint64_t v) { return std::popcount(v); }

// Standard: holes per row, counted in bit slices across the columns (bit b
// for row lastRow - b): rows with one, two (and three: both) and four or more.
struct RowHoleCounter {
    uint64_t ones = 0, twos = 0, many = 0;

    void Add(uint64_t holes)
    {
        const uint64_t carry = ones & holes;
        ones ^= holes;
        many |= twos & carry;
        twos ^= carry;
    }

    int32_t Penalty() const
    {
        return kRowHolePenalty[1] * PopCount(ones & ~twos & ~many) +
               kRowHolePenalty[2] * PopCount(~ones & twos & ~many) +
               kRowHolePenalty[3] * PopCount(ones & twos & ~many) + kRowHolePenalty[4] * PopCount(many);
    }
};

// The empty cells below a column's top cell, as row bits.
inline uint64_t HolesBelowTop(uint64_t column, int32_t height)
{
    return height > 1 ? ~column & ((uint64_t{1} << (height - 1)) - 1) : 0;
}

// Standard: the depth of a column's topmost hole below its top cell.
inline int32_t StandardColumn(int32_t height, int32_t hole) { return hole > 0 ? -20 * (height - hole) : 0; }

// Standard: the pair of columns x - 1 and x (x from 1 to w - 1), the wall
// pairs one-sided and with the wall-well term.
inline int32_t StandardPair(const int32_t* h, int32_t x, int32_t w)
{
    if (x == 1 || x == w - 1) {
        // The wall column is the lower one when d > 0.
        const int32_t d = x == 1 ? h[1] - h[0] : h[w - 2] - h[w - 1];
        return -20 * Max0(d) - 50 * (d > 1) * d;
    }
    return -20 * Abs(h[x] - h[x - 1]);
}

// Standard: all pair terms of a board, the inner ones in a loop of their own.
inline int32_t StandardPairs(const int32_t* h, int32_t w)
{
    int32_t sum = 0;
    for (int32_t x = 2; x < w - 1; ++x)
        sum += -20 * Abs(h[x] - h[x - 1]);
    if (w >= 2)
        sum += StandardPair(h, 1, w);
    if (w >= 3)
        sum += StandardPair(h, w - 1, w);
    return sum;
}

// Standard: peak or pit at inner column x (only one of the products can be non-zero).
inline int32_t StandardTriple(const int32_t* h, int32_t x)
{
    const int32_t a = h[x] - h[x - 1];
    const int32_t b = h[x] - h[x + 1];
    return -25 * Max0(a - 2) * Max0(b - 2) - 50 * Max0(-a - 2) * Max0(-b - 2);
}

struct OrvaneConstants {
    int32_t stepCost[10];
    int32_t sideUp;
    int32_t sideDown;
};

inline constexpr OrvaneConstants kOrvane{{4, 60, 120, 262, 360, 540, 750, 990, 1260, 1620}, 112, 14};
inline constexpr OrvaneConstants kOrvaneAttack{{4, 28, 56, 118, 168, 252, 350, 462, 588, 756}, 80, 10};
inline constexpr int32_t kWallStepPoints[7] = {0, 1, 3, 7, 11, 15, 19};

// Well and spike points by the two neighbour differences, each clamped to
// -4..4 (deeper wells and higher spikes score as 4). The clamped
// differences of every pair of heights (bit lengths of a column, 0 to 64)
// are tables too, the left one already a row of points, so that a column's
// points are three table reads without a compare.
struct BumpTable {
    static constexpr int32_t kSpan = 64;
    int32_t points[81];
    uint8_t left[2 * kSpan + 1], right[2 * kSpan + 1];
    constexpr BumpTable() : points{}, left{}, right{}
    {
        for (int32_t dl = -4; dl <= 4; ++dl) {
            for (int32_t dr = -4; dr <= 4; ++dr) {
                int32_t p = 0;
                if (dl >= 2 && dr >= 2) {
                    const int32_t shallow = dl < dr ? dl : dr, deep = dl < dr ? dr : dl;
                    p = shallow == 2 ? (deep == 2 ? 1 : 3) : shallow == 3 ? (deep == 3 ? 5 : 8) : 13;
                } else if (dl <= -3 && dr <= -3) {
                    p = (dl <= -4 && dr <= -4) ? 4 : 2;
                }
                points[(dl + 4) * 9 + dr + 4] = p;
            }
        }
        for (int32_t d = -kSpan; d <= kSpan; ++d) {
            const int32_t clamped = (d < -4 ? -4 : d > 4 ? 4 : d) + 4;
            right[d + kSpan] = static_cast<uint8_t>(clamped);
            left[d + kSpan] = static_cast<uint8_t>(9 * clamped);
        }
    }
};
inline constexpr BumpTable kBumpTable;

// Orvane: well or spike points of inner column x, on the heights as scanned.
inline int32_t OrvaneBump(const int32_t* h, int32_t x)
{
    constexpr int32_t span = BumpTable::kSpan;
    return kBumpTable.points[kBumpTable.left[h[x - 1] - h[x] + span] + kBumpTable.right[h[x + 1] - h[x] + span]];
}

// Orvane: wall-step points of one wall, from the re-based heights of the
// column next to it and of the wall column.
inline int32_t OrvaneWallStep(int32_t inner, int32_t wall) { return kWallStepPoints[Min(Max0(inner - wall), 6)]; }

// Orvane: wall-step points of both walls, on re-based heights.
inline int32_t OrvaneWalls(const int32_t* h, int32_t w)
{
    return OrvaneWallStep(h[1], h[0]) + OrvaneWallStep(h[w - 2], h[w - 1]);
}

// Orvane: step cost of the pair x - 1, x.
inline int32_t OrvaneStep(const OrvaneConstants& k, const int32_t* h, int32_t x)
{
    const int32_t d = Abs(h[x] - h[x - 1]);
    return k.stepCost[Min(Max0(d - 1), 9)];
}

// Orvane: side cost of a hole column against its neighbours (none beyond a wall).
inline int32_t OrvaneSideOf(const OrvaneConstants& k, int32_t h, int32_t left, int32_t right, bool hasLeft,
                            bool hasRight)
{
    const auto s = [&k](int32_t d) { return k.sideUp * Max0(d) + k.sideDown * Max0(-d); };
    return (hasLeft ? s(h - left) : 0) + (hasRight ? s(h - right) : 0);
}

inline int32_t OrvaneSide(const OrvaneConstants& k, const int32_t* h, int32_t x, int32_t w)
{
    return OrvaneSideOf(k, h[x], x > 0 ? h[x - 1] : 0, x + 1 < w ? h[x + 1] : 0, x > 0, x + 1 < w);
}

// Orvane: how far the columns far above or below the average lie beyond the band.
inline int32_t OrvaneSpread(int32_t nHigh, int32_t sumHigh, int32_t nLow, int32_t sumLow, int32_t heightSum,
                            int32_t band)
{
    if (nHigh && nLow)
        return DivSmall(DivSmall(sumLow * nHigh + sumHigh * nLow, nHigh), nLow) - 2 * band;
    if (nHigh)
        return DivSmall(sumHigh, nHigh) - heightSum - band;
    if (nLow)
        return heightSum - DivSmall(sumLow, nLow) - band;
    return 0;
}

struct OrvaneTotals {
    int32_t bumpPoints, topHole, heightSum, spread, holeSum, lowestShift, maxHeight, coverPenalty, stepSum, holeSide;
};

// For one column height, or for a run of them in vector lanes.
template <typename Heights>
inline Heights OrvaneLowestShift(Heights minHeight, int32_t lowestHeight)
{
    return minHeight < lowestHeight ? 5 * (minHeight - lowestHeight + 2) : lowestHeight - minHeight;
}

// The weights of the Orvane family's terms, each a penalty; height and
// spread are summed and divided by the width.
struct OrvaneWeights {
    int32_t bump, topHole, holeSum, singles, lowestShift, maxHeight, height, spread;
};
template <bool Attack>
inline constexpr OrvaneWeights kOrvaneWeights =
    Attack ? OrvaneWeights{66, 94, 132, 1080, 18, 10, 240, 48} : OrvaneWeights{88, 176, 106, 160, 21, 12, 240, 62};

template <bool Attack>
[[gnu::always_inline]] inline int32_t OrvaneScore(const OrvaneTotals& t, int32_t width, int32_t firstCleared, int32_t secondCleared)
{
    constexpr OrvaneWeights k = kOrvaneWeights<Attack>;
    const int32_t singles = (firstCleared == 1) + (secondCleared == 1);
    return -k.bump * t.bumpPoints - k.topHole * t.topHole - k.holeSum * t.holeSum -
           DivSmall(k.height * t.heightSum + k.spread * t.spread, width) - k.singles * singles -
           k.lowestShift * t.lowestShift - k.maxHeight * t.maxHeight - 16 * t.coverPenalty - t.stepSum - t.holeSide +
           firstCleared;
}

}  // namespace score_terms
