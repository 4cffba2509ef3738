// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <bit>
#include <cassert>
#include <cstdint>

#include "ai/column_grid.h"
#include "ai/drop_scorer_base.h"
#include "ai/linear_evaluator.h"

// The drop scorer of the linear evaluator (see drop_scorer.h for the
// contract): its features are sums over columns, over pairs of neighbouring
// columns and over rows, so a drop that clears no row changes only the terms
// of the columns it covers and of their neighbours, and of the rows it
// reaches. Score gives exactly the evaluator's score of the locked board.
//
// Bound takes, for each feature, the end of its range over every such drop
// that the feature's weight favours (a drop only adds four cells on top of
// the stacks, so each feature moves by a bounded amount); the score is
// monotonic in each feature along its weight's sign, so the score of those
// ends bounds every drop's.
class LinearDropScorer : public DropScorer<LinearDropScorer> {
public:
    explicit LinearDropScorer(const LinearEvaluator& evaluator) : evaluator_(evaluator)
    {
        for (int32_t i = 0; i < kLinearFeatureCount; ++i)
            upper_[i] = evaluator.Weights()[i] > 0;
    }

    void Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    int32_t Bound(int32_t widest) const;
    // The evaluator's score of a whole board, for the drops that clear rows.
    int32_t Whole(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared,
                  int32_t lowestHeight) const
    {
        return evaluator_.Score(grid.column, shape.width, shape.lastRow + 1 - kSpawnRows, firstCleared, secondCleared,
                                lowestHeight);
    }

private:
    friend class DropScorer<LinearDropScorer>;
    // A column's own terms.
    struct Column {
        int32_t height, holes, depth, transitions;
        uint64_t holeBits;
    };

    static int32_t Count(uint64_t v) { return std::popcount(v); }
    static int32_t CumulativeDepth(uint64_t wellCells)
    {
        int32_t sum = 0;
        for (uint64_t run = wellCells; run; run &= run >> 1)
            sum += Count(run);
        return sum;
    }
    Column ColumnOf(uint64_t col) const
    {
        Column c;
        c.height = static_cast<int32_t>(std::bit_width(col));
        const uint64_t below = c.height > 0 ? (uint64_t{1} << (c.height - 1)) - 1 : 0;
        c.holeBits = ~col & below;
        c.holes = Count(c.holeBits);
        c.depth = 0;
        for (uint64_t b = c.holeBits; b; b &= b - 1)
            c.depth += Count(col >> (std::countr_zero(b) + 1));
        c.transitions = Count((col ^ ((col << 1) | 1)) & field_);
        return c;
    }
    int32_t WellOf(uint64_t left, uint64_t col, uint64_t right, int32_t height) const
    {
        return CumulativeDepth(~col & left & right & field_ & ~((uint64_t{1} << height) - 1));
    }
    static int32_t Range(const int32_t* sums, int32_t from, int32_t to) { return drop_scorer::RangeSum(sums, from, to); }
    // Exact whatever the bar.
    template <int32_t K>
    int32_t ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);

    const LinearEvaluator& evaluator_;
    bool upper_[kLinearFeatureCount];
    int32_t width_ = 0, lastRow_ = 0, fieldHeight_ = 0, firstCleared_ = 0, lowestHeight_ = 0;
    uint64_t field_ = 0;
    int32_t maxHeight_ = 0, minHeight_ = 0, holes_ = 0, depth_ = 0, transitions_ = 0, wells_ = 0, heights_ = 0;
    int32_t bumps_ = 0, rowTransitions_ = 0, leftWall_ = 0, rowsWithHoles_ = 0;
    uint64_t col_[kGridCols] = {};
    Column column_[kGridCols] = {};
    int32_t well_[kGridCols] = {};
    // Prefix sums: [x] sums the terms of the columns (pairs) below x. A pair
    // term x is column x against x - 1 (bumpiness) or against x + 1, the wall
    // after the last column (row transitions).
    int32_t holeSums_[kGridCols + 1] = {}, depthSums_[kGridCols + 1] = {}, transitionSums_[kGridCols + 1] = {};
    int32_t wellSums_[kGridCols + 1] = {}, heightSums_[kGridCols + 1] = {}, bumpSums_[kGridCols + 1] = {};
    int32_t rowPairSums_[kGridCols + 1] = {};
    int32_t minBefore_[kGridCols + 1] = {}, minFrom_[kGridCols + 1] = {};
    uint64_t holesBefore_[kGridCols + 1] = {}, holesFrom_[kGridCols + 1] = {};
};

inline void LinearDropScorer::Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared,
                                      int32_t lowestHeight)
{
    const int32_t w = width_ = shape.width;
    lastRow_ = shape.lastRow;
    fieldHeight_ = shape.lastRow + 1 - kSpawnRows;
    field_ = (uint64_t{1} << fieldHeight_) - 1;
    firstCleared_ = firstCleared;
    lowestHeight_ = lowestHeight;
    maxHeight_ = 0;
    for (int32_t x = 0; x < w; ++x) {
        col_[x] = base.column[x] & field_;
        column_[x] = ColumnOf(col_[x]);
        maxHeight_ = column_[x].height > maxHeight_ ? column_[x].height : maxHeight_;
    }
    const uint64_t stack = (uint64_t{1} << maxHeight_) - 1;
    holeSums_[0] = depthSums_[0] = transitionSums_[0] = wellSums_[0] = heightSums_[0] = bumpSums_[0] = 0;
    rowPairSums_[0] = 0;
    minBefore_[0] = fieldHeight_;
    holesBefore_[0] = 0;
    for (int32_t x = 0; x < w; ++x) {
        const Column& c = column_[x];
        const uint64_t left = x > 0 ? col_[x - 1] : ~uint64_t{0};
        const uint64_t right = x + 1 < w ? col_[x + 1] : ~uint64_t{0};
        well_[x] = WellOf(left, col_[x], right, c.height);
        holeSums_[x + 1] = holeSums_[x] + c.holes;
        depthSums_[x + 1] = depthSums_[x] + c.depth;
        transitionSums_[x + 1] = transitionSums_[x] + c.transitions;
        wellSums_[x + 1] = wellSums_[x] + well_[x];
        heightSums_[x + 1] = heightSums_[x] + c.height;
        const int32_t step = x > 0 ? c.height - column_[x - 1].height : 0;
        bumpSums_[x + 1] = bumpSums_[x] + (step < 0 ? -step : step);
        rowPairSums_[x + 1] = rowPairSums_[x] + Count((col_[x] ^ right) & stack);
        minBefore_[x + 1] = c.height < minBefore_[x] ? c.height : minBefore_[x];
        holesBefore_[x + 1] = holesBefore_[x] | c.holeBits;
    }
    minFrom_[w] = fieldHeight_;
    holesFrom_[w] = 0;
    for (int32_t x = w - 1; x >= 0; --x) {
        minFrom_[x] = column_[x].height < minFrom_[x + 1] ? column_[x].height : minFrom_[x + 1];
        holesFrom_[x] = holesFrom_[x + 1] | column_[x].holeBits;
    }
    minHeight_ = minFrom_[0];
    holes_ = holeSums_[w];
    depth_ = depthSums_[w];
    transitions_ = transitionSums_[w];
    wells_ = wellSums_[w];
    heights_ = heightSums_[w];
    bumps_ = bumpSums_[w];
    leftWall_ = Count(~col_[0] & stack);
    rowTransitions_ = rowPairSums_[w] + leftWall_;
    rowsWithHoles_ = Count(holesBefore_[w]);
}

template <int32_t K>
inline int32_t LinearDropScorer::ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t)
{
    const int32_t w = width_, f = column + piece.first, l = f + K - 1;
    const int32_t shift = lastRow_ - 3 - row;
    // The columns f - 1 to l + 1 after the drop, walls as filled columns.
    uint64_t cols[K + 2];
    cols[0] = f > 0 ? col_[f - 1] : ~uint64_t{0};
    cols[K + 1] = l + 1 < w ? col_[l + 1] : ~uint64_t{0};
    Column changed[K];
    uint64_t holeBits = holesBefore_[f] | holesFrom_[l + 1];
    int32_t holes = holes_ - Range(holeSums_, f, l), depth = depth_ - Range(depthSums_, f, l);
    int32_t transitions = transitions_ - Range(transitionSums_, f, l), heights = heights_ - Range(heightSums_, f, l);
    int32_t maxHeight = maxHeight_;
    int32_t minHeight = minBefore_[f] < minFrom_[l + 1] ? minBefore_[f] : minFrom_[l + 1];
    for (int32_t k = 0; k < K; ++k) {
        const int32_t c = f + k;
        cols[k + 1] = col_[c] | (ShiftedBits(piece.bits[piece.first + k], shift) & field_);
        changed[k] = ColumnOf(cols[k + 1]);
        holes += changed[k].holes;
        depth += changed[k].depth;
        transitions += changed[k].transitions;
        heights += changed[k].height;
        holeBits |= changed[k].holeBits;
        maxHeight = changed[k].height > maxHeight ? changed[k].height : maxHeight;
        minHeight = changed[k].height < minHeight ? changed[k].height : minHeight;
    }

    // Wells of the covered columns and of their neighbours.
    const int32_t w0 = f > 0 ? f - 1 : 0, w1 = l + 1 < w ? l + 1 : w - 1;
    int32_t wells = wells_ - Range(wellSums_, w0, w1);
    for (int32_t x = w0; x <= w1; ++x) {
        const int32_t i = x - f + 1;
        const uint64_t left = x > 0 ? (x - 1 >= f - 1 ? cols[i - 1] : col_[x - 1]) : ~uint64_t{0};
        const uint64_t right = i + 1 <= K + 1 ? cols[i + 1] : (x + 1 < w ? col_[x + 1] : ~uint64_t{0});
        const int32_t height = i >= 1 && i <= K ? changed[i - 1].height : column_[x].height;
        wells += WellOf(left, cols[i], right, height);
    }

    // Bumpiness of the pairs f to l + 1 (column x against x - 1).
    const int32_t b0 = f > 1 ? f : 1, b1 = l + 1 < w - 1 ? l + 1 : w - 1;
    int32_t bumps = bumps_ - Range(bumpSums_, b0, b1);
    for (int32_t x = b0; x <= b1; ++x) {
        const int32_t i = x - f + 1;
        const int32_t a = i >= 1 && i <= K ? changed[i - 1].height : column_[x].height;
        const int32_t b = i - 1 >= 1 ? changed[i - 2].height : column_[x - 1].height;
        bumps += a > b ? a - b : b - a;
    }

    // Row transitions up to the new tallest column: the pairs f - 1 to l anew;
    // elsewhere the rows the stack gained are empty, so only a wall beside an
    // unchanged column sees one change in each.
    const uint64_t stack = (uint64_t{1} << maxHeight) - 1;
    const int32_t gained = maxHeight - maxHeight_;
    const int32_t r0 = f > 0 ? f - 1 : 0;
    int32_t rowTransitions = rowTransitions_ - Range(rowPairSums_, r0, l) + (l + 1 < w ? gained : 0);
    rowTransitions += f > 0 ? gained : Count(~cols[1] & stack) - leftWall_;
    for (int32_t x = r0; x <= l; ++x) {
        const int32_t i = x - f + 1;
        rowTransitions += Count((cols[i] ^ cols[i + 1]) & stack);
    }

    LinearFeatureValues v;
    v[static_cast<int>(LinearFeature::Holes)] = holes;
    v[static_cast<int>(LinearFeature::RowsWithHoles)] = Count(holeBits);
    v[static_cast<int>(LinearFeature::HoleDepth)] = depth;
    v[static_cast<int>(LinearFeature::RowTransitions)] = rowTransitions;
    v[static_cast<int>(LinearFeature::ColumnTransitions)] = transitions;
    v[static_cast<int>(LinearFeature::CumulativeWells)] = wells;
    v[static_cast<int>(LinearFeature::AggregateHeight)] = heights;
    v[static_cast<int>(LinearFeature::MaxHeight)] = maxHeight;
    v[static_cast<int>(LinearFeature::Bumpiness)] = bumps;
    v[static_cast<int>(LinearFeature::ClearedFirst)] = firstCleared_;
    v[static_cast<int>(LinearFeature::ClearedSecond)] = 0;
    v[static_cast<int>(LinearFeature::LowestRise)] = minHeight - lowestHeight_;
    return evaluator_.Score(v);
}

// A drop that clears no row adds its four cells on top of the stacks, at
// most `widest` columns and four rows of them, all inside the field. Its
// columns rise by at least their cells and at most by the gap under them,
// which stays within the spread of the heights plus three; no hole is
// filled; each cell changes its row's transitions by at most two, its
// column's by one or two; only the covered columns can lose their wells, and
// only the pairs around them their bumps.
inline int32_t LinearDropScorer::Bound(int32_t widest) const
{
    const int32_t w = width_, H = fieldHeight_;
    const auto atMost = [](int32_t v, int32_t cap) { return v < cap ? v : cap; };
    const int32_t gaps = atMost(widest * (maxHeight_ - minHeight_ + 3), widest * H);
    int32_t wellsCovered = 0, bumpsTouched = 0, highestUncovered = 0;
    for (int32_t f = 0; f + widest <= w; ++f) {
        const int32_t l = f + widest - 1;
        wellsCovered = Range(wellSums_, f, l) > wellsCovered ? Range(wellSums_, f, l) : wellsCovered;
        const int32_t bumps = Range(bumpSums_, f > 1 ? f : 1, atMost(l + 1, w - 1));
        bumpsTouched = bumps > bumpsTouched ? bumps : bumpsTouched;
        const int32_t uncovered = minBefore_[f] < minFrom_[l + 1] ? minBefore_[f] : minFrom_[l + 1];
        highestUncovered = uncovered > highestUncovered ? uncovered : highestUncovered;
    }
    if (widest >= w)
        highestUncovered = atMost(maxHeight_ + 4, H);
    const int32_t lows[kLinearFeatureCount] = {
        holes_, rowsWithHoles_, depth_, rowTransitions_ - 8, transitions_ - widest, wells_ - wellsCovered,
        heights_ + 4, maxHeight_, bumps_ - bumpsTouched, firstCleared_, 0, minHeight_ - lowestHeight_};
    const int32_t highs[kLinearFeatureCount] = {holes_ + gaps,
                                                atMost(rowsWithHoles_ + gaps, H),
                                                depth_ + 4 * holes_ + 4 * gaps,
                                                rowTransitions_ + 16,
                                                transitions_ + 2 * widest,
                                                wells_ + (widest + 2) * H * (H + 1) / 2,
                                                heights_ + 4 + gaps,
                                                atMost(maxHeight_ + 4, H),
                                                bumps_ + 2 * (4 + gaps),
                                                firstCleared_,
                                                0,
                                                highestUncovered - lowestHeight_};
    LinearFeatureValues v;
    for (int32_t i = 0; i < kLinearFeatureCount; ++i)
        v[i] = upper_[i] ? highs[i] : lows[i];
    return evaluator_.Score(v);
}
