#pragma once
#include <cstdint>

#include "ai/column_grid.h"
#include "ai/score_terms.h"

// Scores the drops of the next piece onto one board left by a first
// placement, for drops that complete no row: the score the column evaluator
// would give the board with the piece locked, recomputing only the terms of
// the columns the piece covers and of their neighbours. Prepare once per
// board; Score for every (column, resting row) of a piece on it. Score may
// stop early when the drop cannot score above `toBeat`, and then returns a
// value no greater than it.

// The columns a resting piece changes: their new heights and topmost holes,
// and the cells it newly covers without filling (the standard evaluator counts
// holes per row).
struct RaisedColumns {
    int32_t first, last;  // board columns
    int32_t height[4];
    int32_t hole[4];
    uint64_t covered[4];
};

class StandardDropScorer {
public:
    void Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    int32_t Score(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);

private:
    template <int32_t K>
    int32_t ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);

    int32_t width_ = 0, lastRow_ = 0, constant_ = 0, maxHeight_ = 0, terms_ = 0, rowPenalty_ = 0;
    int32_t height_[kGridCols] = {}, hole_[kGridCols] = {};
    // Prefix sums of the column, pair and triple terms: [x] sums the terms of columns below x.
    int32_t columnSums_[kGridCols + 1] = {}, pairSums_[kGridCols + 1] = {}, tripleSums_[kGridCols + 1] = {};
    score_terms::RowHoleCounter rowHoles_;
};

template <bool Attack>
class OrvaneDropScorer {
public:
    void Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    int32_t Score(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);

private:
    template <int32_t K>
    int32_t ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);

    static constexpr int32_t kHeights = kGridRows + 1;
    int32_t width_ = 0, lastRow_ = 0, band_ = 0, rebase_ = 0, firstCleared_ = 0, lowestHeight_ = 0;
    int32_t tallest_ = 0, maxHeight_ = 0, bumpTotal_ = 0, stepTotal_ = 0, heightSum_ = 0, holeSum_ = 0, topHole_ = 0;
    int32_t raw_[kGridCols] = {}, rawHole_[kGridCols] = {};  // as scanned
    int32_t height_[kGridCols] = {}, hole_[kGridCols] = {};  // re-based
    int32_t minBefore_[kGridCols + 1] = {}, minFrom_[kGridCols + 1] = {};
    int32_t topHoleBefore_[kGridCols + 1] = {}, topHoleFrom_[kGridCols + 1] = {};
    // Side cost and cover of the columns whose hole is at the board's top hole height.
    int32_t sideBefore_[kGridCols + 1] = {}, sideFrom_[kGridCols + 1] = {};
    int32_t coverBefore_[kGridCols + 1] = {}, coverFrom_[kGridCols + 1] = {};
    int32_t bumpSums_[kGridCols + 1] = {}, stepSums_[kGridCols + 1] = {};
    // Columns of at most a height, and their summed heights.
    int32_t countUpTo_[kHeights] = {}, sumUpTo_[kHeights] = {};
};

extern template class OrvaneDropScorer<false>;
extern template class OrvaneDropScorer<true>;
