// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/candidate_pairs.h"

#include <algorithm>
#include <exception>
#include <set>
#include <thread>
#include <tuple>

#include "ai/column_grid.h"
#include "ai/evaluator.h"
#include "ai/linear_evaluator.h"
#include "ai/plugins.h"

// One position's pairs are a few thousand at most, so this walks them
// plainly on column grids, in the order of the in-order search (first
// placements by rotation code then column from the left, and for each the
// next piece's the same way from the spawn point), scoring every pair that
// keeps the game going. A plug-in thus sees the very calls the search makes.

namespace {

// Every drop of a piece of `type` standing turned `rotation` at (column,
// row), in the search's order: by rotation code, then column from the left.
// `visit(code, columns, column)` is given the orientation's columns and the
// column it drops in.
template <typename Visit>
void ForEachDrop(const ColumnGrid& grid, const GridShape& shape, int32_t type, int32_t rotation, int32_t column,
                 int32_t row, Visit visit)
{
    for (int32_t code = 0; code < 4; ++code) {
        int32_t turned = rotation;
        if (!ApplyRotationCode(grid, shape, type, turned, column, row, code))
            continue;
        const PieceColumns& columns = ColumnsOf(type, turned);
        int32_t c = column;
        while (PieceFits(grid, shape, columns, c - 1, row))
            --c;
        for (;; ++c) {
            visit(code, columns, c);
            if (!PieceFits(grid, shape, columns, c + 1, row))
                break;
        }
    }
}

// A scored pair, with what tells one move from another: the cells of each
// placement's orientation and its column.
struct Scored {
    CandidatePair pair;
    std::tuple<int32_t, int32_t, int32_t, int32_t> move;
};

template <typename Score>
std::vector<Scored> EveryPair(const CBoard& live, Score score)
{
    const GridShape shape = ShapeOf(live, theSettings.Width);
    ColumnGrid grid;
    ToColumns(live, shape, grid);
    const CPiece piece = live.current;
    const CPiece next = live.next;
    std::vector<Scored> out;
    ForEachDrop(grid, shape, piece.type, piece.rotation, piece.column, piece.row,
                [&](int32_t j, const PieceColumns& columns, int32_t column) {
        ColumnGrid first = grid;
        LockPiece(first, shape, columns, column, DropRow(grid, shape, columns, column, piece.row));
        const int32_t firstCleared = ClearFullRows(first, shape, shape.rows);
        if (SpawnZoneFilled(first, shape))
            return;
        ForEachDrop(first, shape, next.type, next.rotation, live.spawnColumn, live.spawnRow,
                    [&](int32_t i, const PieceColumns& p, int32_t c) {
            ColumnGrid after = first;
            const uint64_t touched = LockPiece(after, shape, p, c, DropRow(first, shape, p, c, live.spawnRow));
            const int32_t secondCleared = ClearFullRows(after, shape, touched);
            if (SpawnZoneFilled(after, shape))
                return;
            CandidatePair pair{{column - piece.column, j},
                               {c - live.spawnColumn, i},
                               score(after, shape, firstCleared, secondCleared),
                               firstCleared,
                               secondCleared};
            out.push_back({pair, {columns.cells, column, p.cells, c}});
        });
    });
    return out;
}

}  // namespace

EvaluatorKind CandidateKind(const CBoard& live, const CandidateEvaluator& evaluator)
{
    const bool attackPlugin = !evaluator.builtIn && PluginSlots[2].loaded;
    if (evaluator.kind == EvaluatorKind::kOrvaneAttack && !attackPlugin && live.TopFilledRow() < 10)
        return EvaluatorKind::kOrvane;
    return evaluator.kind;
}

bool CandidateUsesPlugin(const CBoard& live, const CandidateEvaluator& evaluator)
{
    return !evaluator.linear && !evaluator.builtIn && SlotOf(CandidateKind(live, evaluator)).loaded;
}

std::vector<CandidatePair> BestPairs(const CBoard& live, const CandidateEvaluator& evaluator, size_t count)
{
    const int32_t lowestHeight = LowestHeight(live);
    const EvaluatorKind kind = CandidateKind(live, evaluator);
    std::vector<Scored> all;
    if (evaluator.linear) {
        const LinearEvaluator& linear = *evaluator.linear;
        all = EveryPair(live, [&](const ColumnGrid& g, const GridShape& s, int32_t a, int32_t b) {
            return linear.Score(g.column, s.width, s.lastRow + 1 - kSpawnRows, a, b, lowestHeight);
        });
    } else {
        const bool plugin = CandidateUsesPlugin(live, evaluator);
        CBoard board = live;
        all = EveryPair(live, [&](const ColumnGrid& g, const GridShape& s, int32_t a, int32_t b) {
            ToCells(g, s, board);
            return plugin ? EvaluateSelected(kind, board, a, b, lowestHeight)
                          : EvaluatorOf(kind).score(board, a, b, lowestHeight);
        });
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Scored& x, const Scored& y) { return x.pair.score > y.pair.score; });
    std::vector<CandidatePair> best;
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> listed;
    for (const Scored& s : all) {
        if (best.size() >= count)
            break;
        if (listed.insert(s.move).second)
            best.push_back(s.pair);
    }
    return best;
}

std::vector<CandidatePair> BestPairsApart(const CBoard& live, const CandidateEvaluator& evaluator, size_t count)
{
    const Settings settings = theSettings;
    const bool plugin = CandidateUsesPlugin(live, evaluator);
    const int kind = static_cast<int>(CandidateKind(live, evaluator));
    std::vector<CandidatePair> out;
    std::exception_ptr failure;
    std::thread apart([&] {
        try {
            theSettings = settings;
            if (plugin) {
                // A slot filled in memory only (a test's) has no file to load another instance from.
                if (PluginSlots[kind].copy[0] == '\0')
                    throw PluginCopyError(std::string("the plug-in ") + PluginSlots[kind].name +
                                          " has no file to load a second instance from");
                const FreshPluginInstances instance(kind);
                out = BestPairs(live, evaluator, count);
            } else {
                out = BestPairs(live, evaluator, count);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    apart.join();
    if (failure)
        std::rethrow_exception(failure);
    return out;
}
