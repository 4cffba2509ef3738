#include "ai/placement_search.h"

#include "ai/column_eval.h"
#include "ai/column_grid.h"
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
// Two shortcuts keep it exact: a rotation code whose cells equal those of an
// earlier code is not searched again (its scores are equal, and equal scores
// never replace the earlier one), and the random draws of the simulated locks
// are only counted and made at the end, since no evaluator looks at the
// drawn pieces.
namespace {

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
            drawsOfCode[j] = FirstPlacements(grid, columns, piece, j);
        }
        uint64_t draws = 0;
        for (uint64_t d : drawsOfCode)
            draws += d;
        for (uint64_t n = 0; n < draws; ++n)
            NewRandomPiece();
        return plan_;
    }

private:
    static int32_t EarlierCodeWithCells(const int32_t (&cellsOfCode)[4], int32_t code)
    {
        for (int32_t k = 0; k < code; ++k)
            if (cellsOfCode[k] == cellsOfCode[code])
                return k;
        return -1;
    }

    // Every column of one turned falling piece; returns the draws they make.
    uint64_t FirstPlacements(const ColumnGrid& grid, const PieceColumns& columns, const CPiece& piece, int32_t code)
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
                draws += 1 + SecondPieces(after, cleared, column - piece.column, code);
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
    uint64_t SecondPieces(ColumnGrid& grid, int32_t firstCleared, int32_t offset, int32_t code)
    {
        const int32_t type = live_.next.type;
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
            drawsOfCode[i] = SecondColumns(grid, columns, firstCleared, offset, code);
        }
        return drawsOfCode[0] + drawsOfCode[1] + drawsOfCode[2] + drawsOfCode[3];
    }

    uint64_t SecondColumns(ColumnGrid& grid, const PieceColumns& columns, int32_t firstCleared, int32_t offset,
                           int32_t code)
    {
        const int32_t row = live_.spawnRow;
        int32_t column = live_.spawnColumn;
        while (PieceFits(grid, shape_, columns, column - 1, row))
            --column;
        uint64_t draws = 0;
        for (;; ++column) {
            const int32_t rest = DropRow(grid, shape_, columns, column, row);
            // Lock in place and put the touched columns back afterwards; only
            // a clear needs a copy of the whole grid.
            uint64_t saved[4];
            for (int32_t j = columns.first; j <= columns.last; ++j)
                saved[j] = column + j >= 0 && column + j < shape_.width ? grid.column[column + j] : 0;
            const uint64_t touched = LockPiece(grid, shape_, columns, column, rest);
            ColumnGrid cleared;
            const ColumnGrid* result = &grid;
            int32_t secondCleared = 0;
            if (RowsFull(grid, touched)) {
                cleared = grid;
                secondCleared = ClearFullRows(cleared, shape_, touched);
                result = &cleared;
            }
            // Before this lock the spawn zone was empty, and a clear only moves cells down.
            bool over = false;
            for (int32_t j = columns.first; j <= columns.last; ++j)
                if (column + j >= 0 && column + j < shape_.width && (result->column[column + j] & shape_.spawn))
                    over = true;
            if (!over) {
                ++draws;
                Consider(*result, firstCleared, secondCleared, offset, code);
            }
            for (int32_t j = columns.first; j <= columns.last; ++j)
                if (column + j >= 0 && column + j < shape_.width)
                    grid.column[column + j] = saved[j];
            if (!PieceFits(grid, shape_, columns, column + 1, row))
                break;
        }
        return draws;
    }

    bool RowsFull(const ColumnGrid& grid, uint64_t rows) const
    {
        for (int32_t c = 0; c < shape_.width && rows; ++c)
            rows &= grid.column[c];
        return rows != 0;
    }

    void Consider(const ColumnGrid& grid, int32_t firstCleared, int32_t secondCleared, int32_t offset, int32_t code)
    {
        int32_t score;
        if (plugin_) {
            // Plug-ins read a real grid.
            ToCells(grid, shape_, cells_);
            score = EvaluateSelected(kind_, cells_, firstCleared, secondCleared, lowestHeight_);
        } else {
            score = evaluate_(grid, shape_, firstCleared, secondCleared, lowestHeight_);
        }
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
