// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cassert>
#include <cstdint>
#include <cstring>

#include "ai/column_grid.h"
#include "ai/score_terms.h"

// What every drop scorer shares (see drop_scorer.h for their contract): the
// switch from a piece's width to a scorer's loops of that width, and the
// range sums, prefix sums and window maxima their terms are kept in. A scorer
// derives from DropScorer<Itself>, declares it a friend and gives Prepare,
// ScoreOfWidth<K> (K = 1 to 4 columns), Bound and Whole; PrepareBound is
// Prepare unless the scorer's bound needs less. A scorer that keeps the
// live board's terms (PrepareLive) gives BoundAfterLockOf<K> and so has
// BoundAfterLock. The evaluator it scores
// takes one row in the search's table of drop scorers (placement_search.cpp).
template <typename Scorer>
class DropScorer {
public:
    int32_t Score(const PieceColumns& piece, int32_t column, int32_t row, int32_t toBeat)
    {
        Scorer& self = static_cast<Scorer&>(*this);
        assert(column + piece.first >= 0 && column + piece.last < self.width_);
        switch (piece.last - piece.first) {
        case 0: return self.template ScoreOfWidth<1>(piece, column, row, toBeat);
        case 1: return self.template ScoreOfWidth<2>(piece, column, row, toBeat);
        case 2: return self.template ScoreOfWidth<3>(piece, column, row, toBeat);
        default: return self.template ScoreOfWidth<4>(piece, column, row, toBeat);
        }
    }
    void PrepareBound(const ColumnGrid& base, const GridShape& shape, int32_t firstCleared, int32_t lowestHeight)
    {
        static_cast<Scorer&>(*this).Prepare(base, shape, firstCleared, lowestHeight);
    }
    // Only where the scorer gives BoundAfterLockOf: the search takes the
    // incremental way for every scorer with a BoundAfterLock. (A template,
    // so that the constraint is checked where it is used, on the complete
    // scorer.)
    template <typename Self = Scorer>
        requires requires(const Self& s, const ColumnGrid& g, int32_t& b) { s.template BoundAfterLockOf<1>(g, 0, b); }
    bool BoundAfterLock(const ColumnGrid& after, int32_t first, int32_t last, int32_t& bound) const
    {
        const Self& self = static_cast<const Self&>(*this);
        switch (last - first) {
        case 0: return self.template BoundAfterLockOf<1>(after, first, bound);
        case 1: return self.template BoundAfterLockOf<2>(after, first, bound);
        case 2: return self.template BoundAfterLockOf<3>(after, first, bound);
        default: return self.template BoundAfterLockOf<4>(after, first, bound);
        }
    }
};

// The columns a resting piece changes: their new heights and topmost holes,
// and the cells it newly covers without filling (the standard evaluator counts
// holes per row).
struct RaisedColumns {
    int32_t first, last;  // board columns
    int32_t height[4];
    int32_t hole[4];
    uint64_t covered[4];
};

namespace drop_scorer {

using namespace score_terms;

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
        const int32_t bottom = lastRow + 1 - (row + piece.bottom[j]);
        out.height[k] = lastRow + 1 - (row + piece.top[j]);
        out.hole[k] = bottom - 1 > height[c] ? bottom - 1 : hole[c];
        out.covered[k] = ((uint64_t{1} << (bottom - 1)) - 1) & ~((uint64_t{1} << height[c]) - 1);
    }
}

template <typename Term>
inline void PrefixSums(int32_t* sums, int32_t from, int32_t to, int32_t width, Term term)
{
    sums[0] = 0;
    for (int32_t x = 0; x < width; ++x)
        sums[x + 1] = sums[x] + (x >= from && x <= to ? term(x) : 0);
}

inline int32_t RangeSum(const int32_t* sums, int32_t from, int32_t to)
{
    return to < from ? 0 : sums[to + 1] - sums[from];
}

// Eight drops valued at once: each search variant compiles these with the
// vector instructions of its target. The terms of one drop and of a run of
// drops are written once, for a value type that is either int32_t or Lanes.
inline constexpr int32_t kLanes = 8;
using Lanes = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

using score_terms::Max;
using score_terms::Max0;
using score_terms::Min;
inline Lanes Min(Lanes a, Lanes b) { return a < b ? a : b; }
inline Lanes Max(Lanes a, Lanes b) { return a > b ? a : b; }
inline Lanes Max0(Lanes v) { return Max(v, Lanes{}); }

// The value at p, or the values from p on, one in each lane; v the same in every lane.
template <typename V>
inline V At(const int32_t* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V>
inline V Splat(int32_t v)
{
    return V{} + v;
}

// Bit i set for each lane i that is all ones.
inline uint32_t LaneBits(Lanes set)
{
    uint32_t bits = 0;
    for (int32_t i = 0; i < kLanes; ++i)
        bits |= static_cast<uint32_t>(set[i] & 1) << i;
    return bits;
}

// A term's changes over a short run of columns, summed over any range of them.
struct TermChanges {
    int32_t from = 0, to = -1;
    int32_t sums[kGridCols + 1];  // sums[i]: the changes of columns from to from + i - 1

    template <typename Change>
    void Over(int32_t lo, int32_t hi, Change change)
    {
        from = lo;
        to = hi;
        sums[0] = 0;
        for (int32_t x = lo; x <= hi; ++x)
            sums[x - lo + 1] = sums[x - lo] + change(x);
    }
    int32_t Total() const { return to < from ? 0 : sums[to - from + 1]; }
    int32_t In(int32_t lo, int32_t hi) const
    {
        lo = lo > from ? lo : from;
        hi = hi < to ? hi : to;
        return hi < lo ? 0 : sums[hi - from + 1] - sums[lo - from];
    }
};

// The best of a value over the windows before and from each one, 0 at the least.
struct WindowMaxima {
    int32_t before[kGridCols + 2], from[kGridCols + 2];

    // Windows lo to hi count; the others have no value.
    template <typename Value>
    void Of(int32_t windows, int32_t lo, int32_t hi, Value value)
    {
        before[0] = 0;
        for (int32_t f = 0; f < windows; ++f)
            before[f + 1] = f >= lo && f <= hi ? Max(before[f], value(f)) : before[f];
        from[windows] = from[windows + 1] = 0;
        for (int32_t f = windows - 1; f >= 0; --f)
            from[f] = f >= lo && f <= hi ? Max(from[f + 1], value(f)) : from[f + 1];
    }
};

}  // namespace drop_scorer
