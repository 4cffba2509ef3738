// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "ai/column_eval.h"
#include "evaluator_reference.h"
#include "ai/column_grid.h"
#include "ai/evaluator.h"
#include "ai/score_terms.h"
#include "engine/settings.h"
#include "random_positions.h"

namespace {

class ColumnEvaluators : public ::testing::Test {
protected:
    void SetUp() override { theSettings = Settings{}; }
    void TearDown() override { theSettings = Settings{}; }
};

// The search scores with the column evaluators; they must give the reference
// evaluators' scores for every grid, the spawn zone included.
TEST_F(ColumnEvaluators, ScoreExactlyAsTheReferenceEvaluators)
{
    const struct {
        BuiltinEvaluator reference;
        ColumnEvaluator columns;
        const char* name;
    } evaluators[] = {{&reference::Standard, &ColumnEvaluateStandard, "standard"},
                      {&reference::Orvane, &ColumnEvaluateOrvane, "Orvane"},
                      {&reference::OrvaneAttack, &ColumnEvaluateOrvaneAttack, "Orvane attack"}};
    std::mt19937 rng(5);
    for (int n = 0; n < 4000; ++n) {
        CBoard board = RandomPosition(rng);
        // Towers, wells and empty columns beyond what random stacks give.
        if (n % 3 == 0) {
            const int c = static_cast<int>(rng() % theSettings.Width);
            const int top = static_cast<int>(rng() % (board.lastRow + 1));
            const bool fill = rng() % 2;
            for (int r = top; r <= board.lastRow; ++r)
                board.grid[r][c] = fill;
        }
        const GridShape shape = ShapeOf(board, theSettings.Width);
        ColumnGrid grid;
        ToColumns(board, shape, grid);
        const int first = static_cast<int>(rng() % 5), second = static_cast<int>(rng() % 5);
        const int lowest = static_cast<int>(rng() % (board.lastRow + 2));
        for (const auto& e : evaluators) {
            ASSERT_EQ(e.columns(grid, shape, first, second, lowest), e.reference(board, first, second, lowest))
                << e.name << " case " << n << " width " << theSettings.Width << " height " << theSettings.Height
                << " cleared " << first << "/" << second << " lowest " << lowest;
        }
    }
}

// The grid reads a board eight cells at a time: each column's mask must hold
// exactly its cells of rows 0 to lastRow, whatever byte marks a filled cell
// and whatever lies beyond the width or below the last row.
TEST(ColumnGridOfBoard, HoldsExactlyTheBoardsCells)
{
    std::mt19937 rng(11);
    for (int n = 0; n < 2000; ++n) {
        CBoard board{};
        const int32_t width = 4 + static_cast<int32_t>(rng() % 17);
        board.lastRow = 3 + 4 + static_cast<int32_t>(rng() % 37);
        // Rows empty within the width (filled beyond it), with one cell, sparse or dense.
        for (auto& row : board.grid) {
            const uint32_t density = rng() % 5;
            const int32_t single = static_cast<int32_t>(rng() % width);
            for (int32_t c = 0; c < kGridCols; ++c) {
                const bool filled = density == 0 ? c >= width : density == 4 ? c == single : rng() % 4 < density;
                row[c] = filled ? static_cast<uint8_t>(rng() % 3 == 0 ? 1 + rng() % 255 : 1) : 0;
            }
        }
        const GridShape shape = ShapeOf(board, width);
        ColumnGrid grid;
        ToColumns(board, shape, grid);
        for (int32_t c = 0; c < kGridCols; ++c) {
            uint64_t expected = 0;
            for (int32_t r = 0; c < width && r <= board.lastRow; ++r)
                expected |= uint64_t{board.grid[r][c] != 0} << (board.lastRow - r);
            ASSERT_EQ(grid.column[c], expected) << "case " << n << " column " << c << " width " << width;
        }
        const int32_t rows = static_cast<int32_t>(rng() % (board.lastRow + 2));
        bool any = false;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < width; ++c)
                any = any || board.grid[r][c] != 0;
        ASSERT_EQ(AnyFilledAbove(board, width, rows), any) << "case " << n << " rows " << rows;
    }
}

// The evaluators divide by widths and column counts with a multiply; it must
// be exact over every dividend they can produce (below 2^20).
TEST(DivSmall, EqualsIntegerDivision)
{
    for (int32_t d = 1; d <= 20; ++d) {
        for (int32_t x = 0; x < (1 << 20); ++x) {
            if (score_terms::DivSmall(x, d) != x / d)
                FAIL() << x << " / " << d;
        }
    }
}

}  // namespace
