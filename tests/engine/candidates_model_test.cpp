// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "document/candidates_model.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "platform/random.h"

namespace {

using Cells = std::vector<std::array<int32_t, 2>>;

// Walks the 4x4 mask of the piece's type and rotation row by row: m / 4 is the row offset, m % 4
// the column offset. For a piece at row 10, column 3, a set m = 6 gives {11, 5}.
Cells CellsOfPiece(const CPiece& p)
{
    Cells cells;
    for (int32_t m = 0; m < 16; ++m)
        if (ShapeTable[p.type][p.rotation][m])
            cells.push_back({p.row + m / 4, p.column + m % 4});
    return cells;
}

// The placement with the board's own moves; the board is left after its lock.
Cells Place(CBoard& board, MovePlan plan)
{
    // The turn comes first because the sideways moves are made with the turned piece, which may
    // fit where the unturned one would not.
    EXPECT_TRUE(board.ApplyRotationCode(plan.rotationCode));
    for (int32_t n = 0; n < std::abs(plan.columnOffset); ++n)
        board.Move(plan.columnOffset < 0 ? kDirLeft : kDirRight);
    while (board.CanMove(kDirDown))
        board.Move(kDirDown);
    // Read before Advance: when the lock lets the game go on, current is already the next piece.
    const Cells cells = CellsOfPiece(board.current);
    int32_t cleared = 0;
    board.Advance(cleared);
    return cells;
}

// Orders cells by row, then column, so two lists compare equal whatever order their cells were
// found in.
Cells Sorted(Cells c)
{
    std::sort(c.begin(), c.end());
    return c;
}

CBoard Position(const std::vector<std::string>& rows, int current, int next)
{
    CBoard b = BoardFromRows(rows);
    b.current = CPiece{current, 0, b.spawnColumn, 0};
    b.next = CPiece{next, 0, 0, 0};
    return b;
}

// Every listed pair's outline cells are where the board's own moves put the
// pieces, the second on the board the first leaves, cleared rows and all.
TEST(CandidatesModel, OutlinesAreWhereTheBoardPutsBothPieces)
{
    const struct {
        std::vector<std::string> rows;
        int current, next;
    } cases[] = {
        {{"......", "......", "......", "......", "......", "#####.", "#####.", "#####.", "#####."}, 3, 5},
        {{"......", "......", "......", "......", "......", "......", "##.###", "#..###"}, 6, 3},
        {{"........", "........", "........", "........", "........", "#.######", "##.#####"}, 5, 0},
    };
    for (const auto& c : cases) {
        theSettings = Settings{};
        const CBoard board = Position(c.rows, c.current, c.next);
        CandidatesModel model;
        model.SetCount(10000);
        model.SetPosition(board, theSettings);
        ASSERT_TRUE(model.Refresh()) << model.Error();
        ASSERT_FALSE(model.Pairs().empty());
        EXPECT_EQ(model.PlayedRow(), 0);
        const uint32_t state = krv::RandState();
        for (int r = 0; r < static_cast<int>(model.Pairs().size()); ++r) {
            const CandidatesModel::Cells cells = model.CellsOf(r);
            EXPECT_EQ(krv::RandState(), state);
            // Each pair starts from a fresh copy; the second Place goes on from the first one's
            // lock, with next as the current piece.
            CBoard play = board;
            const Cells first = Place(play, model.Pairs()[static_cast<size_t>(r)].first);
            const Cells second = Place(play, model.Pairs()[static_cast<size_t>(r)].second);
            EXPECT_EQ(Sorted(cells.first), Sorted(first)) << "row " << r;
            EXPECT_EQ(Sorted(cells.second), Sorted(second)) << "row " << r;
            // Puts the generator back after the two placements, so the next round's check sees
            // only what CellsOf does to it.
            krv::Srand(state);
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(model.CellsOf(static_cast<int>(model.Pairs().size())).first.empty());
    }
    theSettings = Settings{};
}

TEST(CandidatesModel, SaysWhatItCannotScore)
{
    theSettings = Settings{};
    CandidatesModel model;
    EXPECT_FALSE(model.Refresh());

    CandidatesModel::Evaluator weights;
    weights.source = CandidatesModel::Evaluator::Source::kLinear;
    weights.weightsFile = "/nonexistent/x.weights";
    EXPECT_FALSE(model.SetEvaluator(weights));
    EXPECT_NE(model.Error().find("/nonexistent/x.weights"), std::string::npos);

    CandidatesModel::Evaluator plugin;
    plugin.source = CandidatesModel::Evaluator::Source::kPlugin;
    // Unlike the weights file, a missing plug-in is not noticed here but only in Refresh.
    EXPECT_TRUE(model.SetEvaluator(plugin));
    model.SetPosition(Position(std::vector<std::string>(8, "......"), 0, 0), theSettings);
    EXPECT_FALSE(model.Refresh());  // no plug-in in that slot

    // Every first placement ends the game: nothing listed, nothing played.
    EXPECT_TRUE(model.SetEvaluator({}));
    // The two-wide O cannot enter the one-wide gap in column 2 and locks in the spawn rows. An
    // empty list still counts as a successful Refresh.
    std::vector<std::string> full(8, "##.###");
    model.SetPosition(Position(full, 0, 0), theSettings);
    ASSERT_TRUE(model.Refresh()) << model.Error();
    EXPECT_TRUE(model.Pairs().empty());
    EXPECT_EQ(model.PlayedRow(), -1);
}

}  // namespace
