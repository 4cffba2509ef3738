/*
 * Scores dropping a piece on a fixed base grid without building the resulting grid. Prepare reads
 * the base once into totals, prefix sums and running extremes; each Score then takes out the terms
 * the piece's columns touch and adds them back with the raised heights. Prepare must therefore run
 * before Score, and again whenever the base changes. Scores hold for a piece resting on top of its
 * stacks and clearing no row, since the second clear is always counted as 0. Score writes to the
 * member arrays while it works and restores them, so one scorer cannot serve two threads at once.
 */
#include "ai/drop_scorer.h"

#include <climits>

using namespace score_terms;

namespace {

// A piece rests on top of the stacks of its columns, its cells in a column
// contiguous; below its lowest cell lie the cells it now covers.
template <int32_t K>
inline void Raise(const PieceColumns& piece, int32_t column, int32_t row, int32_t lastRow, const int32_t* height,
                  const int32_t* hole, RaisedColumns& out)
{
    out.first = column + piece.first;
    out.last = out.first + K - 1;
    for (int32_t k = 0; k < K; ++k) {
        const int32_t j = piece.first + k;
        const int32_t c = column + j;
        // Heights count from 1 at the bottom row, so bottom - 1 cells lie under the piece. With a
        // stack of 3 and the piece's lowest cell at height 6, the hole top becomes 5 and bits 3
        // and 4 are covered. A flush landing covers nothing and keeps the old hole.
        const int32_t bottom = lastRow + 1 - (row + piece.bottom[j]);
        out.height[k] = lastRow + 1 - (row + piece.top[j]);
        out.hole[k] = bottom - 1 > height[c] ? bottom - 1 : hole[c];
        out.covered[k] = ((uint64_t{1} << (bottom - 1)) - 1) & ~((uint64_t{1} << height[c]) - 1);
    }
}

template <typename Term>
void PrefixSums(int32_t* sums, int32_t from, int32_t to, int32_t width, Term term)
{
    sums[0] = 0;
    for (int32_t x = 0; x < width; ++x)
        sums[x + 1] = sums[x] + (x >= from && x <= to ? term(x) : 0);
}

// Sum of the terms from..to, both included. Terms 5, 7, 2 give sums 0, 5, 12, 14, and the range
// 1..2 is 14 - 5 = 9. Ranges clamped to nothing on a narrow board give 0.
inline int32_t RangeSum(const int32_t* sums, int32_t from, int32_t to)
{
    return to < from ? 0 : sums[to + 1] - sums[from];
}

}  // namespace

void StandardDropScorer::Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t)
{
    width_ = shape.width;
    lastRow_ = shape.lastRow;
    // The second placement's bonus is fixed at that of no cleared row.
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
    // Kept for drops that cover no cell, which leave the hole counts as they are.
    rowPenalty_ = rowHoles_.Penalty();
    PrefixSums(columnSums_, 0, width_ - 1, width_, [&](int32_t x) { return StandardColumn(height_[x], hole_[x]); });
    PrefixSums(pairSums_, 1, width_ - 1, width_, [&](int32_t x) { return StandardPair(height_, x, width_); });
    PrefixSums(tripleSums_, 1, width_ - 2, width_, [&](int32_t x) { return StandardTriple(height_, x); });
    terms_ = columnSums_[width_] + pairSums_[width_] + tripleSums_[width_];
}

// A result at or below toBeat says only that the drop is no better; it need not be the drop's real
// score. The switch turns the piece's width into a template argument, so the column loops have a
// fixed count.
int32_t StandardDropScorer::Score(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat)
{
    switch (piece.last - piece.first) {
    case 0: return ScoreOfWidth<1>(piece, column, row, toBeat);
    case 1: return ScoreOfWidth<2>(piece, column, row, toBeat);
    case 2: return ScoreOfWidth<3>(piece, column, row, toBeat);
    default: return ScoreOfWidth<4>(piece, column, row, toBeat);
    }
}

template <int32_t K>
int32_t StandardDropScorer::ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat)
{
    RaisedColumns raised;
    Raise<K>(piece, column, row, lastRow_, height_, hole_, raised);
    const int32_t f = raised.first, l = raised.last, w = width_;
    // Raising columns f to l changes the pairs (x - 1, x) for x from f to l + 1 and the triples
    // centred on f - 1 to l + 1, clamped to those that exist. With f 3, l 4 and w 10 these are
    // pairs 3 to 5 and triples 2 to 5.
    const int32_t p0 = Max(f, 1), p1 = Min(l + 1, w - 1);
    const int32_t t0 = Max(f - 1, 1), t1 = Min(l + 1, w - 2);
    int32_t score = terms_ - RangeSum(columnSums_, f, l) - RangeSum(pairSums_, p0, p1) - RangeSum(tripleSums_, t0, t1);

    int32_t maxHeight = maxHeight_;
    uint64_t covered = 0;
    for (int32_t k = 0; k < K; ++k) {
        maxHeight = Max(maxHeight, raised.height[k]);
        covered |= raised.covered[k];
        score += StandardColumn(raised.height[k], raised.hole[k]);
    }
    int32_t rowPenalty = rowPenalty_;
    if (covered) {
        // The covered cells lie above the old tops: new holes, counted on top of the board's.
        RowHoleCounter rowHoles = rowHoles_;
        for (int32_t k = 0; k < K; ++k)
            rowHoles.Add(raised.covered[k]);
        rowPenalty = rowHoles.Penalty();
    }
    score += 100 * (lastRow_ + 1 - maxHeight) + rowPenalty + constant_;
    // The pair and triple terms left are penalties.
    if (score <= toBeat)
        return toBeat;

    // The pair and triple terms read neighbours from height_, so the raised heights stand there
    // until the sums are done. The early return above comes before this and has nothing to
    // restore.
    int32_t savedHeight[4];
    for (int32_t k = 0; k < K; ++k) {
        savedHeight[k] = height_[f + k];
        height_[f + k] = raised.height[k];
    }
    for (int32_t x = p0; x <= p1; ++x)
        score += StandardPair(height_, x, w);
    for (int32_t x = t0; x <= t1; ++x)
        score += StandardTriple(height_, x);
    // The next drop is scored against the base, so its heights must be back before returning.
    for (int32_t k = 0; k < K; ++k)
        height_[f + k] = savedHeight[k];
    return score;
}

template <bool Attack>
void OrvaneDropScorer<Attack>::Prepare(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared,
                                       int32_t lowestHeight)
{
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    const int32_t w = width_ = shape.width;
    lastRow_ = shape.lastRow;
    band_ = 3 * w - 1;
    rebase_ = lowestHeight >= 2 ? lowestHeight - 1 : 0;
    firstCleared_ = firstCleared;
    lowestHeight_ = lowestHeight;
    maxHeight_ = heightSum_ = holeSum_ = 0;
    for (int32_t x = 0; x < w; ++x) {
        raw_[x] = ColumnHeight(base.column[x]);
        rawHole_[x] = ColumnHeight(HolesBelowTop(base.column[x], raw_[x]));
        height_[x] = Max0(raw_[x] - rebase_);
        hole_[x] = Max0(rawHole_[x] - rebase_);
        maxHeight_ = Max(maxHeight_, raw_[x]);
        heightSum_ += height_[x];
        holeSum_ += hole_[x];
    }
    // Entry x of a Before array covers columns 0 to x - 1, and entry x of a From array columns x
    // to w - 1. Before[f] and From[l + 1] together thus leave out exactly the piece's columns. The
    // end entries are neutral values for a piece touching a wall.
    minBefore_[0] = INT_MAX;
    topHoleBefore_[0] = 0;
    for (int32_t x = 0; x < w; ++x) {
        minBefore_[x + 1] = Min(minBefore_[x], raw_[x]);
        topHoleBefore_[x + 1] = Max(topHoleBefore_[x], hole_[x]);
    }
    minFrom_[w] = INT_MAX;
    topHoleFrom_[w] = 0;
    for (int32_t x = w - 1; x >= 0; --x) {
        minFrom_[x] = Min(minFrom_[x + 1], raw_[x]);
        topHoleFrom_[x] = Max(topHoleFrom_[x + 1], hole_[x]);
    }
    topHole_ = topHoleBefore_[w];

    // Side cost and cover count only for columns holding the base's highest hole, so these arrays
    // are of use only while a drop leaves that level unchanged.
    sideBefore_[0] = coverBefore_[0] = 0;
    for (int32_t x = 0; x < w; ++x) {
        const bool top = topHole_ > 0 && hole_[x] == topHole_;
        sideBefore_[x + 1] = Max(sideBefore_[x], top ? OrvaneSide(k, height_, x, w) : 0);
        coverBefore_[x + 1] = Max(coverBefore_[x], top ? height_[x] - hole_[x] : 0);
    }
    sideFrom_[w] = coverFrom_[w] = 0;
    for (int32_t x = w - 1; x >= 0; --x) {
        const bool top = topHole_ > 0 && hole_[x] == topHole_;
        sideFrom_[x] = Max(sideFrom_[x + 1], top ? OrvaneSide(k, height_, x, w) : 0);
        coverFrom_[x] = Max(coverFrom_[x + 1], top ? height_[x] - hole_[x] : 0);
    }

    PrefixSums(bumpSums_, 1, w - 2, w, [&](int32_t x) { return OrvaneBump(raw_, x); });
    PrefixSums(stepSums_, 1, w - 1, w, [&](int32_t x) { return OrvaneStep(k, height_, x); });
    bumpTotal_ = bumpSums_[w];
    stepTotal_ = stepSums_[w];

    // Heights never exceed lastRow + 1.
    tallest_ = lastRow_ + 1;
    // First a histogram of the re-based heights, then running totals: how many columns are at most
    // v high, and the sum of their heights. Heights 2, 2, 5 give count 2 and sum 4 at v = 2, and
    // count 3 and sum 9 at v = 5.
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
int32_t OrvaneDropScorer<Attack>::Score(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat)
{
    switch (piece.last - piece.first) {
    case 0: return ScoreOfWidth<1>(piece, column, row, toBeat);
    case 1: return ScoreOfWidth<2>(piece, column, row, toBeat);
    case 2: return ScoreOfWidth<3>(piece, column, row, toBeat);
    default: return ScoreOfWidth<4>(piece, column, row, toBeat);
    }
}

// Works in three stages: totals that need no neighbours, a bound that may end the scoring early,
// and then the neighbour terms with the raised columns written into the member arrays.
template <bool Attack>
template <int32_t K>
int32_t OrvaneDropScorer<Attack>::ScoreOfWidth(const PieceColumns& piece, int32_t column, int32_t row,
                                               int32_t toBeat)
{
    const OrvaneConstants& k = Attack ? kOrvaneAttack : kOrvane;
    RaisedColumns raised;
    Raise<K>(piece, column, row, lastRow_, raw_, rawHole_, raised);
    const int32_t f = raised.first, l = raised.last, w = width_;
    const int32_t b0 = Max(f - 1, 1), b1 = Min(l + 1, w - 2);  // inner columns whose bump changes
    const int32_t s0 = Max(f, 1), s1 = Min(l + 1, w - 1);      // pairs whose step changes
    const int32_t e0 = Max(f - 1, 0), e1 = Min(l + 1, w - 1);  // columns whose side cost changes

    OrvaneTotals t{};
    t.bumpPoints = bumpTotal_ - RangeSum(bumpSums_, b0, b1);
    t.stepSum = stepTotal_ - RangeSum(stepSums_, s0, s1);
    t.heightSum = heightSum_;
    t.holeSum = holeSum_;
    t.maxHeight = maxHeight_;
    // Starts from the columns the piece leaves alone; the loop below brings in its own.
    t.topHole = Max(topHoleBefore_[f], topHoleFrom_[l + 1]);
    int32_t minHeight = Min(minBefore_[f], minFrom_[l + 1]);

    int32_t newHeight[4], newHole[4];
    for (int32_t n = 0; n < K; ++n) {
        const int32_t c = f + n;
        newHeight[n] = Max0(raised.height[n] - rebase_);
        newHole[n] = Max0(raised.hole[n] - rebase_);
        t.heightSum += newHeight[n] - height_[c];
        t.holeSum += newHole[n] - hole_[c];
        t.maxHeight = Max(t.maxHeight, raised.height[n]);
        t.topHole = Max(t.topHole, newHole[n]);
        minHeight = Min(minHeight, raised.height[n]);
    }
    t.lowestShift = OrvaneLowestShift(minHeight, lowestHeight_);
    // The terms left are all penalties (spread too is never negative), every
    // step costing at least 4: a drop that cannot beat the best even without
    // them is not scored further.
    OrvaneTotals bound = t;
    bound.spread = bound.coverPenalty = bound.holeSide = 0;
    // One least step cost for each pair taken out of stepSum above: a piece two columns wide in
    // mid-board changes three pairs.
    bound.stepSum += k.stepCost[0] * (s1 - s0 + 1);
    if (OrvaneScore<Attack>(bound, w, firstCleared_, 0) <= toBeat)
        return toBeat;

    // Raw height, re-based height and hole of each column under the piece, put back before the
    // final return.
    int32_t saved[4][3];
    for (int32_t n = 0; n < K; ++n) {
        const int32_t c = f + n;
        saved[n][0] = raw_[c];
        saved[n][1] = height_[c];
        saved[n][2] = hole_[c];
        raw_[c] = raised.height[n];
        height_[c] = newHeight[n];
        hole_[c] = newHole[n];
    }
    for (int32_t x = b0; x <= b1; ++x)
        t.bumpPoints += OrvaneBump(raw_, x);
    // The walls are not part of bumpTotal_, so they are added whole, once height_ holds the raised
    // columns.
    t.bumpPoints += OrvaneWalls(height_, w);
    for (int32_t x = s0; x <= s1; ++x)
        t.stepSum += OrvaneStep(k, height_, x);

    if (t.topHole > 0) {
        // Holes only rise under a piece, so away from it only the board's own top holes can count.
        int32_t holeCover = 0;
        // If the piece made a higher hole, the base's top holes no longer count and the prepared
        // values are left out. Otherwise they stand for the columns outside e0..e1; those inside
        // are computed anew, as the side cost also depends on a neighbour's height.
        if (t.topHole == topHole_) {
            t.holeSide = Max(sideBefore_[e0], sideFrom_[e1 + 1]);
            holeCover = Max(coverBefore_[e0], coverFrom_[e1 + 1]);
        }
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
    const int32_t high = Min(DivSmall(t.heightSum + band_, w), tallest_);
    // The tables describe the base, while the limits come from the new sum. With w 10 and sum 40,
    // high is 69 / 10 = 6 and low is 10 / 10 = 1, the same split as in OrvaneFamily.
    int32_t nHigh = w - countUpTo_[high];
    int32_t hHigh = sumUpTo_[tallest_] - sumUpTo_[high];
    const int32_t lowBound = t.heightSum - band_;
    // No height is negative, so a bound of 0 or less leaves no low column; -1 also makes the
    // comparisons below fail.
    const int32_t low = lowBound > 0 ? Min(DivSmall(lowBound - 1, w), tallest_) : -1;
    int32_t nLow = low >= 0 ? countUpTo_[low] : 0;
    int32_t hLow = low >= 0 ? sumUpTo_[low] : 0;
    // Moves the piece's columns from their old class to their new one. With high 6, a column going
    // from 5 to 8 adds 1 to nHigh and 8 to hHigh.
    for (int32_t n = 0; n < K; ++n) {
        const int32_t before = saved[n][1], after = height_[f + n];
        nHigh += (after > high) - (before > high);
        hHigh += (after > high ? after : 0) - (before > high ? before : 0);
        nLow += (after <= low) - (before <= low);
        hLow += (after <= low ? after : 0) - (before <= low ? before : 0);
    }
    // OrvaneSpread takes sums of height * w, so the plain height sums are scaled here.
    t.spread = OrvaneSpread(nHigh, hHigh * w, nLow, hLow * w, t.heightSum, band_);

    for (int32_t n = 0; n < K; ++n) {
        const int32_t c = f + n;
        raw_[c] = saved[n][0];
        height_[c] = saved[n][1];
        hole_[c] = saved[n][2];
    }
    return OrvaneScore<Attack>(t, w, firstCleared_, 0);
}

// The member templates are defined in this file, so both variants are instantiated here for
// callers elsewhere to link to.
template class OrvaneDropScorer<false>;
template class OrvaneDropScorer<true>;
