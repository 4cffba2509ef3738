// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <random>

#include "ai/evaluator.h"
#include "ai/plugins.h"
#include "evaluator_reference.h"
#include "evaluator_test_support.h"

namespace {

using Evaluators = SettingsFixture;

// Columns of random height with random holes below their tops.
CBoard RandomBoard(std::mt19937& rng)
{
    const int width = std::uniform_int_distribution<int>(4, 20)(rng);
    const int height = std::uniform_int_distribution<int>(4, 40)(rng);
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int x = 0; x < width; ++x) {
        // A top equal to height leaves the column empty.
        const int top = std::uniform_int_distribution<int>(0, height)(rng);
        // The top cell is always filled, so the column really has the height drawn; each cell
        // below it stays empty one time in five.
        for (int r = top; r < height; ++r)
            if (r == top || std::bernoulli_distribution(0.8)(rng))
                rows[static_cast<size_t>(r)][static_cast<size_t>(x)] = '#';
    }
    // BoardFromRows also sets theSettings.Width and Height, so later draws that read them depend
    // on this call coming first.
    return BoardFromRows(rows);
}

CBoard Mirrored(const CBoard& board)
{
    // Starting from a copy keeps the board's other fields; just the cells within the current width
    // are swapped, so theSettings must still belong to this board.
    CBoard m = board;
    const int w = theSettings.Width;
    for (int r = 0; r <= board.lastRow; ++r)
        for (int x = 0; x < w; ++x)
            m.grid[r][x] = board.grid[r][w - 1 - x];
    return m;
}

TEST_F(Evaluators, MirrorImagesScoreAlike)
{
    // A fixed seed gives the engine the same number sequence each run, so the board number in a
    // failure message can be found again.
    std::mt19937 rng(20240611);
    int asymmetric = 0;
    for (int i = 0; i < 500; ++i) {
        const CBoard board = RandomBoard(rng);
        const CBoard mirror = Mirrored(board);
        // Counts the boards that differ from their mirror image. A symmetric board passes whatever
        // the evaluators do, so the check after the loop demands that more than 400 of the 500
        // differ.
        asymmetric += std::memcmp(board.grid, mirror.grid, sizeof board.grid) != 0;
        const int first = std::uniform_int_distribution<int>(0, 4)(rng);
        const int second = std::uniform_int_distribution<int>(0, 4)(rng);
        // Going from 0 to the full height puts lowestHeight both below and above the lowest
        // column, which Orvane scores by different formulas.
        const int lowest = std::uniform_int_distribution<int>(0, theSettings.Height)(rng);
        for (BuiltinEvaluator f : {EvaluateStandard, EvaluateOrvane, EvaluateOrvaneAttack})
            ASSERT_EQ(f(board, first, second, lowest), f(mirror, first, second, lowest))
                << "board " << i << "\n" << ::testing::PrintToString(PlayingFieldRows(board));
    }
    EXPECT_GT(asymmetric, 400);
}

// Scores must be equal to the point, so rounding and the order of divisions count as well as the
// weights.
TEST_F(Evaluators, AgreeWithCellByCellScans)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        CBoard board = RandomBoard(rng);
        // The search never hands over a filled spawn zone, but the scans cover it.
        if (i % 8 == 0)
            board.grid[std::uniform_int_distribution<int>(0, kSpawnRows - 1)(rng)]
                      [std::uniform_int_distribution<int>(0, theSettings.Width - 1)(rng)] = 1;
        const int first = std::uniform_int_distribution<int>(0, 4)(rng);
        const int second = std::uniform_int_distribution<int>(0, 4)(rng);
        const int lowest = std::uniform_int_distribution<int>(0, theSettings.Height)(rng);
        const std::string where = "board " + std::to_string(i) + " (width " + std::to_string(theSettings.Width) +
                                  ")\n" + ::testing::PrintToString(PlayingFieldRows(board));
        ASSERT_EQ(EvaluateStandard(board, first, second, lowest), reference::Standard(board, first, second, lowest))
            << where;
        ASSERT_EQ(EvaluateOrvane(board, first, second, lowest), reference::Orvane(board, first, second, lowest))
            << where;
        ASSERT_EQ(EvaluateOrvaneAttack(board, first, second, lowest),
                  reference::OrvaneAttack(board, first, second, lowest))
            << where;
    }
}

TEST_F(Evaluators, EmptySlotsFallBackToTheBuiltInOfTheirKind)
{
    // Has to come first: a plug-in left in a slot could answer in place of the built-in.
    ClearPluginSlots();
    const CBoard board = Field10x20(kTwoHoles);
    const int32_t standard = EvaluateStandard(board, 1, 2, 3);
    // Kinds 1 and 2 have evaluators of their own; 0, 3, 7 and the negative kind all end at the
    // standard one. On this board the highest hole is 2 and the hole sum 3, which the two Orvane
    // variants weigh the opposite way round.
    const struct {
        int kind;
        int32_t expected;
    } cases[] = {
        {0, standard}, {1, EvaluateOrvane(board, 1, 2, 3)}, {2, EvaluateOrvaneAttack(board, 1, 2, 3)},
        {3, standard}, {7, standard},  {-1, standard},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateSelected(c.kind, board, 1, 2, 3), c.expected) << c.kind;
        // The overload without a kind reads it from the settings, so both ways of choosing are
        // held to the same result. The fixture resets the settings afterwards.
        theSettings.EvalueateType = c.kind;
        EXPECT_EQ(EvaluateSelected(board, 1, 2, 3), c.expected) << c.kind;
    }
}

}  // namespace
