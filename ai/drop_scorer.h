// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>

#include "ai/column_eval.h"
#include "ai/column_grid.h"
#include "ai/drop_scorer_base.h"
#include "ai/score_terms.h"

// Scores the drops of the next piece onto one board left by a first
// placement, for drops that complete no row: the score the column evaluator
// would give the board with the piece locked, recomputing only the terms of
// the columns the piece covers and of their neighbours. Prepare once per
// board; Score for every (column, resting row) of a piece on it. Score may
// stop early when the drop cannot score above `toBeat`, and then returns a
// value no greater than it. Bound, after Prepare or the cheaper PrepareBound,
// is at least the score of every such drop, from the empty spawn zone, of a
// piece at most `widest` columns wide, so that a whole board can be passed
// over when its bound cannot beat the best pair found. (A wider piece covers
// every term a narrower one covers, so the widest orientation bounds all.)
//
// Most first placements change only the columns the piece covers. PrepareLive
// keeps the terms of the live board once per search, and BoundAfterLock gives
// the bound of a board that is the live one with a piece locked in columns
// `first` to `last`, no row cleared and no hole filled, from those columns and
// the windows of the next piece that reach them: the value PrepareBound and
// Bound would give, at a fraction of their cost. It returns false (and the
// caller takes the long way) when a locked piece filled a hole.



class StandardDropScorer : public DropScorer<StandardDropScorer> {
public:
    void Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    int32_t Bound(int32_t widest) const;
    void PrepareLive(const ColumnGrid& live, const GridShape& shape, int32_t lowestHeight, int32_t widest);
    // The evaluator's score of a whole board, for the drops that clear rows.
    static int32_t Whole(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight)
    {
        return ColumnEvaluateStandard(grid, shape, firstCleared, secondCleared, lowestHeight);
    }
    // At least Whole, from the column heights alone: the column, triple and
    // row-hole terms are penalties.
    static int32_t WholeBound(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                              int32_t secondCleared, int32_t)
    {
        using namespace score_terms;
        const int32_t w = shape.width;
        int32_t height[kGridCols];
        int32_t maxHeight = 0;
        for (int32_t x = 0; x < w; ++x) {
            height[x] = ColumnHeight(grid.column[x]);
            maxHeight = Max(maxHeight, height[x]);
        }
        return 100 * (shape.lastRow + 1 - maxHeight) + ClearBonus(firstCleared) + ClearBonus(secondCleared) +
               StandardPairs(height, w);
    }

private:
    friend class DropScorer<StandardDropScorer>;
    template <int32_t K>
    int32_t ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);
    // What Bound takes off a window of the next piece's columns: its column, pair and triple terms.
    int32_t Removed(int32_t f, int32_t l) const;

    template <int32_t K>
    bool BoundAfterLockOf(const ColumnGrid& after, int32_t first, int32_t& bound) const;

    // The live board's terms, kept for BoundAfterLock. Heights and terms are
    // kept at x + 2, with two columns of zeros beyond either wall, so that a
    // lock reads the same number of them wherever it lies.
    static constexpr int32_t kPad = 2;
    struct Live {
        int32_t widest, maxHeight, terms;
        int32_t height[kGridCols + 2 * kPad];
        uint64_t holes[kGridCols];
        int32_t column[kGridCols + 2 * kPad], pair[kGridCols + 2 * kPad], triple[kGridCols + 2 * kPad];
        int32_t removed[kGridCols + 1];  // of each window
        drop_scorer::WindowMaxima recovered;
        score_terms::RowHoleCounter rowHoles;
    } live_{};

    int32_t width_ = 0, lastRow_ = 0, constant_ = 0, maxHeight_ = 0, terms_ = 0, rowPenalty_ = 0;
    int32_t height_[kGridCols] = {}, hole_[kGridCols] = {};
    // The column, pair and triple terms at each x, 0 where a term has no column.
    int32_t column_[kGridCols + 1] = {}, pair_[kGridCols + 1] = {}, triple_[kGridCols + 1] = {};
    // What a window of columns f to l takes off, the terms of its columns and
    // of the pairs and triples around them, is windowEnd_[l + 1] - windowStart_[f].
    int32_t windowStart_[kGridCols] = {}, windowEnd_[kGridCols + 1] = {};
    // A drop's score before its own terms: the board's terms but those its
    // window takes off, the clear bonuses and the present row-hole penalty.
    int32_t kept_[kGridCols] = {};
    score_terms::RowHoleCounter rowHoles_;
};

template <bool Attack>
class OrvaneDropScorer : public DropScorer<OrvaneDropScorer<Attack>> {
public:
    void Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    void PrepareBound(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    int32_t Bound(int32_t widest) const;
    void PrepareLive(const ColumnGrid& live, const GridShape& shape, int32_t lowestHeight, int32_t widest);
    // Bit i set for the drop at column from + i, up to `to`, whose early-stop
    // bound in ScoreOfWidth beats toBeat: Score gives toBeat for every other.
    template <int32_t K>
    uint32_t Beating(const PieceColumns& piece, int32_t from, int32_t to, int32_t toBeat) const;
    static int32_t Whole(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight)
    {
        return column_eval::OrvaneFamily<Attack>(grid, shape, firstCleared, secondCleared, lowestHeight);
    }
    // At least Whole, from the column heights alone: bump, hole, spread,
    // cover and side terms are penalties, and every step costs 4 at the least.
    static int32_t WholeBound(const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                              int32_t secondCleared, int32_t lowestHeight)
    {
        using namespace score_terms;
        const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
        const int32_t w = shape.width;
        const int32_t base = lowestHeight >= 2 ? lowestHeight - 1 : 0;
        OrvaneTotals t{};
        int32_t minHeight = shape.lastRow + 1;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t h = ColumnHeight(grid.column[x]);
            minHeight = Min(minHeight, h);
            t.maxHeight = Max(t.maxHeight, h);
            t.heightSum += Max0(h - base);
        }
        t.lowestShift = OrvaneLowestShift(minHeight, lowestHeight);
        t.stepSum = k.stepCost[0] * (w - 1);
        return OrvaneScore<Attack>(t, w, firstCleared, secondCleared);
    }

private:
    friend class DropScorer<OrvaneDropScorer<Attack>>;
    // PrepareBound, and with `Drops` what the drops' first early stop needs too.
    template <bool Drops>
    void PrepareColumns(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight);
    // What only a drop's full score needs, made when the first drop of a board gets past the early stop.
    void PrepareScoring();
    static constexpr int32_t kBumpWeight = Attack ? 66 : 88;
    // What Bound can win back on a window of the next piece's columns, the walls left out.
    int32_t Recoverable(const int32_t* bumpSums, const int32_t* stepSums, int32_t f, int32_t l) const;
    // The bound from the board's totals, the lowest column between `lowest` and `highestLowest`.
    int32_t BoundOf(score_terms::OrvaneTotals t, int32_t lowest, int32_t highestLowest, int32_t firstCleared,
                    int32_t recovered) const;

    template <int32_t K>
    bool BoundAfterLockOf(const ColumnGrid& after, int32_t first, int32_t& bound) const;

    // The live board's terms, kept for BoundAfterLock. Heights, bumps and
    // steps are kept at x + 2, with two columns beyond either wall (heights
    // those of the wall column, terms 0 and masked off), so that a lock
    // reads the same number of them wherever it lies.
    static constexpr int32_t kPad = 2, kWindowPad = 8, kWidest = 4;
    struct Live {
        int32_t widest, count, maxHeight, heightSum, holeSum, topHole, bumpTotal, stepTotal, leftWall, rightWall;
        int32_t raw[kGridCols + 2 * kPad], height[kGridCols + 2 * kPad];
        int32_t hole[kGridCols];
        uint64_t holes[kGridCols];
        // The bump points of each column and the step of each pair ending
        // there; the masks are all ones where the board has such a term.
        int32_t bump[kGridCols + 2 * kPad], step[kGridCols + 2 * kPad];
        int32_t hasBump[kGridCols + 2 * kPad], hasStep[kGridCols + 2 * kPad];
        // The lowest column before x (at x + kWidest) and from x on, lastRow
        // + 1 where there is none; 0 beyond the walls, where no window lies.
        int32_t minBefore[kGridCols + 1 + kWidest], minFrom[kGridCols + 1 + kWidest];
        // The highest lowest column that the windows ending before column x
        // leave uncovered before x, and those from x on leave from x on; 0
        // where there is no such window.
        int32_t leftOf[kGridCols + 1], rightOf[kGridCols + 1];
        // What each window can win back, the walls' steps included, at
        // f + kWindowPad; far below any window's beyond the board.
        int32_t recoverable[kGridCols + 2 * kWindowPad];
        drop_scorer::WindowMaxima windows;
    } live_{};

    template <int32_t K>
    int32_t ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat);
    // What a drop's columns give its first early stop, for one drop (V =
    // int32_t) or a run of them, one in each lane (V = drop_scorer::Lanes):
    // `rest` is the bound but for its height term.
    template <typename V>
    struct FirstStop {
        V heightSum, holeRise, topHole, tallest, lowest, rest;
    };
    template <int32_t K, typename V>
    FirstStop<V> FirstStopOf(const PieceColumns& piece, int32_t f, V top) const;

    static constexpr int32_t kHeights = kGridRows + 1;
    int32_t width_ = 0, lastRow_ = 0, band_ = 0, rebase_ = 0, firstCleared_ = 0, lowestHeight_ = 0;
    bool scoring_ = false;  // PrepareScoring was run on this board
    int32_t tallest_ = 0, maxHeight_ = 0, bumpTotal_ = 0, stepTotal_ = 0, heightSum_ = 0, holeSum_ = 0, topHole_ = 0;
    // Beating reads a full run of lanes from a drop's columns: the arrays it
    // reads have room for a run from the last drop.
    static constexpr int32_t kLaneRoom = drop_scorer::kLanes + 1;
    int32_t raw_[kGridCols + kLaneRoom] = {};  // as scanned
    int32_t height_[kGridCols + kLaneRoom] = {}, hole_[kGridCols + kLaneRoom] = {};  // re-based
    int32_t minBefore_[kGridCols + kLaneRoom] = {}, minFrom_[kGridCols + kLaneRoom] = {};
    // Side cost and cover of the columns whose hole is at the board's top hole height.
    int32_t sideBefore_[kGridCols + 1] = {}, sideFrom_[kGridCols + 1] = {};
    int32_t coverBefore_[kGridCols + 1] = {}, coverFrom_[kGridCols + 1] = {};
    int32_t bumpSums_[kGridCols + 1] = {}, stepSums_[kGridCols + 1] = {};
    // A drop's score at the most from the terms its columns leave: the
    // board's part without the bump and step terms the drop can change;
    // dropSums_[x] sums, below x, the weighted bump of each column and the
    // step of each pair ending there above the least step cost; dropBump_[x]
    // the weighted bump of column x - 1.
    int32_t dropBase_ = 0;
    int32_t dropSums_[kGridCols + kLaneRoom + 1] = {}, dropBump_[kGridCols + kLaneRoom] = {};
    // Columns of at most a height, and their summed heights, to the tallest column.
    int32_t countUpTo_[kHeights] = {}, sumUpTo_[kHeights] = {};
};


inline void StandardDropScorer::Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t)
{
    using namespace drop_scorer;
    width_ = shape.width;
    lastRow_ = shape.lastRow;
    constant_ = ClearBonus(firstCleared) + ClearBonus(0);
    maxHeight_ = 0;
    rowHoles_ = RowHoleCounter{};
    for (int32_t x = 0; x < width_; ++x) {
        height_[x] = ColumnHeight(base.column[x]);
        const uint64_t holes = HolesBelowTop(base.column[x], height_[x]);
        hole_[x] = ColumnHeight(holes);
        maxHeight_ = Max(maxHeight_, height_[x]);
        rowHoles_.Add(holes);
    }
    rowPenalty_ = rowHoles_.Penalty();
    const int32_t w = width_;
    for (int32_t x = 0; x < w; ++x)
        column_[x] = StandardColumn(height_[x], hole_[x]);
    pair_[0] = triple_[0] = 0;
    for (int32_t x = 1; x < w; ++x)
        pair_[x] = -20 * Abs(height_[x] - height_[x - 1]);
    for (int32_t x = 1; x + 1 < w; ++x)
        triple_[x] = StandardTriple(height_, x);
    if (w >= 2)
        pair_[1] = StandardPair(height_, 1, w);
    if (w >= 3)
        pair_[w - 1] = StandardPair(height_, w - 1, w);
    column_[w] = pair_[w] = triple_[w] = triple_[Max(w - 1, 0)] = 0;
    // The prefix sums of the terms (columns, pairs, triples below x) are 0
    // below a term's first column and full from its last one on, so no
    // window needs clamping at the walls.
    int32_t columns = 0, pairs = 0, triples = 0, lastTriple = 0;
    for (int32_t x = 0; x <= w; ++x) {
        windowEnd_[x] = columns + pairs + pair_[x] + triples + triple_[x];
        if (x < w)
            windowStart_[x] = columns + pairs + triples - lastTriple;
        columns += column_[x];
        pairs += pair_[x];
        triples += triple_[x];
        lastTriple = triple_[x];
    }
    terms_ = columns + pairs + triples;
    for (int32_t x = 0; x < w; ++x)
        kept_[x] = terms_ + windowStart_[x] + rowPenalty_ + constant_;
}

inline int32_t StandardDropScorer::Removed(int32_t f, int32_t l) const { return windowEnd_[l + 1] - windowStart_[f]; }

// Every term of the columns a drop covers and of the pairs and triples
// around them is a penalty; elsewhere nothing changes, the stack only grows
// and new holes only add to the row-hole penalty.
inline int32_t StandardDropScorer::Bound(int32_t widest) const
{
    using namespace drop_scorer;
    int32_t recovered = 0;
    for (int32_t f = 0; f + widest <= width_; ++f)
        recovered = Max(recovered, -Removed(f, f + widest - 1));
    return terms_ + recovered + 100 * (lastRow_ + 1 - maxHeight_) + rowPenalty_ + constant_;
}

inline void StandardDropScorer::PrepareLive(const ColumnGrid& live, const GridShape& shape, int32_t lowestHeight,
                                            int32_t widest)
{
    using namespace drop_scorer;
    Prepare(live, shape, 0, lowestHeight);
    Live& b = live_;
    const int32_t w = width_, windows = w - widest + 1;
    b.widest = widest;
    b.maxHeight = maxHeight_;
    b.terms = terms_;
    b.rowHoles = rowHoles_;
    for (int32_t x = -kPad; x < w + kPad; ++x) {
        const bool in = x >= 0 && x < w;
        b.height[x + kPad] = height_[Min(Max(x, 0), w - 1)];
        b.column[x + kPad] = in ? column_[x] : 0;
        b.pair[x + kPad] = in ? pair_[x] : 0;
        b.triple[x + kPad] = in ? triple_[x] : 0;
    }
    for (int32_t x = 0; x < w; ++x)
        b.holes[x] = HolesBelowTop(live.column[x], height_[x]);
    for (int32_t f = 0; f < windows; ++f)
        b.removed[f] = Removed(f, f + widest - 1);
    b.recovered.Of(Max0(windows), 0, windows - 1, [&](int32_t f) { return -b.removed[f]; });
}

// A lock in K columns from `first` changes the column terms of those, the
// pairs from first to first + K and the triples from first - 1 to first + K.
// A window's bound takes off its terms by the prefix sums of Prepare,
// windowEnd_[f + widest] - windowStart_[f]; the lock changes windowEnd_ from
// first - 1 on and windowStart_ from first + 1 on, each by all the changes
// from first + K on.
template <int32_t K>
inline bool StandardDropScorer::BoundAfterLockOf(const ColumnGrid& after, int32_t first, int32_t& bound) const
{
    using namespace drop_scorer;
    const Live& b = live_;
    const int32_t w = width_, widest = b.widest, windows = w - widest + 1;
    // Heights of columns first - 2 to first + K + 1 at t = x - first + 2,
    // beyond a wall those of the wall column, so that no term changes there.
    int32_t height[K + 4];
    for (int32_t t = 0; t < K + 4; ++t)
        height[t] = b.height[first + t];
    RowHoleCounter rowHoles = b.rowHoles;
    int32_t maxHeight = b.maxHeight;
    int32_t dc[K + 2], dp[K + 2], dt[K + 2];  // changes of the terms at x = first - 1 + t
    dc[0] = dc[K + 1] = dp[0] = 0;
    for (int32_t k = 0; k < K; ++k) {
        const int32_t c = first + k;
        const uint64_t column = after.column[c];
        const int32_t h = ColumnHeight(column);
        const uint64_t holes = HolesBelowTop(column, h);
        if (b.holes[c] & ~holes)
            return false;
        rowHoles.Add(holes & ~b.holes[c]);
        height[k + 2] = h;
        maxHeight = Max(maxHeight, h);
        dc[k + 1] = StandardColumn(h, ColumnHeight(holes)) - b.column[c + kPad];
    }
    if (first == 0)
        height[0] = height[1] = height[2];
    if (first + K == w)
        height[K + 2] = height[K + 3] = height[K + 1];
    for (int32_t t = 1; t <= K + 1; ++t) {
        const int32_t x = first - 1 + t;
        const int32_t left = height[t], right = height[t + 1];
        int32_t pair;
        if (x == 1 || x == w - 1) {
            const int32_t d = x == 1 ? right - left : left - right;
            pair = -20 * Max0(d) - 50 * (d > 1) * d;
        } else {
            pair = -20 * Abs(right - left);
        }
        dp[t] = pair - b.pair[x + kPad];
    }
    for (int32_t t = 0; t <= K + 1; ++t) {
        const int32_t a = height[t + 1] - height[t], c = height[t + 1] - height[t + 2];
        dt[t] = -25 * Max0(a - 2) * Max0(c - 2) - 50 * Max0(-a - 2) * Max0(-c - 2) - b.triple[first - 1 + t + kPad];
    }
    // endChange[j]: the change of windowEnd_ at i = first - 2 + j, j from 1
    // on, all the changes from j = K + 2 on; startChange[j + 5] that of
    // windowStart_ at f = first + j, 0 for j below 1.
    constexpr int32_t kWidest = 4;
    int32_t endChange[K + kWidest + 4], startChange[K + kWidest + 3] = {};
    int32_t columns = 0, pairs = 0, triples = 0;
    for (int32_t t = 0; t <= K + 1; ++t) {
        pairs += dp[t];
        triples += dt[t];
        if (t <= K) {
            endChange[t + 1] = columns + pairs + triples;
            startChange[t + kWidest + 2] = columns + dc[t] + dc[t + 1] + pairs + dp[t + 1] + triples;
        }
        columns += dc[t];
    }
    const int32_t changes = columns + pairs + triples;
    for (int32_t j = K + 2; j < K + kWidest + 4; ++j)
        endChange[j] = changes;
    // Only the windows that reach a changed term differ from the live board's.
    int32_t recovered = 0;
    if (windows > 0) {
        assert(widest <= kWidest);
        const int32_t lo = Max(first - 1 - widest, 0), hi = Min(first + K + 1, windows - 1);
        recovered = Max(b.recovered.before[lo], b.recovered.from[hi + 1]);
        for (int32_t j = lo - first; j <= hi - first; ++j) {
            const int32_t removed = b.removed[first + j] + endChange[j + widest + 2] - startChange[j + kWidest + 1];
            recovered = Max(recovered, -removed);
        }
    }
    bound = b.terms + changes + recovered + 100 * (lastRow_ + 1 - maxHeight) + rowHoles.Penalty() + 2 * ClearBonus(0);
    return true;
}

template <int32_t K>
inline int32_t StandardDropScorer::ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat)
{
    using namespace drop_scorer;
    const int32_t f = column + piece.first, l = f + K - 1, w = width_;
    // The piece's own column, pair and triple terms are penalties, and new
    // holes only add to the board's row-hole penalty: the window's terms off
    // and the new height of the stack (the piece's top, when it is the
    // tallest) bound the score first, before the piece's columns are read.
    int32_t score = kept_[f] - windowEnd_[f + K] + 100 * Min(lastRow_ + 1 - maxHeight_, row + piece.highest);
    if (score <= toBeat)
        return toBeat;
    RaisedColumns raised;
    Raise<K>(piece, column, row, lastRow_, height_, hole_, raised);
    uint64_t covered = 0;
    for (int32_t k = 0; k < K; ++k) {
        covered |= raised.covered[k];
        score += StandardColumn(raised.height[k], raised.hole[k]);
    }
    if (score <= toBeat)
        return toBeat;
    if (covered) {
        // The covered cells lie above the old tops: new holes, counted on top of the board's.
        RowHoleCounter rowHoles = rowHoles_;
        for (int32_t k = 0; k < K; ++k)
            rowHoles.Add(raised.covered[k]);
        score += rowHoles.Penalty() - rowPenalty_;
        if (score <= toBeat)
            return toBeat;
    }
    const int32_t p0 = Max(f, 1), p1 = Min(l + 1, w - 1);
    const int32_t t0 = Max(f - 1, 1), t1 = Min(l + 1, w - 2);

    int32_t savedHeight[4];
    for (int32_t k = 0; k < K; ++k) {
        savedHeight[k] = height_[f + k];
        height_[f + k] = raised.height[k];
    }
    for (int32_t x = p0; x <= p1; ++x)
        score += StandardPair(height_, x, w);
    for (int32_t x = t0; x <= t1; ++x)
        score += StandardTriple(height_, x);
    for (int32_t k = 0; k < K; ++k)
        height_[f + k] = savedHeight[k];
    return score;
}

template <bool Attack>
inline void OrvaneDropScorer<Attack>::Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared,
                                              int32_t lowestHeight)
{
    PrepareColumns<true>(base, shape, firstCleared, lowestHeight);
}

template <bool Attack>
inline void OrvaneDropScorer<Attack>::PrepareBound(const ColumnGrid& base, const GridShape& shape,
                                                   int32_t firstCleared, int32_t lowestHeight)
{
    PrepareColumns<false>(base, shape, firstCleared, lowestHeight);
}

template <bool Attack>
template <bool Drops>
inline void OrvaneDropScorer<Attack>::PrepareColumns(const ColumnGrid& base, const GridShape& shape,
                                                     int32_t firstCleared, int32_t lowestHeight)
{
    using namespace drop_scorer;
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    constexpr OrvaneWeights kw = kOrvaneWeights<Attack>;
    const int32_t w = width_ = shape.width;
    lastRow_ = shape.lastRow;
    band_ = 3 * w - 1;
    rebase_ = lowestHeight >= 2 ? lowestHeight - 1 : 0;
    firstCleared_ = firstCleared;
    lowestHeight_ = lowestHeight;
    scoring_ = false;
    maxHeight_ = heightSum_ = holeSum_ = topHole_ = 0;
    minBefore_[0] = INT_MAX;
    for (int32_t x = 0; x < w; ++x) {
        raw_[x] = ColumnHeight(base.column[x]);
        const int32_t rawHole = ColumnHeight(HolesBelowTop(base.column[x], raw_[x]));
        height_[x] = Max0(raw_[x] - rebase_);
        hole_[x] = Max0(rawHole - rebase_);
        maxHeight_ = Max(maxHeight_, raw_[x]);
        heightSum_ += height_[x];
        holeSum_ += hole_[x];
        topHole_ = Max(topHole_, hole_[x]);
        minBefore_[x + 1] = Min(minBefore_[x], raw_[x]);
    }
    minFrom_[w] = INT_MAX;
    for (int32_t x = w - 1; x >= 0; --x)
        minFrom_[x] = Min(minFrom_[x + 1], raw_[x]);
    // Bumps of the inner columns, steps of the pairs ending at 1 to w - 1;
    // for the drops, the same as Bound can win back (steps above their least
    // cost) in one pass.
    bumpSums_[0] = bumpSums_[1] = stepSums_[0] = stepSums_[1] = 0;
    if constexpr (Drops)
        dropSums_[0] = dropSums_[1] = dropBump_[0] = dropBump_[1] = 0;
    const auto add = [&](int32_t x, int32_t bump) {
        const int32_t step = OrvaneStep(k, height_, x);
        bumpSums_[x + 1] = bumpSums_[x] + bump;
        stepSums_[x + 1] = stepSums_[x] + step;
        if constexpr (Drops) {
            dropBump_[x + 1] = kw.bump * bump;
            dropSums_[x + 1] = dropSums_[x] + kw.bump * bump + step - k.stepCost[0];
        }
    };
    for (int32_t x = 1; x + 1 < w; ++x)
        add(x, OrvaneBump(raw_, x));
    if (w >= 2)
        add(w - 1, 0);
    bumpTotal_ = bumpSums_[w];
    stepTotal_ = stepSums_[w];
    if constexpr (Drops) {
        dropSums_[w + 1] = dropSums_[w];
        OrvaneTotals board{};
        board.bumpPoints = bumpTotal_;
        board.stepSum = stepTotal_;
        board.topHole = topHole_;
        board.holeSum = holeSum_;
        dropBase_ = OrvaneScore<Attack>(board, w, firstCleared_, 0);
    }
}

template <bool Attack>
inline void OrvaneDropScorer<Attack>::PrepareScoring()
{
    using namespace drop_scorer;
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const int32_t w = width_;
    scoring_ = true;
    // Read only when the board has a hole.
    if (topHole_ > 0) {
        int32_t side[kGridCols], cover[kGridCols];
        sideBefore_[0] = coverBefore_[0] = 0;
        for (int32_t x = 0; x < w; ++x) {
            const bool top = hole_[x] == topHole_;
            side[x] = top ? OrvaneSide(k, height_, x, w) : 0;
            cover[x] = top ? height_[x] - hole_[x] : 0;
            sideBefore_[x + 1] = Max(sideBefore_[x], side[x]);
            coverBefore_[x + 1] = Max(coverBefore_[x], cover[x]);
        }
        sideFrom_[w] = coverFrom_[w] = 0;
        for (int32_t x = w - 1; x >= 0; --x) {
            sideFrom_[x] = Max(sideFrom_[x + 1], side[x]);
            coverFrom_[x] = Max(coverFrom_[x + 1], cover[x]);
        }
    }

    // The tables stop at the board's tallest column: a drop's own columns are
    // counted apart, and past the tallest every count is full.
    tallest_ = Max0(maxHeight_ - rebase_);
    for (int32_t v = 0; v <= tallest_; ++v)
        countUpTo_[v] = sumUpTo_[v] = 0;
    for (int32_t x = 0; x < w; ++x) {
        ++countUpTo_[height_[x]];
        sumUpTo_[height_[x]] += height_[x];
    }
    for (int32_t v = 1; v <= tallest_; ++v) {
        countUpTo_[v] += countUpTo_[v - 1];
        sumUpTo_[v] += sumUpTo_[v - 1];
    }
}

template <bool Attack>
inline int32_t OrvaneDropScorer<Attack>::Recoverable(const int32_t* bumpSums, const int32_t* stepSums, int32_t f,
                                                     int32_t l) const
{
    using namespace drop_scorer;
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const int32_t w = width_;
    const int32_t s0 = Max(f, 1), s1 = Min(l + 1, w - 1);
    return kBumpWeight * RangeSum(bumpSums, Max(f - 1, 1), Min(l + 1, w - 2)) + RangeSum(stepSums, s0, s1) -
           k.stepCost[0] * (s1 - s0 + 1);
}

template <bool Attack>
inline int32_t OrvaneDropScorer<Attack>::BoundOf(score_terms::OrvaneTotals t, int32_t lowest, int32_t highestLowest,
                                                 int32_t firstCleared, int32_t recovered) const
{
    using namespace drop_scorer;
    // Each column a piece covers rises by at least its cells there, four in
    // all, unless the column lies below the re-basing level.
    t.heightSum += lowest >= rebase_ ? 4 : 0;
    t.lowestShift = Min(OrvaneLowestShift(lowest, lowestHeight_), OrvaneLowestShift(highestLowest, lowestHeight_));
    return OrvaneScore<Attack>(t, width_, firstCleared, 0) + recovered;
}

// Away from the drop nothing changes; heights, holes and the tallest column
// only grow; the well, spike, wall and step points around the drop can at
// best fall to their least (steps cost at least 4), a wall's step only when
// the wall column itself is covered; spread, cover and side
// costs are never negative; and the lowest column lies between the board's
// lowest and the lowest one the drop leaves uncovered.
template <bool Attack>
inline int32_t OrvaneDropScorer<Attack>::Bound(int32_t widest) const
{
    using namespace drop_scorer;
    const int32_t w = width_;
    const int32_t leftWall = OrvaneWallStep(height_[1], height_[0]);
    const int32_t rightWall = OrvaneWallStep(height_[w - 2], height_[w - 1]);
    int32_t recovered = 0;
    int32_t highestLowest = minFrom_[0];
    for (int32_t f = 0; f + widest <= w; ++f) {
        const int32_t l = f + widest - 1;
        const int32_t walls = (f == 0 ? leftWall : 0) + (l == w - 1 ? rightWall : 0);
        recovered = Max(recovered, Recoverable(bumpSums_, stepSums_, f, l) + kBumpWeight * walls);
        const int32_t uncovered = Min(minBefore_[f], minFrom_[l + 1]);
        highestLowest = Max(highestLowest, uncovered == INT_MAX ? lastRow_ + 1 : uncovered);
    }
    OrvaneTotals t{};
    t.bumpPoints = bumpTotal_ + leftWall + rightWall;
    t.stepSum = stepTotal_;
    t.topHole = topHole_;
    t.holeSum = holeSum_;
    t.maxHeight = maxHeight_;
    t.heightSum = heightSum_;
    return BoundOf(t, minFrom_[0], highestLowest, firstCleared_, recovered);
}

template <bool Attack>
inline void OrvaneDropScorer<Attack>::PrepareLive(const ColumnGrid& live, const GridShape& shape,
                                                  int32_t lowestHeight, int32_t widest)
{
    using namespace drop_scorer;
    PrepareBound(live, shape, 0, lowestHeight);
    Live& b = live_;
    const int32_t w = width_, windows = w - widest + 1;
    assert(widest <= kWidest);
    b.widest = widest;
    b.count = windows;
    b.maxHeight = maxHeight_;
    b.heightSum = heightSum_;
    b.holeSum = holeSum_;
    b.topHole = topHole_;
    b.bumpTotal = bumpTotal_;
    b.stepTotal = stepTotal_;
    b.leftWall = OrvaneWallStep(height_[1], height_[0]);
    b.rightWall = OrvaneWallStep(height_[w - 2], height_[w - 1]);
    for (int32_t x = -kPad; x < w + kPad; ++x) {
        const int32_t c = Min(Max(x, 0), w - 1);
        const bool bumps = x >= 1 && x <= w - 2, steps = x >= 1 && x <= w - 1;
        b.raw[x + kPad] = raw_[c];
        b.height[x + kPad] = height_[c];
        b.bump[x + kPad] = bumps ? bumpSums_[x + 1] - bumpSums_[x] : 0;
        b.step[x + kPad] = steps ? stepSums_[x + 1] - stepSums_[x] : 0;
        b.hasBump[x + kPad] = bumps ? -1 : 0;
        b.hasStep[x + kPad] = steps ? -1 : 0;
    }
    for (int32_t x = 0; x < w; ++x) {
        b.hole[x] = hole_[x];
        b.holes[x] = HolesBelowTop(live.column[x], raw_[x]);
    }
    const int32_t none = lastRow_ + 1;
    for (int32_t x = -kWidest; x <= w + kWidest; ++x) {
        if (x <= w)
            b.minBefore[x + kWidest] = x < 0 ? 0 : x == 0 ? none : minBefore_[x];
        if (x >= 0)
            b.minFrom[x] = x > w ? 0 : x == w ? none : minFrom_[x];
    }
    // A window's uncovered columns before x are those before it and those
    // between its end and x: each step in x adds column x to every window's.
    b.leftOf[0] = 0;
    for (int32_t x = 0; x < w; ++x)
        b.leftOf[x + 1] = Max(Min(b.leftOf[x], raw_[x]), x + 1 >= widest ? b.minBefore[x + 1 - widest + kWidest] : 0);
    b.rightOf[w] = 0;
    for (int32_t x = w - 1; x >= 0; --x)
        b.rightOf[x] = Max(Min(b.rightOf[x + 1], raw_[x]), x < windows ? b.minFrom[x + widest] : 0);
    for (int32_t f = -kWindowPad; f < kGridCols + kWindowPad; ++f) {
        int32_t value = INT_MIN / 2;
        if (f >= 0 && f < windows) {
            const int32_t walls = (f == 0 ? b.leftWall : 0) + (f == windows - 1 ? b.rightWall : 0);
            value = Recoverable(bumpSums_, stepSums_, f, f + widest - 1) + kBumpWeight * walls;
        }
        b.recoverable[f + kWindowPad] = value;
    }
    b.windows.Of(Max0(windows), 0, windows - 1, [&](int32_t f) { return b.recoverable[f + kWindowPad]; });
}

// A lock in K columns from `first` changes the bumps of columns first - 1 to
// first + K and the steps of the pairs ending at first to first + K. Window
// f's bumps are those of columns f - 1 to l + 1, its steps those of the
// pairs ending at f to l + 1: with Q(x) the changes below column x, its
// change is Q(l + 2) - Q(f) plus the bump change of column f - 1. Out of
// line: inlined into the flattened search, where it shares the registers
// with everything else, it took more instructions and more time.
template <bool Attack>
template <int32_t K>
[[gnu::noinline]] inline bool OrvaneDropScorer<Attack>::BoundAfterLockOf(const ColumnGrid& after, int32_t first,
                                                                         int32_t& bound) const
{
    using namespace drop_scorer;
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const Live& b = live_;
    const int32_t w = width_, widest = b.widest, windows = b.count;
    // Columns first - 2 to first + K + 1 at t = x - first + 2.
    int32_t raw[K + 4], height[K + 4];
#pragma GCC unroll 8
    for (int32_t t = 0; t < K + 4; ++t) {
        raw[t] = b.raw[first + t];
        height[t] = b.height[first + t];
    }
    OrvaneTotals totals{};
    totals.heightSum = b.heightSum;
    totals.holeSum = b.holeSum;
    totals.maxHeight = b.maxHeight;
    totals.topHole = b.topHole;
    uint64_t filled = 0;
#pragma GCC unroll 4
    for (int32_t n = 0; n < K; ++n) {
        const int32_t c = first + n;
        const uint64_t column = after.column[c];
        // The piece has a cell in each of its columns; a hole's height is 0 without one.
        assert(column != 0);
        const int32_t r = 64 - std::countl_zero(column);
        const uint64_t holes = ~column & ((uint64_t{1} << (r - 1)) - 1);
        filled |= b.holes[c] & ~holes;
        raw[n + 2] = r;
        height[n + 2] = Max0(r - rebase_);
        const int32_t hole = Max0(64 - std::countl_zero(holes | 1) - (holes == 0) - rebase_);
        totals.heightSum += height[n + 2] - b.height[c + kPad];
        totals.holeSum += hole - b.hole[c];
        totals.maxHeight = Max(totals.maxHeight, r);
        totals.topHole = Max(totals.topHole, hole);
    }
    if (filled)
        return false;
    // Window f's change is changes[f - first + 5 + widest + 1] + starts[f -
    // first + 5]: changes[i] sums the weighted bump and step changes of the
    // columns below first - 5 + i; starts[i] is the weighted bump change of
    // column first - 6 + i less changes[i], plus the change of the wall
    // terms of window first - 5 + i; 0 below the lock.
    constexpr int32_t kSpan = 16;
    static_assert(K + 12 <= kSpan);
    int32_t changes[kSpan], starts[K + 7];
#pragma GCC unroll 5
    for (int32_t i = 0; i < 5; ++i)
        changes[i] = starts[i] = 0;
    int32_t bumpChange = 0, stepChange = 0, sum = 0;
#pragma GCC unroll 6
    for (int32_t t = 1; t <= K + 2; ++t) {
        const int32_t x = first - 2 + t + kPad;
        const int32_t bump = b.hasBump[x] & (OrvaneBump(raw, t) - b.bump[x]);
        // The pair ending at column first - 1 keeps its step.
        const int32_t step = t >= 2 ? b.hasStep[x] & (OrvaneStep(k, height, t) - b.step[x]) : 0;
        bumpChange += bump;
        stepChange += step;
        sum += kBumpWeight * bump + step;
        changes[t + 4] = sum;
        starts[t + 4] = kBumpWeight * bump - sum;
    }
#pragma GCC unroll 8
    for (int32_t i = K + 7; i < kSpan; ++i)
        changes[i] = sum;
    // A wall's step changes only when the lock reaches its two columns,
    // and then its window is one of those from first - 5 to first + K + 1.
    int32_t leftWall = b.leftWall, rightWall = b.rightWall;
    if (first <= 1) {
        leftWall = OrvaneWallStep(height[3 - first], height[2 - first]);
        starts[5 - first] += kBumpWeight * (leftWall - b.leftWall);
    }
    if (first + K >= w - 1 && windows > 0) {
        rightWall = OrvaneWallStep(height[w - first], height[w + 1 - first]);
        starts[windows + 4 - first] += kBumpWeight * (rightWall - b.rightWall);
    }

    // Only the windows from first - 5 to first + K + 1 can differ from the
    // live board's; windows beyond the board have no value.
    int32_t recovered = 0;
    if (windows > 0) {
        recovered = Max(b.windows.before[Max(first - 5, 0)], b.windows.from[Min(first + K + 2, windows)]);
        const int32_t* at = b.recoverable + first + kWindowPad;
        const int32_t* ends = changes + widest + 1;
#pragma GCC unroll 11
        for (int32_t j = -5; j <= K + 1; ++j)
            recovered = Max(recovered, at[j] + ends[j + 5] + starts[j + 5]);
    }

    // The lowest column, and the highest lowest one a window leaves
    // uncovered (lastRow + 1, above every column, when it leaves none). A
    // window clear of the lock sees the lock's columns all uncovered, and the
    // live board's tables give the rest; only the windows that overlap the
    // lock, from first + 1 - widest to first + K - 1, are read here.
    const int32_t none = lastRow_ + 1;
    int32_t lockBefore[K + 1], lockFrom[K + 1];  // the lowest of the lock's columns before n, from n on
    lockBefore[0] = lockFrom[K] = none;
#pragma GCC unroll 4
    for (int32_t n = 0; n < K; ++n)
        lockBefore[n + 1] = Min(lockBefore[n], raw[n + 2]);
#pragma GCC unroll 4
    for (int32_t n = K - 1; n >= 0; --n)
        lockFrom[n] = Min(lockFrom[n + 1], raw[n + 2]);
    const int32_t liveFrom = b.minFrom[first + K];
    const int32_t toLockEnd = Min(b.minBefore[first + kWidest], lockBefore[K]);
    const int32_t fromLock = Min(lockBefore[K], liveFrom);
    const int32_t lowest = Min(toLockEnd, liveFrom);
    int32_t highestLowest = Max(lowest, Max(Min(b.leftOf[first], fromLock), Min(toLockEnd, b.rightOf[first + K])));
    // The lowest column from first + d on, at d + 2; 0 where d <= 0 (a
    // window clear of the lock) or beyond the wall.
    int32_t lowestFrom[K + 6];
    lowestFrom[0] = lowestFrom[1] = lowestFrom[2] = 0;
#pragma GCC unroll 4
    for (int32_t d = 1; d < K; ++d)
        lowestFrom[d + 2] = Min(lockFrom[d], liveFrom);
#pragma GCC unroll 4
    for (int32_t d = K; d <= K + 3; ++d)
        lowestFrom[d + 2] = b.minFrom[first + d];
#pragma GCC unroll 8
    for (int32_t j = 1 - kWidest; j < K; ++j) {
        // Window first + j leaves the columns before it and from first + j + widest on.
        const int32_t left =
            j <= 0 ? b.minBefore[first + j + kWidest] : Min(b.minBefore[first + kWidest], lockBefore[j > 0 ? j : 0]);
        highestLowest = Max(highestLowest, Min(left, lowestFrom[j + widest + 2]));
    }

    totals.bumpPoints = b.bumpTotal + bumpChange + leftWall + rightWall;
    totals.stepSum = b.stepTotal + stepChange;
    bound = BoundOf(totals, lowest, highestLowest, 0, recovered);
    return true;
}

// The terms left are all penalties (spread too is never negative), every
// step costing at least 4: a drop that cannot beat the best even without
// them is not scored further. Holes only rise under a piece, and only where
// it leaves a gap. `top` is one above the piece's highest rows.
template <bool Attack>
template <int32_t K, typename V>
inline auto OrvaneDropScorer<Attack>::FirstStopOf(const PieceColumns& piece, int32_t f, V top) const
    -> FirstStop<V>
{
    using namespace drop_scorer;
    constexpr OrvaneWeights kw = kOrvaneWeights<Attack>;
    V heightSum = Splat<V>(heightSum_), holeRise = Splat<V>(0), topHole = Splat<V>(topHole_);
    V tallest = Splat<V>(maxHeight_), lowest = Min(At<V>(minBefore_ + f), At<V>(minFrom_ + f + K));
    for (int32_t n = 0; n < K; ++n) {
        const int32_t j = piece.first + n, c = f + n;
        const V h = top - piece.top[j], gap = top - 1 - piece.bottom[j];
        const V hole = At<V>(hole_ + c);
        heightSum += Max0(h - rebase_) - At<V>(height_ + c);
        tallest = Max(tallest, h);
        lowest = Min(lowest, h);
        const V raised = gap > At<V>(raw_ + c) ? Max0(gap - rebase_) : hole;
        holeRise += raised - hole;
        topHole = Max(topHole, raised);
    }
    const V rest = dropBase_ + At<V>(dropSums_ + f + K + 1) - At<V>(dropSums_ + f) + At<V>(dropBump_ + f) -
                   kw.holeSum * holeRise - kw.topHole * (topHole - topHole_) - kw.maxHeight * tallest -
                   kw.lowestShift * OrvaneLowestShift(lowest, lowestHeight_);
    return {heightSum, holeRise, topHole, tallest, lowest, rest};
}

// ScoreOfWidth's early-stop bound for a run of drops at once, one in each
// lane. The bound, rest - kw.height * heightSum / w rounded down, beats toBeat
// exactly when w * (rest - toBeat) > kw.height * heightSum: no division, and
// with rest - toBeat clamped to what decides it, no product beyond 2^25.
template <bool Attack>
template <int32_t K>
inline uint32_t OrvaneDropScorer<Attack>::Beating(const PieceColumns& piece, int32_t from, int32_t to,
                                                  int32_t toBeat) const
{
    using namespace drop_scorer;
    constexpr OrvaneWeights kw = kOrvaneWeights<Attack>;
    const int32_t count = to - from + 1;
    if (count <= 0)
        return 0;
    // Far below any bound, so that rest - toBeat cannot overflow.
    toBeat = Max(toBeat, INT32_MIN / 4);
    assert(count <= 32 && from + piece.first >= 0 && to + piece.last < width_);
    uint32_t beating = 0;
    for (int32_t run = 0; run < count; run += kLanes) {
        const int32_t f = from + run + piece.first;
        Lanes top = At<Lanes>(raw_ + f) + piece.bottom[piece.first];
        for (int32_t n = 1; n < K; ++n)
            top = Max(top, At<Lanes>(raw_ + f + n) + piece.bottom[piece.first + n]);
        const FirstStop<Lanes> stop = FirstStopOf<K>(piece, f, top + 1);
        const Lanes over = Min(Max(stop.rest - toBeat, Splat<Lanes>(-1)), Splat<Lanes>(1 << 20));
        beating |= LaneBits(width_ * over > kw.height * stop.heightSum) << run;
    }
    return count == 32 ? beating : beating & ((1u << count) - 1);
}

template <bool Attack>
template <int32_t K>
inline int32_t OrvaneDropScorer<Attack>::ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row,
                                               int32_t toBeat)
{
    using namespace drop_scorer;
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const int32_t f = column + piece.first, l = f + K - 1, w = width_;
    constexpr OrvaneWeights kw = kOrvaneWeights<Attack>;
    const int32_t top = lastRow_ + 1 - row;
    const auto [heightSum, holeRise, topHole, tallest, lowest, rest] = FirstStopOf<K>(piece, f, top);
    const int32_t bound = rest - DivSmall(kw.height * heightSum, w);
    if (bound <= toBeat)
        return toBeat;
    if (!scoring_) [[unlikely]]
        PrepareScoring();
    // Unless a new hole lies higher, the board's top holes away from the
    // drop keep their side and cover costs: a second early stop.
    const int32_t e0 = Max(f - 1, 0), e1 = Min(l + 1, w - 1);  // columns whose side cost changes
    int32_t holeSide = 0, holeCover = 0;
    if (topHole > 0 && topHole == topHole_) {
        holeSide = Max(sideBefore_[e0], sideFrom_[e1 + 1]);
        holeCover = Max(coverBefore_[e0], coverFrom_[e1 + 1]);
        if (bound - holeSide - 16 * Max0(holeCover - 1) <= toBeat)
            return toBeat;
    }

    const int32_t b0 = Max(f - 1, 1), b1 = Min(l + 1, w - 2);  // inner columns whose bump changes
    const int32_t s0 = Max(f, 1), s1 = Min(l + 1, w - 1);      // pairs whose step changes
    OrvaneTotals t{};
    t.bumpPoints = bumpTotal_ - RangeSum(bumpSums_, b0, b1);
    t.stepSum = stepTotal_ - RangeSum(stepSums_, s0, s1);
    t.heightSum = heightSum;
    t.holeSum = holeSum_ + holeRise;
    t.maxHeight = tallest;
    t.topHole = topHole;
    t.lowestShift = OrvaneLowestShift(lowest, lowestHeight_);

    int32_t saved[4][3];
    for (int32_t n = 0; n < K; ++n) {
        const int32_t j = piece.first + n, c = f + n;
        const int32_t h = top - piece.top[j], gap = top - 1 - piece.bottom[j];
        saved[n][0] = raw_[c];
        saved[n][1] = height_[c];
        saved[n][2] = hole_[c];
        hole_[c] = gap > raw_[c] ? Max0(gap - rebase_) : hole_[c];
        raw_[c] = h;
        height_[c] = Max0(h - rebase_);
    }
    for (int32_t x = b0; x <= b1; ++x)
        t.bumpPoints += OrvaneBump(raw_, x);
    t.bumpPoints += OrvaneWalls(height_, w);
    for (int32_t x = s0; x <= s1; ++x)
        t.stepSum += OrvaneStep(k, height_, x);

    if (t.topHole > 0) {
        // Holes only rise under a piece, so away from it only the board's own top holes can count.
        t.holeSide = holeSide;
        for (int32_t x = e0; x <= e1; ++x) {
            if (hole_[x] != t.topHole)
                continue;
            t.holeSide = Max(t.holeSide, OrvaneSide(k, height_, x, w));
            holeCover = Max(holeCover, height_[x] - hole_[x]);
        }
        t.coverPenalty = Max0(holeCover - 1);
    }

    // Columns with height * w above heightSum + band are those above `high`;
    // below heightSum - band those up to `low`.
    const int32_t high = DivSmall(t.heightSum + band_, w), highAt = Min(high, tallest_);
    int32_t nHigh = w - countUpTo_[highAt];
    int32_t hHigh = sumUpTo_[tallest_] - sumUpTo_[highAt];
    const int32_t lowBound = t.heightSum - band_;
    const int32_t low = lowBound > 0 ? DivSmall(lowBound - 1, w) : -1, lowAt = Min(low, tallest_);
    int32_t nLow = low >= 0 ? countUpTo_[lowAt] : 0;
    int32_t hLow = low >= 0 ? sumUpTo_[lowAt] : 0;
    for (int32_t n = 0; n < K; ++n) {
        const int32_t before = saved[n][1], after = height_[f + n];
        nHigh += (after > high) - (before > high);
        hHigh += (after > high ? after : 0) - (before > high ? before : 0);
        nLow += (after <= low) - (before <= low);
        hLow += (after <= low ? after : 0) - (before <= low ? before : 0);
    }
    t.spread = OrvaneSpread(nHigh, hHigh * w, nLow, hLow * w, t.heightSum, band_);

    for (int32_t n = 0; n < K; ++n) {
        const int32_t c = f + n;
        raw_[c] = saved[n][0];
        height_[c] = saved[n][1];
        hole_[c] = saved[n][2];
    }
    return OrvaneScore<Attack>(t, w, firstCleared_, 0);
}

// The drop scorers of the built-in evaluators, in the order of their kinds
// (the rows of the evaluator table).
template <typename... Scorers>
struct DropScorers {};
using BuiltInDropScorers = DropScorers<StandardDropScorer, OrvaneDropScorer<false>, OrvaneDropScorer<true>>;
