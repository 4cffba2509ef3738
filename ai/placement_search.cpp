// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/placement_search.h"

#include <algorithm>
#include <bit>
#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include <cstdlib>
#include <cstring>

#include "ai/column_eval.h"
#include "ai/column_grid.h"
#include "ai/drop_scorer.h"
#include "ai/evaluator.h"
#include "ai/linear_drop_scorer.h"
#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "engine/settings.h"

// Set, KRAVONA_SEARCH_ENTRY names the one CPU variant's entry that this
// compilation defines (see the entries at the end); 1 also defines the rest.
#ifdef KRAVONA_SEARCH_ENTRY
#define KRAVONA_SEARCH_DEFINES(entry) (KRAVONA_SEARCH_ENTRY == (entry))
#else
#define KRAVONA_SEARCH_DEFINES(entry) 1
#endif

#if KRAVONA_SEARCH_DEFINES(1)
EvaluatorKind SearchEvaluatorKind(const CBoard& live)
{
    const EvaluatorKind kind = EvaluatorKindOf(theSettings.EvalueateType);
    // The board's TopFilledRow() < 10, read eight cells at a time.
    if (kind == EvaluatorKind::kOrvaneAttack && !PluginSlots[2].loaded &&
        (live.lastRow + 1 < 10 || AnyFilledAbove(live, theSettings.Width, 10)))
        return EvaluatorKind::kOrvane;
    return kind;
}

int32_t LowestHeight(const CBoard& live)
{
    int32_t lowest = 0;
    bool first = true;
    for (int32_t c = 0; c < theSettings.Width; ++c) {
        int32_t r = 0;
        while (r <= live.lastRow && !live.grid[r][c])
            ++r;
        if (r > live.lastRow)
            return 0;
        const int32_t h = live.lastRow + 1 - r;
        if (first || h < lowest)
            lowest = h;
        first = false;
    }
    return lowest;
}
#endif

// The search works on column grids with the board's rules, so it finds the
// plan the board copies would, with the same random draws: those are only
// counted and made at the end, since no evaluator looks at the drawn pieces.
//
// Evaluators it can bound (the built-in ones and the linear evaluator, each
// with a drop scorer that re-scores only what a drop changes) are searched
// best first: every first placement is made, its board gets an upper bound on
// the score of any drop of the next piece that clears no row, and the boards are searched in
// the order of their bounds. A board whose bound cannot beat the best pair so
// far is passed over except for its clearing drops, which are always scored.
// Scores are compared with the first placement's place in the board's order
// as the tie rule, so the earliest of equal scores wins as before. Rotation
// codes whose cells equal those of an earlier code are searched once: their
// scores are equal and come later.
//
// Evaluators the search cannot bound (plug-ins, grid scorers) are called for
// every pair, in the board's order: a plug-in may count its calls.
namespace {

constexpr int32_t kNoScore = -100000;
constexpr int32_t kMaxFirstPlacements = 4 * kGridCols;

// The best pair so far. `index` is the first placement's place in the board's
// order; a later one needs a greater score, an earlier one an equal score.
struct Best {
    int32_t score = kNoScore;
    int32_t index = -1;  // nothing replaces the start with an equal score
    MovePlan plan{0, 0};

    int32_t ToBeat(int32_t first) const { return first < index ? score - 1 : score; }
    void Consider(int32_t s, int32_t first, MovePlan p)
    {
        if (s > ToBeat(first)) {
            score = s;
            index = first;
            plan = p;
        }
    }
};

// How many of the codes 0 to `code` - 1 that fitted share the cells of
// `code`; -1 in `cells` marks a code that did not fit.
int32_t EarlierCodeWithCells(const int32_t (&cells)[4], int32_t code)
{
    for (int32_t k = 0; k < code; ++k)
        if (cells[k] == cells[code])
            return k;
    return -1;
}

// Rows by their empty cells (or any bits), counted in bit slices across the
// columns: exact up to 2^Planes - 1, beyond that only marked in `more`.
template <int32_t Planes>
struct RowCounts {
    uint64_t plane[Planes] = {};
    uint64_t more = 0;

    void Add(uint64_t bits)
    {
        for (int32_t k = 0; k < Planes; ++k) {
            const uint64_t carry = plane[k] & bits;
            plane[k] ^= bits;
            bits = carry;
        }
        more |= bits;
    }
    // Rows counted at most 2^(Planes - 1) times.
    uint64_t AtMostHalf() const
    {
        uint64_t below = 0;
        for (int32_t k = 0; k + 1 < Planes; ++k)
            below |= plane[k];
        return ~more & ~(plane[Planes - 1] & below);
    }
};

// The next piece's turns at the spawn point. The spawn zone is empty whenever
// the next piece enters, so only the walls stop a turn or a slide there, and
// the same turns serve every board of the search.
struct SpawnTurns {
    const PieceColumns* columns[4];
    int32_t from[4], to[4];  // columns the piece slides between
    int32_t repeats[4];      // codes (itself included) with its cells; 0 for a code not searched
    int32_t drops = 0;       // all drops of all codes that turn
    int32_t widest = 0;      // columns of the widest orientation searched
    int32_t searched[4];     // the codes searched, in order
    int32_t searchedCount = 0;
};

constexpr ColumnGrid kEmptyGrid{};

// The turns of a piece standing at `column` in the spawn rows of a board
// whose spawn zone is empty.
SpawnTurns SpawnTurnsOf(int32_t type, int32_t startRotation, int32_t column, int32_t row, const GridShape& shape)
{
    SpawnTurns s{};
    int32_t cells[4] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < 4; ++i) {
        int32_t rotation = startRotation;
        if (!ApplyRotationCode(kEmptyGrid, shape, type, rotation, column, row, i))
            continue;
        const PieceColumns& p = ColumnsOf(type, rotation);
        cells[i] = p.cells;
        const int32_t count = shape.width - (p.last - p.first);
        s.drops += count;
        if (const int32_t same = EarlierCodeWithCells(cells, i); same >= 0) {
            ++s.repeats[same];
            continue;
        }
        s.columns[i] = &p;
        s.from[i] = -p.first;
        s.to[i] = shape.width - 1 - p.last;
        s.repeats[i] = 1;
        s.searched[s.searchedCount++] = i;
        s.widest = std::max(s.widest, p.last - p.first + 1);
    }
    return s;
}

// The same for the in-order search, which calls every code, the repeated
// ones too; a null column marks a code that does not turn.
struct SpawnCodes {
    const PieceColumns* columns[4];
    int32_t from[4], to[4];
    int32_t cells[4][4];  // each cell's place in a board's grid from the piece's own
};

SpawnCodes SpawnCodesOf(const CBoard& live, const GridShape& shape)
{
    SpawnCodes s{};
    for (int32_t i = 0; i < 4; ++i) {
        int32_t rotation = live.next.rotation;
        if (!ApplyRotationCode(kEmptyGrid, shape, live.next.type, rotation, live.spawnColumn, live.spawnRow, i))
            continue;
        const PieceColumns& p = ColumnsOf(live.next.type, rotation);
        s.columns[i] = &p;
        s.from[i] = -p.first;
        s.to[i] = shape.width - 1 - p.last;
        int32_t n = 0;
        for (int32_t j = p.first; j <= p.last; ++j)
            for (int32_t r = p.top[j]; r <= p.bottom[j]; ++r)
                s.cells[i][n++] = r * kGridCols + j;
    }
    return s;
}

// One first placement that keeps the game going: its board, and for the
// best-first order its bound and its place in the board's order.
struct FirstPlacement {
    ColumnGrid grid;
    int32_t cleared;
    int32_t index;
    int32_t repeats;  // rotation codes that give this very placement
    int32_t bound;
    MovePlan plan;
    // The piece as it rests, for boards that are the live one with it locked.
    const PieceColumns* piece;
    int32_t column, row;
    uint64_t touched;  // its rows
    bool onLive;       // the live board without full rows, the piece locked and no row cleared
};

// What the next piece's drops need of a board: heights, and the rows a drop
// can complete (no hole, their empty cells within four columns) with their
// cells as column bits.
struct BoardScan {
    int32_t heights[kGridCols];
    int32_t tallest;
    uint64_t completable;
    int32_t leftmostGap, rightmostGap;  // over the completable rows
    uint32_t rowMasks[kGridRows];       // of the completable rows
};

class Search {
public:
    Search(const CBoard& live, EvaluatorKind kind)
        : live_(live), shape_(ShapeOf(live, theSettings.Width)), kind_(kind), liveGrid_(LiveColumns(live, shape_)),
          lowestHeight_(LowestHeightOf(liveGrid_, shape_))
    {
    }

    // The built-in evaluator of the kind, or the linear evaluator when one is
    // given, searched best first.
    MovePlan RunBounded(const LinearEvaluator* linear)
    {
        if (live_.spawnRow != 0) {
            // Not a board the game makes; the literal order handles any spawn point.
            if (linear) {
                WholeGridCells cells{[linear](const ColumnGrid& g, const GridShape& s, int32_t a, int32_t b, int32_t c) {
                    return linear->Score(g.column, s.width, s.lastRow + 1 - kSpawnRows, a, b, c);
                }};
                return RunInOrder(cells);
            }
            WholeGridCells cells{EvaluatorOf(kind_).searchScore};
            return RunInOrder(cells);
        }
        if (linear) {
            LinearDropScorer scorer(*linear);
            return RunBestFirst(scorer);
        }
        return RunBuiltIn(BuiltInDropScorers{});
    }

    MovePlan RunPlugin()
    {
        krv::PrepareThreadForPlugins();
        PluginCells plugin{kind_, {live_}, {live_}};
        return RunInOrder(plugin);
    }

    MovePlan RunGridScorer(const GridScorer& scorer)
    {
        WholeGridCells cells{[&scorer](const ColumnGrid& g, const GridShape& s, int32_t a, int32_t b, int32_t c) {
            return scorer.score(scorer.context, g, s, a, b, c);
        }};
        return RunInOrder(cells);
    }

private:
    // The drop scorer of the kind, searched best first.
    template <typename... Scorers>
    MovePlan RunBuiltIn(DropScorers<Scorers...>)
    {
        static_assert(sizeof...(Scorers) == kEvaluatorKinds, "one drop scorer for each row of the evaluator table");
        MovePlan plan{0, 0};
        int32_t k = 0;
        const auto run = [&]<typename Scorer>() {
            if (k++ == static_cast<int32_t>(kind_)) {
                Scorer scorer;
                plan = RunBestFirst(scorer);
            }
        };
        (run.template operator()<Scorers>(), ...);
        return plan;
    }

    // ---- every pair in the board's order

    // Scores for the in-order search. Base is called once for every board a
    // first placement leaves; Score for every pair on it that keeps the game
    // going, with the piece's cells and the board after the second lock and
    // clearing. These score whole grids: a built-in evaluator, a grid scorer,
    // the linear evaluator from a spawn point the best-first search leaves alone.
    template <typename Evaluate>
    struct WholeGridCells {
        static constexpr bool kScoresDrops = false;
        Evaluate evaluate;
        void Base(const ColumnGrid&, const GridShape&) {}
        int32_t Score(const ColumnGrid& after, const GridShape& shape, const PieceColumns&, int32_t, int32_t,
                      int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
        {
            return evaluate(after, shape, firstCleared, secondCleared, lowestHeight);
        }
    };
    // Spelt out for compilers without deduction for aggregates (clang 14).
    template <typename Evaluate>
    WholeGridCells(Evaluate) -> WholeGridCells<Evaluate>;

    // A board's cells as a plug-in reads them, written over the grid it held
    // before only in the columns that differ.
    struct CellsOf {
        CBoard board;
        ColumnGrid written{};
        bool any = false;
        const CBoard& Write(const ColumnGrid& grid, const GridShape& shape)
        {
            if (!any) {
                ToCells(grid, shape, board);
                written = grid;
                any = true;
                return board;
            }
            for (int32_t c = 0; c < shape.width; ++c) {
                for (uint64_t changed = (grid.column[c] ^ written.column[c]) & shape.rows; changed;
                     changed &= changed - 1) {
                    const int32_t b = std::countr_zero(changed);
                    board.grid[shape.lastRow - b][c] = static_cast<uint8_t>((grid.column[c] >> b) & 1);
                }
                written.column[c] = grid.column[c];
            }
            return board;
        }
    };

    // A plug-in reads real cells. The board of a first placement is written
    // once; a drop that clears no row only sets its four cells on it for the
    // call (ScoreDrop), one that clears rows is written on a board of its own.
    struct PluginCells {
        static constexpr bool kScoresDrops = true;
        EvaluatorKind kind;
        CellsOf first, cleared;
        // Looked up once for the search's many calls.
        const PluginSlot& slot = SelectedSlot(kind);
        const int32_t width = theSettings.Width, height = theSettings.Height;

        int32_t Evaluate(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
        {
            if (slot.loaded)
                return CallPlugin(slot, board, width, height, firstCleared, secondCleared, lowestHeight);
            return EvaluateSelected(kind, board, firstCleared, secondCleared, lowestHeight);
        }
        void Base(const ColumnGrid& grid, const GridShape& shape) { first.Write(grid, shape); }
        int32_t Score(const ColumnGrid& after, const GridShape& shape, const PieceColumns& piece, int32_t column,
                      int32_t row, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
        {
            if (secondCleared != 0)
                return Evaluate(cleared.Write(after, shape), firstCleared, secondCleared, lowestHeight);
            CBoard& base = first.board;
            // Each cell gets its own value back: a piece that starts inside the
            // stack (a spawn point below the top row) locks where it stands, over
            // cells of the board.
            uint8_t* cells[4];
            uint8_t old[4];
            int32_t n = 0;
            for (int32_t j = piece.first; j <= piece.last; ++j) {
                for (int32_t i = piece.top[j]; i <= piece.bottom[j]; ++i) {
                    cells[n] = &base.grid[row + i][column + j];
                    old[n] = *cells[n];
                    *cells[n] = 1;
                    ++n;
                }
            }
            const int32_t score = Evaluate(base, firstCleared, 0, lowestHeight);
            for (int32_t k = 0; k < n; ++k)
                *cells[k] = old[k];
            return score;
        }
        // A drop from the empty spawn zone onto the stack, its four cells at
        // `cells` from (column, row): empty cells of the board.
        int32_t ScoreDrop(const int32_t (&cells)[4], int32_t column, int32_t row, int32_t firstCleared,
                          int32_t lowestHeight)
        {
            uint8_t* const at = &first.board.grid[0][0] + row * kGridCols + column;
            // Read before the first store, which the compiler must assume may change them.
            const int32_t a = cells[0], b = cells[1], c = cells[2], d = cells[3];
            at[a] = at[b] = at[c] = at[d] = 1;
            const int32_t score = Evaluate(first.board, firstCleared, 0, lowestHeight);
            at[a] = at[b] = at[c] = at[d] = 0;
            return score;
        }
    };

    template <typename Cells>
    MovePlan RunInOrder(Cells& cells)
    {
        ColumnGrid grid = liveGrid_;
        const SpawnCodes spawn = SpawnCodesOf(live_, shape_);
        const CPiece piece = live_.current;
        Best best;
        uint64_t draws = 0;
        for (int32_t j = 0; j < 4; ++j) {
            int32_t rotation = piece.rotation;
            if (!ApplyRotationCode(grid, shape_, piece.type, rotation, piece.column, piece.row, j))
                continue;
            const PieceColumns& columns = ColumnsOf(piece.type, rotation);
            int32_t column = piece.column;
            while (PieceFits(grid, shape_, columns, column - 1, piece.row))
                --column;
            for (;; ++column) {
                ColumnGrid after = grid;
                LockPiece(after, shape_, columns, column, DropRow(grid, shape_, columns, column, piece.row));
                // The live board may come with full rows of its own.
                const int32_t cleared = ClearFullRows(after, shape_, shape_.rows);
                if (!SpawnZoneFilled(after, shape_)) {
                    ++draws;
                    cells.Base(after, shape_);
                    const MovePlan plan{column - piece.column, j};
                    if constexpr (Cells::kScoresDrops)
                        draws += live_.spawnRow == 0 ? SecondDrops(cells, spawn, best, after, cleared, plan)
                                                     : SecondInOrder(cells, best, after, cleared, plan);
                    else
                        draws += SecondInOrder(cells, best, after, cleared, plan);
                }
                if (!PieceFits(grid, shape_, columns, column + 1, piece.row))
                    break;
            }
        }
        DrawRandomPieces(draws);
        return best.plan;
    }

    template <typename Cells>
    uint64_t SecondInOrder(Cells& cells, Best& best, const ColumnGrid& grid, int32_t firstCleared, MovePlan plan)
    {
        const CPiece& next = live_.next;
        uint64_t draws = 0;
        for (int32_t i = 0; i < 4; ++i) {
            int32_t rotation = next.rotation;
            if (!ApplyRotationCode(grid, shape_, next.type, rotation, live_.spawnColumn, live_.spawnRow, i))
                continue;
            const PieceColumns& columns = ColumnsOf(next.type, rotation);
            int32_t column = live_.spawnColumn;
            while (PieceFits(grid, shape_, columns, column - 1, live_.spawnRow))
                --column;
            for (;; ++column) {
                const int32_t rest = DropRow(grid, shape_, columns, column, live_.spawnRow);
                ColumnGrid after = grid;
                const uint64_t touched = LockPiece(after, shape_, columns, column, rest);
                const int32_t secondCleared = ClearFullRows(after, shape_, touched);
                if (!SpawnZoneFilled(after, shape_)) {
                    ++draws;
                    best.Consider(cells.Score(after, shape_, columns, column, rest, firstCleared, secondCleared,
                                              lowestHeight_),
                                  0, plan);
                }
                if (!PieceFits(grid, shape_, columns, column + 1, live_.spawnRow))
                    break;
            }
        }
        return draws;
    }

    // The next piece's drops on one first placement's board in the board's
    // order, from a spawn point in the empty spawn zone: each rotation code's
    // slides are those of the empty board, a drop rests on top of the stacks
    // and, unless it completes a row, is scored on the board's cells without
    // building its grid.
    template <typename Cells>
    uint64_t SecondDrops(Cells& cells, const SpawnCodes& spawn, Best& best, const ColumnGrid& grid,
                         int32_t firstCleared, MovePlan plan)
    {
        const int32_t w = shape_.width;
        int32_t heights[kGridCols];
        // Rows filled in every column before x, and from x on; rows with at
        // most four empty cells, the only ones a drop can complete.
        uint64_t filledBefore[kGridCols + 1], filledFrom[kGridCols + 1];
        RowCounts<3> empty;
        filledBefore[0] = filledFrom[w] = shape_.rows;
        for (int32_t c = 0; c < w; ++c) {
            heights[c] = ColumnHeight(grid.column[c]);
            filledBefore[c + 1] = filledBefore[c] & grid.column[c];
            empty.Add(~grid.column[c]);
        }
        for (int32_t c = w - 1; c >= 0; --c)
            filledFrom[c] = filledFrom[c + 1] & grid.column[c];
        const uint64_t completable = shape_.rows & empty.AtMostHalf();
        uint64_t draws = 0;
        for (int32_t i = 0; i < 4; ++i) {
            if (!spawn.columns[i])
                continue;
            const PieceColumns& p = *spawn.columns[i];
            for (int32_t column = spawn.from[i]; column <= spawn.to[i]; ++column) {
                const int32_t rest = RestingRow(p, column, heights);
                const int32_t shift = shape_.lastRow - 3 - rest;
                const uint64_t spanBits = (uint64_t{2} << (p.lowest - p.highest)) - 1;
                uint64_t full = 0, touched = 0;
                if ((spanBits << (shape_.lastRow - rest - p.lowest)) & completable) {
                    full = filledBefore[column + p.first] & filledFrom[column + p.last + 1];
                    for (int32_t j = p.first; j <= p.last; ++j) {
                        const uint64_t bits = ShiftedBits(p.bits[j], shift) & shape_.rows;
                        full &= grid.column[column + j] | bits;
                        touched |= bits;
                    }
                }
                if (full & touched) {
                    ColumnGrid after = grid;
                    LockPiece(after, shape_, p, column, rest);
                    const int32_t secondCleared = ClearFullRows(after, shape_, touched);
                    if (SpawnZoneFilled(after, shape_))
                        continue;
                    ++draws;
                    best.Consider(
                        cells.Score(after, shape_, p, column, rest, firstCleared, secondCleared, lowestHeight_), 0,
                        plan);
                } else if (rest + p.highest >= kSpawnRows) {
                    ++draws;
                    best.Consider(cells.ScoreDrop(spawn.cells[i], column, rest, firstCleared, lowestHeight_), 0, plan);
                }
            }
        }
        return draws;
    }

    // ---- best first, for the evaluators with a drop scorer

    template <typename Scorer>
    MovePlan RunBestFirst(Scorer& scorer)
    {
        ColumnGrid grid = liveGrid_;
        const SpawnTurns spawn =
            SpawnTurnsOf(live_.next.type, live_.next.rotation, live_.spawnColumn, live_.spawnRow, shape_);
        const CPiece piece = live_.current;

        // A first placement on a live board without full rows clears only rows it touched.
        uint64_t liveFull = shape_.rows;
        for (int32_t c = 0; c < shape_.width; ++c)
            liveFull &= grid.column[c];
        constexpr bool kIncremental = requires(Scorer & s, const ColumnGrid& g, int32_t& b) {
            s.PrepareLive(g, GridShape{}, 0, 0);
            s.BoundAfterLock(g, 0, 0, b);
        };
        if constexpr (kIncremental) {
            if (!liveFull)
                scorer.PrepareLive(grid, shape_, lowestHeight_, spawn.widest);
        }
        if (!liveFull)
            ScanLive();

        FirstPlacement firsts[kMaxFirstPlacements];
        int32_t count = 0;
        // Locks the piece of rotation code `j` resting at (column, row) and
        // keeps the placement unless it ends the game.
        const auto place = [&](int32_t j, const PieceColumns& columns, int32_t column, int32_t row, int32_t repeats) {
            FirstPlacement& f = firsts[count];
            f.grid = grid;
            const uint64_t touched = LockPiece(f.grid, shape_, columns, column, row);
            bool ends;
            if (liveFull) {
                // The live board comes with full rows of its own.
                f.cleared = ClearFullRows(f.grid, shape_, shape_.rows);
                ends = SpawnZoneFilled(f.grid, shape_);
            } else {
                const uint64_t full = FullAfterLock(columns, column, row, touched);
                f.cleared = full ? RemoveRows(f.grid, full) : 0;
                // Only the piece's cells can enter an empty spawn zone: a clear moves cells down.
                if (!liveScan_.spawnEmpty)
                    ends = SpawnZoneFilled(f.grid, shape_);
                else if (f.cleared)
                    ends = SpawnCellsIn(f.grid, shape_, column + columns.first, column + columns.last);
                else
                    ends = (touched & shape_.spawn) != 0;
            }
            if (ends)
                return;
            // Columns start at -3 at the least.
            f.index = j * 32 + column + 3;
            f.repeats = repeats;
            f.plan = {column - piece.column, j};
            f.piece = &columns;
            f.column = column;
            f.row = row;
            f.touched = touched;
            f.onLive = !liveFull && f.cleared == 0;
            bool bounded = false;
            if constexpr (kIncremental)
                bounded = !liveFull && f.cleared == 0 &&
                          scorer.BoundAfterLock(f.grid, column + columns.first, column + columns.last, f.bound);
            if (!bounded) {
                scorer.PrepareBound(f.grid, shape_, f.cleared, lowestHeight_);
                f.bound = scorer.Bound(spawn.widest);
            }
            ++count;
        };
        if (!liveFull && liveScan_.spawnEmpty && piece.row == 0 &&
            PieceFits(kEmptyGrid, shape_, ColumnsOf(piece.type, piece.rotation), piece.column, piece.row)) {
            // In an empty spawn zone only the walls stop a turn or a slide, as
            // for the next piece, and every drop rests on top of the stacks.
            const SpawnTurns turns = SpawnTurnsOf(piece.type, piece.rotation, piece.column, piece.row, shape_);
            for (int32_t j = 0; j < 4; ++j) {
                if (!turns.repeats[j])
                    continue;
                const PieceColumns& columns = *turns.columns[j];
                for (int32_t column = turns.from[j]; column <= turns.to[j]; ++column)
                    place(j, columns, column, RestingRow(columns, column, liveScan_.heights), turns.repeats[j]);
            }
        } else {
            int32_t cells[4] = {-1, -1, -1, -1};
            for (int32_t j = 0; j < 4; ++j) {
                int32_t rotation = piece.rotation;
                if (!ApplyRotationCode(grid, shape_, piece.type, rotation, piece.column, piece.row, j))
                    continue;
                const PieceColumns& columns = ColumnsOf(piece.type, rotation);
                cells[j] = columns.cells;
                int32_t column = piece.column;
                while (PieceFits(grid, shape_, columns, column - 1, piece.row))
                    --column;
                if (const int32_t same = EarlierCodeWithCells(cells, j); same >= 0) {
                    // The same placements again, later in the order: they only draw.
                    for (int32_t n = 0; n < count; ++n)
                        firsts[n].repeats += firsts[n].plan.rotationCode == same;
                    continue;
                }
                for (;; ++column) {
                    place(j, columns, column, DropRow(grid, shape_, columns, column, piece.row), 1);
                    if (!PieceFits(grid, shape_, columns, column + 1, piece.row))
                        break;
                }
            }
        }

        // Highest bound first, equal bounds in the board's order, but only as
        // long as the next board's bound can still win: once it cannot, no
        // later one can (a board's bound to beat never falls), and those
        // boards are searched in the board's order, unsorted. The order only
        // changes how much is searched, never which pair wins: ties go to the
        // earlier first placement whatever the order. Each pick is a minimum
        // over blocks of eight keys, vector compares with no branch on the bounds.
        static_assert(kMaxFirstPlacements % 8 == 0);
        constexpr int64_t kTaken = INT64_MAX;
        int64_t keys[kMaxFirstPlacements];
        const int32_t padded = (count + 7) & ~7;
        for (int32_t n = 0; n < count; ++n)
            keys[n] = -(static_cast<int64_t>(firsts[n].bound) << 8) + n;
        for (int32_t n = count; n < padded; ++n)
            keys[n] = kTaken;

        Best best;
        uint64_t draws = 0;
        const auto search = [&](const FirstPlacement& f) {
            draws += static_cast<uint64_t>(f.repeats) * (1 + SecondBestFirst(scorer, spawn, f, best));
        };
        for (;;) {
            int64_t least = kTaken;
            for (int32_t m = 0; m < padded; m += 8)
                for (int32_t k = 0; k < 8; ++k)
                    least = std::min(least, keys[m + k]);
            if (least == kTaken)
                break;
            const int32_t n = static_cast<int32_t>(least & 0xff);
            const FirstPlacement& f = firsts[n];
            if (f.bound <= best.ToBeat(f.index))
                break;
            keys[n] = kTaken;
            search(f);
        }
        for (int32_t n = 0; n < count; ++n)
            if (keys[n] != kTaken)
                search(firsts[n]);
        DrawRandomPieces(draws);
        return best.plan;
    }

    // The next piece's drops on one first placement's board; returns how many keep the game going.
    template <typename Scorer>
    uint64_t SecondBestFirst(Scorer& scorer, const SpawnTurns& spawn, const FirstPlacement& f, Best& best)
    {
        BoardScan scan;
        if (f.onLive)
            ScanAfterLock(f, scan);
        else
            ScanWhole(f.grid, scan);
        // A piece rests at most four rows above the tallest column, so below
        // this no drop reaches the spawn zone.
        const bool spawnOutOfReach = scan.tallest + 4 <= shape_.lastRow - 3;
        const bool pruned = f.bound <= best.ToBeat(f.index);
        if (pruned && spawnOutOfReach) {
            // Every drop keeps the game going, and only the clearing ones can still win.
            if (!scan.completable)
                return static_cast<uint64_t>(spawn.drops);
            for (int32_t n = 0; n < spawn.searchedCount; ++n) {
                const int32_t i = spawn.searched[n];
                const PieceColumns& p = *spawn.columns[i];
                // Only drops whose columns span a gap of a completable row.
                const int32_t from = std::max(spawn.from[i], scan.leftmostGap - p.last);
                const int32_t to = std::min(spawn.to[i], scan.rightmostGap - p.first);
                ByWidth(p, [&]<int32_t K>() { Drops<K, kClearingOnly>(scorer, p, from, to, 0, scan, f, best); });
            }
            return static_cast<uint64_t>(spawn.drops);
        }
        if (!pruned)
            scorer.Prepare(f.grid, shape_, f.cleared, lowestHeight_);

        uint64_t draws = 0;
        for (int32_t n = 0; n < spawn.searchedCount; ++n) {
            const int32_t i = spawn.searched[n];
            const PieceColumns& p = *spawn.columns[i];
            const uint64_t repeats = static_cast<uint64_t>(spawn.repeats[i]);
            if (pruned)
                ByWidth(p, [&]<int32_t K>() {
                    draws += Drops<K, kCounting>(scorer, p, spawn.from[i], spawn.to[i], repeats, scan, f, best);
                });
            else
                ByWidth(p, [&]<int32_t K>() {
                    draws += Drops<K, kScoring>(scorer, p, spawn.from[i], spawn.to[i], repeats, scan, f, best);
                });
        }
        return draws;
    }

    // A piece from the spawn zone drops onto the stack and rests on top of its columns.
    int32_t RestingRow(const PieceColumns& p, int32_t column, const int32_t* heights) const
    {
        // Unrolled by the piece's width: the same width for every column of an orientation.
        const int32_t* h = heights + column + p.first;
        const int32_t* bottom = p.bottom + p.first;
        int32_t top = h[0] + bottom[0];
        switch (p.last - p.first) {
        case 3: top = std::max(top, h[3] + bottom[3]); [[fallthrough]];
        case 2: top = std::max(top, h[2] + bottom[2]); [[fallthrough]];
        case 1: top = std::max(top, h[1] + bottom[1]); break;
        default: break;
        }
        return shape_.lastRow - top;
    }

    // Calls run.template operator()<K>() with K the piece's width in columns.
    template <typename Run>
    static void ByWidth(const PieceColumns& p, Run run)
    {
        switch (p.last - p.first) {
        case 0: run.template operator()<1>(); break;
        case 1: run.template operator()<2>(); break;
        case 2: run.template operator()<3>(); break;
        default: run.template operator()<4>(); break;
        }
    }

    // What the drops of a board are for: every drop scored, or only counted
    // with the clearing ones scored, or only the clearing ones scored.
    enum DropsMode { kScoring, kCounting, kClearingOnly };

    // The drops of an orientation `K` columns wide at columns `from` to `to`;
    // returns `repeats` for each that keeps the game going (not counted when only clearing).
    template <int32_t K, DropsMode Mode, typename Scorer>
    uint64_t Drops(Scorer& scorer, const PieceColumns& p, int32_t from, int32_t to, uint64_t repeats,
                   const BoardScan& scan, const FirstPlacement& f, Best& best)
    {
        const int32_t* h = scan.heights + p.first;
        const int32_t* bottom = p.bottom + p.first;
        const uint64_t completable = scan.completable;
        const uint64_t spanBits = (uint64_t{2} << (p.lowest - p.highest)) - 1;
        const int32_t lastRow = shape_.lastRow;
        int32_t toBeat = best.ToBeat(f.index);
        // The drops that can still beat the best, for a scorer that tells them all at once.
        constexpr bool kBeating =
            Mode == kScoring && requires { scorer.template Beating<K>(p, from, to, toBeat); };
        uint32_t beating = 0;
        if constexpr (kBeating)
            beating = scorer.template Beating<K>(p, from, to, toBeat);
        uint64_t draws = 0;
        for (int32_t column = from; column <= to; ++column) {
            // The piece rests on top of its columns.
            int32_t top = h[column] + bottom[0];
            for (int32_t k = 1; k < K; ++k)
                top = std::max(top, h[column + k] + bottom[k]);
            const int32_t rest = lastRow - top;
            // Completable rows among the piece's, bit k for mask row lowest - k.
            const uint64_t rows = (completable >> (top - p.lowest)) & spanBits;
            const uint64_t cleared = rows ? FullRows(p, column, top, rows, scan) : 0;
            if (cleared) {
                const bool goesOn = ScoreClearing(scorer, p, column, rest, cleared, f, best);
                if constexpr (Mode != kClearingOnly) {
                    draws += goesOn ? repeats : 0;
                    toBeat = best.ToBeat(f.index);
                }
            } else if constexpr (Mode != kClearingOnly) {
                if (rest + p.highest >= kSpawnRows) {
                    draws += repeats;
                    if constexpr (Mode == kScoring) {
                        if constexpr (kBeating)
                            if (!(beating >> (column - from) & 1))
                                continue;
                        const int32_t score = scorer.Score(p, column, rest, toBeat);
                        if (score > toBeat) {
                            best.Consider(score, f.index, f.plan);
                            toBeat = best.ToBeat(f.index);
                        }
                    }
                }
            }
        }
        return draws;
    }

    // The rows the piece completes when it rests with its lowest row at bit
    // `top` - lowest, among its completable `rows` (bit k for mask row lowest - k).
    uint64_t FullRows(const PieceColumns& p, int32_t column, int32_t top, uint64_t rows, const BoardScan& scan) const
    {
        const uint32_t full = (1u << shape_.width) - 1;
        uint64_t cleared = 0;
        for (; rows; rows &= rows - 1) {
            const int32_t r = p.lowest - std::countr_zero(rows);
            if ((scan.rowMasks[top - r] | RowCells(p, r, column)) == full)
                cleared |= uint64_t{1} << (top - r);
        }
        return cleared;
    }

    // The rows a first placement completes on the live board, from the live
    // board's rows with at most eight empty cells; for a live board without full rows.
    uint64_t FullAfterLock(const PieceColumns& p, int32_t column, int32_t row, uint64_t touched) const
    {
        const uint32_t full = (1u << shape_.width) - 1;
        uint64_t cleared = 0;
        for (uint64_t bits = touched & liveScan_.candidates; bits; bits &= bits - 1) {
            const int32_t b = std::countr_zero(bits);
            if ((liveScan_.masks[b] | RowCells(p, shape_.lastRow - row - b, column)) == full)
                cleared |= uint64_t{1} << b;
        }
        return cleared;
    }

    // Scores a drop that completes a row on the whole board; false when it ends the game.
    template <typename Scorer>
    bool ScoreClearing(const Scorer& scorer, const PieceColumns& p, int32_t column, int32_t rest, uint64_t cleared,
                       const FirstPlacement& f, Best& best)
    {
        ColumnGrid after = f.grid;
        LockPiece(after, shape_, p, column, rest);
        const int32_t secondCleared = RemoveRows(after, cleared);
        // Before this lock the spawn zone was empty, and a clear only moves
        // cells down: only the piece's own columns can reach it.
        if (SpawnCellsIn(after, shape_, column + p.first, column + p.last))
            return false;
        // A board whose heights alone cannot beat the best is not scored further.
        if constexpr (requires { scorer.WholeBound(after, shape_, 0, 0, 0); }) {
            if (scorer.WholeBound(after, shape_, f.cleared, secondCleared, lowestHeight_) <= best.ToBeat(f.index))
                return true;
        }
        best.Consider(scorer.Whole(after, shape_, f.cleared, secondCleared, lowestHeight_), f.index, f.plan);
        return true;
    }

    // A board's scan from all its columns.
    void ScanWhole(const ColumnGrid& grid, BoardScan& s) const
    {
        using score_terms::HolesBelowTop;
        const int32_t w = shape_.width;
        s.tallest = 0;
        uint64_t holes = 0;
        RowCounts<3> empty;
        for (int32_t c = 0; c < w; ++c) {
            const uint64_t column = grid.column[c];
            s.heights[c] = ColumnHeight(column);
            s.tallest = std::max(s.tallest, s.heights[c]);
            holes |= HolesBelowTop(column, s.heights[c]);
            empty.Add(~column);
        }
        // A drop can only complete a row whose empty cells are all open from
        // above, at most four and at most four columns apart.
        uint64_t completable = shape_.rows & ~holes & empty.AtMostHalf();
        const uint32_t full = (1u << w) - 1;
        uint32_t gapsOf = 0;
        for (uint64_t bits = completable; bits; bits &= bits - 1) {
            const int32_t b = std::countr_zero(bits);
            uint32_t mask = 0;
            for (int32_t c = 0; c < w; ++c)
                mask |= static_cast<uint32_t>((grid.column[c] >> b) & 1) << c;
            const uint32_t gaps = ~mask & full;
            if (std::bit_width(gaps) - std::countr_zero(gaps) > 4) {
                completable &= ~(uint64_t{1} << b);
                continue;
            }
            s.rowMasks[b] = mask;
            gapsOf |= gaps;
        }
        s.completable = completable;
        SetGaps(s, gapsOf);
    }

    // The scan of the live board with a piece locked and no row cleared:
    // only the piece's columns and rows differ from the live board's.
    void ScanAfterLock(const FirstPlacement& f, BoardScan& s) const
    {
        using score_terms::HolesBelowTop;
        const LiveScan& l = liveScan_;
        const PieceColumns& p = *f.piece;
        const int32_t first = f.column + p.first, last = f.column + p.last;
        std::memcpy(s.heights, l.heights, sizeof s.heights);
        s.tallest = l.tallest;
        uint64_t holes = l.holesBefore[first] | l.holesFrom[last + 1];
        for (int32_t c = first; c <= last; ++c) {
            const uint64_t column = f.grid.column[c];
            s.heights[c] = ColumnHeight(column);
            s.tallest = std::max(s.tallest, s.heights[c]);
            holes |= HolesBelowTop(column, s.heights[c]);
        }
        const uint32_t full = (1u << shape_.width) - 1;
        uint64_t open = l.open & ~f.touched;
        for (uint64_t bits = f.touched & l.candidates; bits; bits &= bits - 1) {
            const int32_t b = std::countr_zero(bits);
            const int32_t i = shape_.lastRow - f.row - b;
            const uint32_t mask = l.masks[b] | RowCells(p, i, f.column);
            const uint32_t gaps = ~mask & full;
            s.rowMasks[b] = mask;
            if (std::bit_width(gaps) - std::countr_zero(gaps) <= 4)
                open |= uint64_t{1} << b;
        }
        s.completable = open & ~holes;
        uint32_t gapsOf = 0;
        for (uint64_t bits = s.completable & ~f.touched; bits; bits &= bits - 1) {
            const int32_t b = std::countr_zero(bits);
            s.rowMasks[b] = l.masks[b];
            gapsOf |= ~l.masks[b];
        }
        for (uint64_t bits = s.completable & f.touched; bits; bits &= bits - 1)
            gapsOf |= ~s.rowMasks[std::countr_zero(bits)];
        SetGaps(s, gapsOf & full);
    }

    static void SetGaps(BoardScan& s, uint32_t gapsOf)
    {
        s.leftmostGap = std::countr_zero(gapsOf);
        s.rightmostGap = std::bit_width(gapsOf) - 1;
    }

    // The live board's scan, kept for ScanAfterLock; for a live board without full rows.
    void ScanLive()
    {
        using score_terms::HolesBelowTop;
        LiveScan& l = liveScan_;
        const int32_t w = shape_.width;
        const ColumnGrid& grid = liveGrid_;
        l.tallest = 0;
        RowCounts<4> empty;
        uint64_t holes[kGridCols];
        l.holesBefore[0] = 0;
        for (int32_t c = 0; c < w; ++c) {
            const uint64_t column = grid.column[c];
            l.heights[c] = ColumnHeight(column);
            l.tallest = std::max(l.tallest, l.heights[c]);
            holes[c] = HolesBelowTop(column, l.heights[c]);
            l.holesBefore[c + 1] = l.holesBefore[c] | holes[c];
            empty.Add(~column);
        }
        for (int32_t c = w; c < kGridCols; ++c)
            l.heights[c] = 0;  // copied whole, read nowhere
        uint64_t any = 0;
        for (int32_t c = 0; c < w; ++c)
            any |= grid.column[c];
        l.spawnEmpty = (any & shape_.spawn) == 0;
        l.holesFrom[w] = 0;
        for (int32_t c = w - 1; c >= 0; --c)
            l.holesFrom[c] = l.holesFrom[c + 1] | holes[c];
        // A piece fills at most four cells of a row.
        l.candidates = shape_.rows & empty.AtMostHalf();
        l.open = 0;
        const uint32_t full = (1u << w) - 1;
        for (uint64_t bits = l.candidates; bits; bits &= bits - 1) {
            const int32_t b = std::countr_zero(bits);
            uint32_t mask = 0;
            // A fixed count, for vector operations: columns past the width are empty.
            for (int32_t c = 0; c < kGridCols; ++c)
                mask |= static_cast<uint32_t>((grid.column[c] >> b) & 1) << c;
            l.masks[b] = mask;
            const uint32_t gaps = ~mask & full;
            if (std::bit_width(gaps) - std::countr_zero(gaps) <= 4)
                l.open |= uint64_t{1} << b;
        }
    }

    struct LiveScan {
        int32_t heights[kGridCols];
        int32_t tallest;
        uint64_t holesBefore[kGridCols + 1], holesFrom[kGridCols + 1];  // rows with a hole before column x, from x on
        uint64_t candidates;        // rows with at most eight empty cells
        uint64_t open;              // candidates whose empty cells lie within four columns
        uint32_t masks[kGridRows];  // of the candidates
        bool spawnEmpty;
    };
    LiveScan liveScan_;

    const CBoard& live_;
    const GridShape shape_;
    const EvaluatorKind kind_;
    const ColumnGrid liveGrid_;
    const int32_t lowestHeight_;

    static ColumnGrid LiveColumns(const CBoard& live, const GridShape& shape)
    {
        ColumnGrid grid;
        ToColumns(live, shape, grid);
        return grid;
    }

    // LowestHeight of the live board, read from its columns' bit lengths.
    static int32_t LowestHeightOf(const ColumnGrid& grid, const GridShape& shape)
    {
        int32_t lowest = ColumnHeight(grid.column[0]);
        for (int32_t c = 1; c < shape.width; ++c)
            lowest = std::min(lowest, ColumnHeight(grid.column[c]));
        return lowest;
    }
};

// ---- one entry per CPU variant

}  // namespace

// Each variant inlines the whole search of the built-in evaluators, so that
// the compiler may use the instructions of its target everywhere in it.
// Optimised, those are the build's longest compilations, and ai/CMakeLists.txt
// gives each its own.
namespace search_entries {

MovePlan SearchBaseline(const CBoard& live, EvaluatorKind kind, const LinearEvaluator* linear);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KRAVONA_SEARCH_VARIANTS 1
MovePlan SearchV2(const CBoard& live, EvaluatorKind kind, const LinearEvaluator* linear);
MovePlan SearchV3(const CBoard& live, EvaluatorKind kind, const LinearEvaluator* linear);
#endif

#if KRAVONA_SEARCH_DEFINES(1)
[[gnu::flatten]] MovePlan SearchBaseline(const CBoard& live, EvaluatorKind kind, const LinearEvaluator* linear)
{
    return Search(live, kind).RunBounded(linear);
}
#endif
#if KRAVONA_SEARCH_DEFINES(2) && defined(KRAVONA_SEARCH_VARIANTS)
[[gnu::flatten, gnu::target("popcnt,sse3,ssse3,sse4.1,sse4.2")]] MovePlan SearchV2(const CBoard& live, EvaluatorKind kind,
                                                                                 const LinearEvaluator* linear)
{
    return Search(live, kind).RunBounded(linear);
}
#endif
#if KRAVONA_SEARCH_DEFINES(3) && defined(KRAVONA_SEARCH_VARIANTS)
[[gnu::flatten, gnu::target("popcnt,sse3,ssse3,sse4.1,sse4.2,avx,avx2,bmi,bmi2,lzcnt,fma,movbe,f16c")]] MovePlan
SearchV3(const CBoard& live, EvaluatorKind kind, const LinearEvaluator* linear)
{
    return Search(live, kind).RunBounded(linear);
}
#endif

}  // namespace search_entries

#if KRAVONA_SEARCH_DEFINES(1)
namespace {

using namespace search_entries;

#ifdef KRAVONA_SEARCH_VARIANTS
// Not every compiler's __builtin_cpu_supports knows this one.
bool HasLeadingZeroCount()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 5));
}
#endif

using SearchEntry = MovePlan (*)(const CBoard&, EvaluatorKind, const LinearEvaluator*);

struct Variant {
    const char* name;
    SearchEntry entry;
    bool supported;
};

struct Variants {
    Variant all[3];
    int32_t count;
    int32_t chosen;

    Variants() : all{{"baseline", &SearchBaseline, true}}, count(1), chosen(0)
    {
#ifdef KRAVONA_SEARCH_VARIANTS
        __builtin_cpu_init();
        all[1] = {"x86-64-v2", &SearchV2,
                  __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("sse4.2") &&
                      __builtin_cpu_supports("ssse3")};
        all[2] = {"x86-64-v3", &SearchV3,
                  all[1].supported && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("avx") && HasLeadingZeroCount()};
        count = 3;
#endif
        for (int32_t v = 0; v < count; ++v)
            if (all[v].supported)
                chosen = v;
        // A variant forced by name, when this CPU can run it.
        if (const char* forced = std::getenv("KRAVONA_SEARCH_CPU")) {
            for (int32_t v = 0; v < count; ++v)
                if (std::strcmp(forced, all[v].name) == 0 && all[v].supported)
                    chosen = v;
        }
    }
};

const Variants& TheVariants()
{
    static const Variants variants;
    return variants;
}

}  // namespace

bool IsSearchCpuVariant(const char* name)
{
    for (const char* known : {"baseline", "x86-64-v2", "x86-64-v3"})
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

const char* SearchCpuVariant()
{
    const Variants& v = TheVariants();
    return v.all[v.chosen].name;
}

void PlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode)
{
    const MovePlan plan = PlacementSearch(live);
    columnOffset = plan.columnOffset;
    rotationCode = plan.rotationCode;
}

namespace {

// The linear evaluator that the searches of this thread use instead of the
// evaluator kinds, while a ScopedSearchEvaluator lives.
thread_local const LinearEvaluator* threadLinear = nullptr;

}  // namespace

ScopedSearchEvaluator::ScopedSearchEvaluator(const LinearEvaluator* evaluator) : previous_(threadLinear)
{
    if (evaluator)
        threadLinear = evaluator;
}

ScopedSearchEvaluator::~ScopedSearchEvaluator() { threadLinear = previous_; }

MovePlan PlacementSearch(const CBoard& live)
{
    const Variants& v = TheVariants();
    if (threadLinear)
        return v.all[v.chosen].entry(live, EvaluatorKind::kStandard, threadLinear);
    const EvaluatorKind kind = SearchEvaluatorKind(live);
    if (PluginSlots[static_cast<size_t>(kind)].loaded)
        return Search(live, kind).RunPlugin();
    return v.all[v.chosen].entry(live, kind, nullptr);
}

MovePlan PlacementSearch(const CBoard& live, const GridScorer& scorer)
{
    return Search(live, EvaluatorKind::kStandard).RunGridScorer(scorer);
}
#endif
