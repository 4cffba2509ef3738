// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "ai/column_eval.h"
#include "ai/column_grid.h"
#include "ai/drop_scorer.h"
#include "ai/linear_drop_scorer.h"
#include "engine/settings.h"
#include "random_positions.h"

namespace {

// The search bounds first placements the incremental way for every scorer that has a BoundAfterLock.
template <typename Scorer>
constexpr bool kBoundsAfterALock =
    requires(const Scorer& s, const ColumnGrid& g, int32_t& b) { s.BoundAfterLock(g, 0, 0, b); };
static_assert(kBoundsAfterALock<StandardDropScorer> && kBoundsAfterALock<OrvaneDropScorer<false>> &&
              kBoundsAfterALock<OrvaneDropScorer<true>> && !kBoundsAfterALock<LinearDropScorer>);

class DropScorers : public ::testing::Test {
protected:
    void SetUp() override { theSettings = Settings{}; }
    void TearDown() override { theSettings = Settings{}; }
};

// A board as a first placement leaves it: a random stack, its spawn zone
// empty; false for one with full rows.
bool RandomBoard(std::mt19937& rng, int n, GridShape& shape, ColumnGrid& grid)
{
    CBoard board = RandomPosition(rng, n % 2 ? Stack::NearlyFullRows : Stack::Any);
    for (int r = 0; r < kSpawnRows; ++r)
        for (int c = 0; c < kGridCols; ++c)
            board.grid[r][c] = 0;
    shape = ShapeOf(board, theSettings.Width);
    ToColumns(board, shape, grid);
    return ClearFullRows(grid, shape, shape.rows) == 0;
}

// An empty board `width` columns wide and 20 high, column c stacked to height(c).
template <typename Height>
void StackedBoard(int width, Height height, GridShape& shape, ColumnGrid& grid)
{
    theSettings.Width = width;
    theSettings.Height = 20;
    CBoard board{};
    board.SetDimensions();
    board.ClearGrid();
    for (int c = 0; c < width; ++c)
        for (int k = 0; k < height(c); ++k)
            board.grid[board.lastRow - k][c] = 1;
    shape = ShapeOf(board, width);
    ToColumns(board, shape, grid);
}

template <typename Scorer>
void ExpectScores(Scorer& scorer, const PieceColumns& piece, int column, int rest, int32_t exact, const char* name,
                  int n)
{
    // Exact whenever the drop can beat the bar, and never above a bar it cannot beat.
    EXPECT_EQ(scorer.Score(piece, column, rest, INT32_MIN), exact) << name << " case " << n;
    EXPECT_EQ(scorer.Score(piece, column, rest, exact - 1), exact) << name << " case " << n;
    EXPECT_LE(scorer.Score(piece, column, rest, exact), exact) << name << " case " << n;
}

// Every drop from the spawn zone that completes no row and keeps the game
// going, on boards as a first placement leaves them, scored against the
// column evaluators on the locked grid; the board's bound is above them all.
TEST_F(DropScorers, ScoreAsTheColumnEvaluatorsOnTheLockedGrid)
{
    std::mt19937 rng(31);
    StandardDropScorer standard;
    OrvaneDropScorer<false> orvane;
    OrvaneDropScorer<true> attack;
    // Linear weights of either sign, each feature now and then left out.
    std::uniform_real_distribution<double> weight(-1.0, 1.0);
    for (int n = 0; n < 300; ++n) {
        LinearWeights w{};
        for (double& x : w)
            x = rng() % 4 == 0 ? 0.0 : weight(rng);
        const LinearEvaluator evaluator(w);
        LinearDropScorer linear(evaluator);
        GridShape shape;
        ColumnGrid base;
        if (!RandomBoard(rng, n, shape, base))
            continue;
        const int32_t first = static_cast<int32_t>(rng() % 5);
        // Mostly the lowest column of the board itself, as when the live board clears no row.
        int32_t lowest = shape.lastRow + 1;
        for (int c = 0; c < shape.width; ++c)
            lowest = std::min(lowest, ColumnHeight(base.column[c]));
        if (rng() % 3 == 0)
            lowest = static_cast<int32_t>(rng() % (shape.lastRow + 2));
        standard.Prepare(base, shape, first, lowest);
        orvane.Prepare(base, shape, first, lowest);
        attack.Prepare(base, shape, first, lowest);
        linear.Prepare(base, shape, first, lowest);
        for (int type = 0; type < kPieceTypeCount; ++type) {
            int widest = 0;
            for (int rotation = 0; rotation < 4; ++rotation)
                widest = std::max(widest, ColumnsOf(type, rotation).last - ColumnsOf(type, rotation).first + 1);
            const int32_t bounds[4] = {standard.Bound(widest), orvane.Bound(widest), attack.Bound(widest),
                                       linear.Bound(widest)};
            for (int rotation = 0; rotation < 4; ++rotation) {
                const PieceColumns& piece = ColumnsOf(type, rotation);
                for (int column = -piece.first; column + piece.last < shape.width; ++column) {
                    const int rest = DropRow(base, shape, piece, column, 0);
                    ColumnGrid locked = base;
                    const uint64_t touched = LockPiece(locked, shape, piece, column, rest);
                    ColumnGrid cleared = locked;
                    if (ClearFullRows(cleared, shape, touched) > 0 || rest + piece.highest < kSpawnRows)
                        continue;
                    const int32_t exact[4] = {
                        ColumnEvaluateStandard(locked, shape, first, 0, lowest),
                        ColumnEvaluateOrvane(locked, shape, first, 0, lowest),
                        ColumnEvaluateOrvaneAttack(locked, shape, first, 0, lowest),
                        evaluator.Score(locked.column, shape.width, shape.lastRow + 1 - kSpawnRows, first, 0, lowest)};
                    ExpectScores(standard, piece, column, rest, exact[0], "standard", n);
                    ExpectScores(orvane, piece, column, rest, exact[1], "Orvane", n);
                    ExpectScores(attack, piece, column, rest, exact[2], "Orvane attack", n);
                    ExpectScores(linear, piece, column, rest, exact[3], "linear", n);
                    for (int e = 0; e < 4; ++e)
                        EXPECT_GE(bounds[e], exact[e]) << "bound of evaluator " << e << ", case " << n;
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// The Orvane scorers tell at once which drops of an orientation get past
// the early stop: never one that beats the bar is left out, nor one that
// gets past the early stop, and at a bar near the drops' scores many are.
TEST_F(DropScorers, OrvaneDropsLeftOutAtOnceCannotBeatTheBar)
{
    std::mt19937 rng(53);
    OrvaneDropScorer<false> orvane;
    OrvaneDropScorer<true> attack;
    const auto beating = [](auto& scorer, const PieceColumns& p, int from, int to, int32_t bar) -> uint32_t {
        switch (p.last - p.first) {
        case 0: return scorer.template Beating<1>(p, from, to, bar);
        case 1: return scorer.template Beating<2>(p, from, to, bar);
        case 2: return scorer.template Beating<3>(p, from, to, bar);
        default: return scorer.template Beating<4>(p, from, to, bar);
        }
    };
    int beats = 0, leftOut = 0, drops = 0;
    for (int n = 0; n < 150; ++n) {
        GridShape shape;
        ColumnGrid base;
        if (!RandomBoard(rng, n, shape, base))
            continue;
        const int32_t first = static_cast<int32_t>(rng() % 5);
        const int32_t lowest = static_cast<int32_t>(rng() % (shape.lastRow + 2));
        orvane.Prepare(base, shape, first, lowest);
        attack.Prepare(base, shape, first, lowest);
        for (int type = 0; type < kPieceTypeCount; ++type) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                const PieceColumns& piece = ColumnsOf(type, rotation);
                const int from = -piece.first, to = shape.width - 1 - piece.last;
                // The exact scores of the drops that complete no row; INT_MIN for the others.
                int32_t exact[2][kGridCols + 3];
                for (int column = from; column <= to; ++column) {
                    const int rest = DropRow(base, shape, piece, column, 0);
                    ColumnGrid locked = base;
                    const uint64_t touched = LockPiece(locked, shape, piece, column, rest);
                    ColumnGrid cleared = locked;
                    const bool clears = ClearFullRows(cleared, shape, touched) > 0;
                    exact[0][column - from] = clears ? INT_MIN : ColumnEvaluateOrvane(locked, shape, first, 0, lowest);
                    exact[1][column - from] =
                        clears ? INT_MIN : ColumnEvaluateOrvaneAttack(locked, shape, first, 0, lowest);
                }
                for (int e = 0; e < 2; ++e) {
                    // Each drop's score less one, the bar it only just beats.
                    for (int d = 0; d <= to - from; ++d) {
                        if (exact[e][d] == INT_MIN)
                            continue;
                        const int32_t bar = exact[e][d] - 1;
                        const uint32_t set =
                            e == 0 ? beating(orvane, piece, from, to, bar) : beating(attack, piece, from, to, bar);
                        for (int i = 0; i <= to - from; ++i) {
                            if (exact[e][i] == INT_MIN)
                                continue;
                            ++drops;
                            if (exact[e][i] > bar) {
                                ++beats;
                                EXPECT_TRUE(set >> i & 1) << "evaluator " << e + 1 << ", case " << n << ", type "
                                                          << type << " rotation " << rotation << " at " << from + i;
                            } else if (!(set >> i & 1)) {
                                // Left out only where the early stop would end its scoring.
                                ++leftOut;
                                const int column = from + i, rest = DropRow(base, shape, piece, column, 0);
                                EXPECT_EQ(e == 0 ? orvane.Score(piece, column, rest, bar)
                                                 : attack.Score(piece, column, rest, bar),
                                          bar)
                                    << "evaluator " << e + 1 << ", case " << n << ", type " << type << " rotation "
                                    << rotation << " at " << column;
                            }
                        }
                        if (HasFailure())
                            return;
                    }
                }
            }
        }
    }
    EXPECT_GT(beats, 1000);
    EXPECT_GT(leftOut, (drops - beats) / 4);
}

// A first placement's bound from the live board's terms and the columns the
// piece changed is the bound of the whole board, wherever the piece locks;
// where it fills a hole the long way is asked for.
TEST_F(DropScorers, BoundAfterALockIsTheBoundOfTheWholeBoard)
{
    std::mt19937 rng(47);
    StandardDropScorer standard[2];
    OrvaneDropScorer<false> orvane[2];
    OrvaneDropScorer<true> attack[2];
    int filled = 0, compared = 0;
    for (int n = 0; n < 200; ++n) {
        GridShape shape;
        ColumnGrid live;
        if (!RandomBoard(rng, n, shape, live))
            continue;
        const int32_t lowest = static_cast<int32_t>(rng() % (shape.lastRow + 2));
        const int32_t widest = 1 + static_cast<int32_t>(rng() % 4);
        standard[0].PrepareLive(live, shape, lowest, widest);
        orvane[0].PrepareLive(live, shape, lowest, widest);
        attack[0].PrepareLive(live, shape, lowest, widest);
        const int type = static_cast<int>(rng() % kPieceTypeCount);
        for (int rotation = 0; rotation < 4; ++rotation) {
            const PieceColumns& piece = ColumnsOf(type, rotation);
            for (int column = -piece.first; column + piece.last < shape.width; ++column) {
                // Resting on the stacks, and anywhere else it fits: in the air or under an overhang.
                for (int row = 0; row + piece.lowest <= shape.lastRow; ++row) {
                    if (!PieceFits(live, shape, piece, column, row))
                        continue;
                    ColumnGrid after = live;
                    const uint64_t touched = LockPiece(after, shape, piece, column, row);
                    ColumnGrid cleared = after;
                    if (ClearFullRows(cleared, shape, touched) > 0)
                        continue;
                    standard[1].PrepareBound(after, shape, 0, lowest);
                    orvane[1].PrepareBound(after, shape, 0, lowest);
                    attack[1].PrepareBound(after, shape, 0, lowest);
                    const int32_t whole[3] = {standard[1].Bound(widest), orvane[1].Bound(widest),
                                              attack[1].Bound(widest)};
                    int32_t bound[3] = {};
                    const int a = column + piece.first, b = column + piece.last;
                    const bool after3[3] = {standard[0].BoundAfterLock(after, a, b, bound[0]),
                                            orvane[0].BoundAfterLock(after, a, b, bound[1]),
                                            attack[0].BoundAfterLock(after, a, b, bound[2])};
                    for (int e = 0; e < 3; ++e) {
                        if (!after3[e]) {
                            ++filled;
                            continue;
                        }
                        ++compared;
                        EXPECT_EQ(bound[e], whole[e]) << "evaluator " << e << ", case " << n << ", type " << type
                                                      << " rotation " << rotation << " at " << column << ", " << row;
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
    // Both ways were taken.
    EXPECT_GT(filled, 0);
    EXPECT_GT(compared, 1000);
}

// Over a pit, the lock raises the board's lowest columns, and the highest
// lowest column a window leaves uncovered depends on which of the lock's own
// columns that window covers: on narrow and wide boards, with a pit of each
// width at each place and for every width of the next piece, the bound after
// each drop is the whole board's.
TEST_F(DropScorers, BoundAfterALockOverAPitIsTheBoundOfTheWholeBoard)
{
    OrvaneDropScorer<false> orvane[2];
    OrvaneDropScorer<true> attack[2];
    int compared = 0;
    for (const int width : {4, 5, 10}) {
        for (int pit = 1; pit <= 4; ++pit) {
            for (int at = 0; at + pit <= width; ++at) {
                // The pit's floor steps, so that the lock's columns end at different heights.
                GridShape shape;
                ColumnGrid live;
                StackedBoard(width, [&](int c) { return c >= at && c < at + pit ? (c - at) % 2 : 6; }, shape, live);
                for (int widest = 1; widest <= std::min(width, 4); ++widest) {
                    orvane[0].PrepareLive(live, shape, 0, widest);
                    attack[0].PrepareLive(live, shape, 0, widest);
                    for (int type = 0; type < kPieceTypeCount; ++type) {
                        for (int rotation = 0; rotation < 4; ++rotation) {
                            const PieceColumns& piece = ColumnsOf(type, rotation);
                            for (int column = -piece.first; column + piece.last < width; ++column) {
                                ColumnGrid after = live;
                                const uint64_t touched =
                                    LockPiece(after, shape, piece, column, DropRow(live, shape, piece, column, 0));
                                ColumnGrid cleared = after;
                                if (ClearFullRows(cleared, shape, touched) > 0)
                                    continue;
                                orvane[1].PrepareBound(after, shape, 0, 0);
                                attack[1].PrepareBound(after, shape, 0, 0);
                                int32_t bound[2] = {};
                                const int a = column + piece.first, b = column + piece.last;
                                ASSERT_TRUE(orvane[0].BoundAfterLock(after, a, b, bound[0]));
                                ASSERT_TRUE(attack[0].BoundAfterLock(after, a, b, bound[1]));
                                ++compared;
                                EXPECT_EQ(bound[0], orvane[1].Bound(widest))
                                    << "Orvane, width " << width << ", pit " << pit << " at " << at << ", widest "
                                    << widest << ", type " << type << " rotation " << rotation << " at " << column;
                                EXPECT_EQ(bound[1], attack[1].Bound(widest))
                                    << "Orvane attack, width " << width << ", pit " << pit << " at " << at
                                    << ", widest " << widest << ", type " << type << " rotation " << rotation
                                    << " at " << column;
                                if (HasFailure())
                                    return;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

// A wall's step is won back only by a drop that covers the wall column
// itself: on stacks that step down or up at either wall, next to a wall and
// one column in, the Orvane bounds stay above every drop's score.
TEST_F(DropScorers, OrvaneBoundsHoldAtTheWalls)
{
    // Heights of the two columns at each wall (wall column first), the rest at 5.
    const int profiles[][2] = {{0, 6}, {6, 0}, {1, 4}, {0, 9}, {9, 9}, {3, 0}};
    OrvaneDropScorer<false> orvane;
    OrvaneDropScorer<true> attack;
    int drops = 0;
    for (const int width : {4, 6, 10}) {
        for (const auto& left : profiles) {
            for (const auto& right : profiles) {
                GridShape shape;
                ColumnGrid base;
                StackedBoard(
                    width,
                    [&](int c) {
                        return c == 0 ? left[0] : c == 1 ? left[1] : c == width - 1 ? right[0]
                                                         : c == width - 2 ? right[1] : 5;
                    },
                    shape, base);
                for (const int32_t lowest : {0, 1, 4}) {
                    orvane.Prepare(base, shape, 0, lowest);
                    attack.Prepare(base, shape, 0, lowest);
                    for (int type = 0; type < kPieceTypeCount; ++type) {
                        int widest = 0;
                        for (int rotation = 0; rotation < 4; ++rotation)
                            widest = std::max(widest, ColumnsOf(type, rotation).last - ColumnsOf(type, rotation).first + 1);
                        const int32_t bounds[2] = {orvane.Bound(widest), attack.Bound(widest)};
                        for (int rotation = 0; rotation < 4; ++rotation) {
                            const PieceColumns& piece = ColumnsOf(type, rotation);
                            for (int column = -piece.first; column + piece.last < width; ++column) {
                                const int rest = DropRow(base, shape, piece, column, 0);
                                ColumnGrid locked = base;
                                const uint64_t touched = LockPiece(locked, shape, piece, column, rest);
                                ColumnGrid cleared = locked;
                                if (ClearFullRows(cleared, shape, touched) > 0)
                                    continue;
                                ++drops;
                                EXPECT_GE(bounds[0], ColumnEvaluateOrvane(locked, shape, 0, 0, lowest))
                                    << "Orvane, width " << width << ", type " << type << " rotation " << rotation
                                    << " at " << column;
                                EXPECT_GE(bounds[1], ColumnEvaluateOrvaneAttack(locked, shape, 0, 0, lowest))
                                    << "Orvane attack, width " << width << ", type " << type << " rotation "
                                    << rotation << " at " << column;
                                if (HasFailure())
                                    return;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(drops, 1000);
}

// The bound from a cleared board's heights is never below its score, on
// boards as the clearing drops of the next piece leave them.
TEST_F(DropScorers, WholeBoundsAreAtLeastTheScoresOfClearedBoards)
{
    std::mt19937 rng(53);
    int cleared = 0;
    for (int n = 0; n < 300; ++n) {
        CBoard board = RandomPosition(rng, Stack::NearlyFullRows);
        for (int r = 0; r < kSpawnRows; ++r)
            for (int c = 0; c < kGridCols; ++c)
                board.grid[r][c] = 0;
        const GridShape shape = ShapeOf(board, theSettings.Width);
        ColumnGrid base;
        ToColumns(board, shape, base);
        const int32_t first = ClearFullRows(base, shape, shape.rows);
        const int32_t lowest = static_cast<int32_t>(rng() % (shape.lastRow + 2));
        const int type = static_cast<int>(rng() % kPieceTypeCount);
        for (int rotation = 0; rotation < 4; ++rotation) {
            const PieceColumns& piece = ColumnsOf(type, rotation);
            for (int column = -piece.first; column + piece.last < shape.width; ++column) {
                ColumnGrid after = base;
                const uint64_t touched = LockPiece(after, shape, piece, column, DropRow(base, shape, piece, column, 0));
                const int32_t second = ClearFullRows(after, shape, touched);
                if (second == 0)
                    continue;
                ++cleared;
                EXPECT_GE(StandardDropScorer::WholeBound(after, shape, first, second, lowest),
                          StandardDropScorer::Whole(after, shape, first, second, lowest))
                    << "standard, case " << n;
                EXPECT_GE(OrvaneDropScorer<false>::WholeBound(after, shape, first, second, lowest),
                          OrvaneDropScorer<false>::Whole(after, shape, first, second, lowest))
                    << "Orvane, case " << n;
                EXPECT_GE(OrvaneDropScorer<true>::WholeBound(after, shape, first, second, lowest),
                          OrvaneDropScorer<true>::Whole(after, shape, first, second, lowest))
                    << "Orvane attack, case " << n;
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GT(cleared, 100);
}

}  // namespace
