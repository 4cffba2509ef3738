#include "ai/placement_search.h"

#include <algorithm>
#include <bit>

#include "ai/column_eval.h"
#include "ai/column_grid.h"
#include "ai/drop_scorer.h"
#include "ai/plugins.h"
#include "engine/settings.h"

int32_t SearchEvaluatorKind(const CBoard& live)
{
    const int32_t kind = theSettings.EvalueateType;
    if (kind == 2 && !PluginSlots[2].loaded && live.TopFilledRow() < 10)
        return 1;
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

// The search works on column grids and visits the candidates in the board's
// order with the board's rules, so it finds the plan the board copies would.
// Three shortcuts keep it exact: a rotation code whose cells equal those of an
// earlier code is not searched again (its scores are equal, and equal scores
// never replace the earlier one); the random draws of the simulated locks are
// only counted and made at the end, since no evaluator looks at the drawn
// pieces; and a second placement that clears no row is scored from the first
// placement's board by re-scoring only the columns it changes.
namespace {

// Scorer for plug-in kinds: every candidate board is built and handed over whole.
struct WholeBoardScorer {
    static constexpr bool kIncremental = false;
    void Prepare(const ColumnGrid&, const GridShape&, int32_t, int32_t) {}
    int32_t Score(const PieceColumns&, int32_t, int32_t, int32_t) { return 0; }
};

class Search {
public:
    Search(const CBoard& live, int32_t kind)
        : live_(live), shape_(ShapeOf(live, theSettings.Width)), kind_(kind), lowestHeight_(LowestHeight(live))
    {
        const int32_t slot = (kind == 1 || kind == 2) ? kind : 0;
        plugin_ = PluginSlots[slot].loaded;
        evaluate_ = ColumnEvaluatorOf(kind);
        if (plugin_)
            cells_ = live;
    }

    MovePlan Run()
    {
        if (plugin_)
            return Run<WholeBoardScorer>();
        switch (kind_) {
        case 1: return Run<Incremental<OrvaneDropScorer<false>>>();
        case 2: return Run<Incremental<OrvaneDropScorer<true>>>();
        default: return Run<Incremental<StandardDropScorer>>();
        }
    }

private:
    template <typename DropScorer>
    struct Incremental : DropScorer {
        static constexpr bool kIncremental = true;
    };

    template <typename Scorer>
    MovePlan Run()
    {
        Scorer scorer;
        ColumnGrid grid;
        ToColumns(live_, shape_, grid);
        const CPiece piece = live_.current;
        uint64_t drawsOfCode[4] = {0, 0, 0, 0};
        int32_t cellsOfCode[4] = {-1, -1, -1, -1};
        for (int32_t j = 0; j < 4; ++j) {
            int32_t rotation = piece.rotation;
            if (!ApplyRotationCode(grid, shape_, piece.type, rotation, piece.column, piece.row, j))
                continue;
            const PieceColumns& columns = ColumnsOf(piece.type, rotation);
            cellsOfCode[j] = columns.cells;
            if (const int32_t same = EarlierCodeWithCells(cellsOfCode, j); same >= 0) {
                drawsOfCode[j] = drawsOfCode[same];
                continue;
            }
            drawsOfCode[j] = FirstPlacements(scorer, grid, columns, piece, j);
        }
        uint64_t draws = 0;
        for (uint64_t d : drawsOfCode)
            draws += d;
        DrawRandomPieces(draws);
        return plan_;
    }

    static int32_t EarlierCodeWithCells(const int32_t (&cellsOfCode)[4], int32_t code)
    {
        for (int32_t k = 0; k < code; ++k)
            if (cellsOfCode[k] == cellsOfCode[code])
                return k;
        return -1;
    }

    // Every column of one turned falling piece; returns the draws they make.
    template <typename Scorer>
    uint64_t FirstPlacements(Scorer& scorer, const ColumnGrid& grid, const PieceColumns& columns,
                             const CPiece& piece, int32_t code)
    {
        int32_t column = piece.column;
        while (PieceFits(grid, shape_, columns, column - 1, piece.row))
            --column;
        uint64_t draws = 0;
        for (;; ++column) {
            ColumnGrid after = grid;
            const int32_t rest = DropRow(grid, shape_, columns, column, piece.row);
            LockPiece(after, shape_, columns, column, rest);
            // The live board may come with full rows of its own.
            const int32_t cleared = ClearFullRows(after, shape_, shape_.rows);
            if (!SpawnZoneFilled(after))
                draws += 1 + SecondPieces(scorer, after, cleared, column - piece.column, code);
            if (!PieceFits(grid, shape_, columns, column + 1, piece.row))
                break;
        }
        return draws;
    }

    bool SpawnZoneFilled(const ColumnGrid& grid) const
    {
        uint64_t any = 0;
        for (int32_t c = 0; c < shape_.width; ++c)
            any |= grid.column[c];
        return (any & shape_.spawn) != 0;
    }

    // Every placement of the next piece from the spawn point on the board
    // left by one first placement; returns the draws they make.
    template <typename Scorer>
    uint64_t SecondPieces(Scorer& scorer, const ColumnGrid& grid, int32_t firstCleared, int32_t offset,
                          int32_t code)
    {
        const int32_t type = live_.next.type;
        if constexpr (Scorer::kIncremental)
            scorer.Prepare(grid, shape_, firstCleared, lowestHeight_);
        RowsAndHeightsOf(grid);
        uint64_t drawsOfCode[4] = {0, 0, 0, 0};
        int32_t cellsOfCode[4] = {-1, -1, -1, -1};
        for (int32_t i = 0; i < 4; ++i) {
            int32_t rotation = live_.next.rotation;
            if (!ApplyRotationCode(grid, shape_, type, rotation, live_.spawnColumn, live_.spawnRow, i))
                continue;
            const PieceColumns& columns = ColumnsOf(type, rotation);
            cellsOfCode[i] = columns.cells;
            if (const int32_t same = EarlierCodeWithCells(cellsOfCode, i); same >= 0) {
                drawsOfCode[i] = drawsOfCode[same];
                continue;
            }
            drawsOfCode[i] = SecondColumns(scorer, grid, columns, firstCleared, offset, code);
        }
        return drawsOfCode[0] + drawsOfCode[1] + drawsOfCode[2] + drawsOfCode[3];
    }

    template <typename Scorer>
    uint64_t SecondColumns(Scorer& scorer, const ColumnGrid& grid, const PieceColumns& columns, int32_t firstCleared,
                           int32_t offset, int32_t code)
    {
        const int32_t row = live_.spawnRow;
        // In the empty spawn zone only the walls stop a slide.
        const bool inSpawnZone = row == 0;
        int32_t column = inSpawnZone ? -columns.first : live_.spawnColumn;
        while (!inSpawnZone && PieceFits(grid, shape_, columns, column - 1, row))
            --column;
        uint64_t draws = 0;
        for (;; ++column) {
            const int32_t rest =
                inSpawnZone ? RestingRow(columns, column) : DropRow(grid, shape_, columns, column, row);
            // The piece starts above the stack (the spawn zone is empty), so it
            // rests on top of its columns, which is what the drop scorers take.
            if (Scorer::kIncremental && !CompletesRow(columns, column, rest)) {
                if (rest + columns.highest >= kSpawnRows) {
                    ++draws;
                    Consider(scorer.Score(columns, column, rest, bestScore_), offset, code);
                }
            } else {
                ColumnGrid after = grid;
                const uint64_t touched = LockPiece(after, shape_, columns, column, rest);
                const int32_t secondCleared = ClearFullRows(after, shape_, touched);
                // Before this lock the spawn zone was empty, and a clear only moves cells down.
                if (!SpawnZoneFilled(after)) {
                    ++draws;
                    Consider(Evaluate(after, firstCleared, secondCleared), offset, code);
                }
            }
            if (inSpawnZone ? column + columns.last + 1 >= shape_.width
                            : !PieceFits(grid, shape_, columns, column + 1, row))
                break;
        }
        return draws;
    }

    // Row masks (indexed by row bit) and column heights of the board the next piece drops onto.
    void RowsAndHeightsOf(const ColumnGrid& grid)
    {
        for (int32_t b = 0; b <= shape_.lastRow; ++b)
            rows_[b] = 0;
        for (int32_t c = 0; c < shape_.width; ++c) {
            heights_[c] = ColumnHeight(grid.column[c]);
            for (uint64_t bits = grid.column[c]; bits; bits &= bits - 1)
                rows_[std::countr_zero(bits)] |= 1u << c;
        }
    }

    // Where a piece dropped from the empty spawn zone comes to rest: on the
    // first of its columns' stacks it meets.
    int32_t RestingRow(const PieceColumns& columns, int32_t column) const
    {
        int32_t rest = shape_.lastRow;
        for (int32_t j = columns.first; j <= columns.last; ++j)
            rest = std::min(rest, shape_.lastRow - heights_[column + j] - columns.bottom[j]);
        return rest;
    }

    bool CompletesRow(const PieceColumns& columns, int32_t column, int32_t rest) const
    {
        const uint32_t full = (1u << shape_.width) - 1;
        for (int32_t i = columns.highest; i <= columns.lowest; ++i) {
            const uint32_t bits = column >= 0 ? columns.rowBits[i] << column : columns.rowBits[i] >> -column;
            if ((rows_[shape_.lastRow - rest - i] | bits) == full)
                return true;
        }
        return false;
    }

    int32_t Evaluate(const ColumnGrid& grid, int32_t firstCleared, int32_t secondCleared)
    {
        if (!plugin_)
            return evaluate_(grid, shape_, firstCleared, secondCleared, lowestHeight_);
        // Plug-ins read a real grid.
        ToCells(grid, shape_, cells_);
        return EvaluateSelected(kind_, cells_, firstCleared, secondCleared, lowestHeight_);
    }

    void Consider(int32_t score, int32_t offset, int32_t code)
    {
        if (score > bestScore_) {
            bestScore_ = score;
            plan_ = {offset, code};
        }
    }

    const CBoard& live_;
    const GridShape shape_;
    const int32_t kind_;
    const int32_t lowestHeight_;
    bool plugin_ = false;
    ColumnEvaluator evaluate_ = nullptr;
    CBoard cells_;
    uint32_t rows_[kGridRows];
    int32_t heights_[kGridCols];
    int32_t bestScore_ = -100000;
    MovePlan plan_{0, 0};
};

}  // namespace

void PlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode)
{
    Search search(live, SearchEvaluatorKind(live));
    const MovePlan plan = search.Run();
    columnOffset = plan.columnOffset;
    rotationCode = plan.rotationCode;
}

MovePlan PlacementSearch(const CBoard& live)
{
    MovePlan plan;
    PlacementSearch(live, plan.columnOffset, plan.rotationCode);
    return plan;
}
