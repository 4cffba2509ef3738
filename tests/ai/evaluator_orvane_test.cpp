// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/evaluator.h"
#include "evaluator_test_support.h"

namespace {

using OrvaneEvaluators = SettingsFixture;

// Pins exact scores of both evaluators, so a change to any term that these boards exercise shows
// up as a different number. Each board goes through both functions with the same clear counts and
// lowest value. The covered hole appears with lowest 0, 1 and 2, so only that argument can explain
// the differences between those three rows.
TEST_F(OrvaneEvaluators, ScoresOfKnownBoards)
{
    const std::vector<std::string> coveredHole = {"##########", "####.#####"};
    const std::vector<std::string> threeFull = {"##########", "##########", "##########"};
    // Heights [12,5,5,5,1,5,5,5,5,5]: one column far above and one far below
    // the average at once.
    std::vector<std::string> highAndLow(7, "#.........");
    // Rows are listed from top to bottom, the last being the floor. Column 0 is filled in 7 + 4 +
    // 1 = 12 rows, column 4 only in the last, and the others in 4 + 1 = 5, for an average of 5.3.
    highAndLow.insert(highAndLow.end(), 4, "####.#####");
    highAndLow.push_back("##########");
    const struct {
        const char* what;
        std::vector<std::string> bottom;
        int first, second, lowest, plain, attack;
    } cases[] = {
        {"empty", {}, 0, 0, 0, -36, -36},
        {"empty, single clear", {}, 1, 0, 0, -195, -1115},
        {"empty, two double clears", {}, 2, 2, 0, -34, -34},
        {"left wall column empty", {".#########"}, 0, 0, 0, -352, -328},
        {"covered hole", coveredHole, 0, 0, 0, -780, -726},
        {"covered hole, lowest column dropped by one", coveredHole, 0, 0, 1, -801, -744},
        {"covered hole below the re-basing level", coveredHole, 0, 0, 2, -300, -296},
        {"lone tower of four", {".....#....", ".....#....", ".....#....", ".....#...."}, 0, 0, 0, -1091, -697},
        {"three full rows, level", threeFull, 0, 0, 3, -312, -306},
        {"three full rows, rising", threeFull, 0, 0, 0, -729, -732},
        {"topmost hole and hole sum differ", kTwoHoles, 0, 0, 0, -2493, -1928},
        {"high and low columns together", highAndLow, 0, 0, 0, -4283, -3187},
    };
    for (const auto& c : cases) {
        // The board is built once per case and shared by both calls; the label names the failing
        // case.
        const CBoard board = Field10x20(c.bottom);
        EXPECT_EQ(EvaluateOrvane(board, c.first, c.second, c.lowest), c.plain) << c.what;
        EXPECT_EQ(EvaluateOrvaneAttack(board, c.first, c.second, c.lowest), c.attack) << c.what;
    }
}

// Puts a single block at grid[0][3] on an otherwise empty field. The empty field scores -36 with
// both evaluators, so a scan that skipped this cell would return that value instead of the far
// lower ones expected here.
TEST_F(OrvaneEvaluators, ScanTheSpawnZoneToo)
{
    CBoard board = Field10x20({});
    board.grid[0][3] = 1;
    EXPECT_EQ(EvaluateOrvane(board, 0, 0, 0), -17505);
    EXPECT_EQ(EvaluateOrvaneAttack(board, 0, 0, 0), -12555);
}

}  // namespace
