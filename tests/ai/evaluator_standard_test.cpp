// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/evaluator.h"
#include "evaluator_test_support.h"

namespace {

using StandardEvaluator = SettingsFixture;

TEST_F(StandardEvaluator, ScoresOfKnownBoards)
{
    const std::vector<std::string> fullTop = {"##########"};
    // Most cases change one term at a time. The two covered holes add up like this: 1800 for a top
    // at row 18, less 400 for two rows with one hole, 80 for cover of one and three cells, 200 for
    // inner steps, 40 for the right wall step and 100 for its depth of two, which leaves 980.
    const struct {
        const char* what;
        std::vector<std::string> bottom;
        int first, second, lowest, expected;
    } cases[] = {
        {"empty", {}, 0, 0, 0, 2400},
        {"empty, two single clears", {}, 1, 1, 0, 1800},
        {"empty, two double clears", {}, 2, 2, 0, 12400},
        {"lowestHeight is ignored", {}, 0, 0, 9, 2400},
        {"left wall column empty", {".#########"}, 0, 0, 0, 2280},
        {"lone cell at the right wall", {".........#"}, 0, 0, 0, 2300},
        {"lone cell at the left wall", {"#........."}, 0, 0, 0, 2300},
        {"three holes in a row", {"##########", "...#######"}, 0, 0, 0, 1140},
        {"four holes in a row", {"##########", "....######"}, 0, 0, 0, -3880},
        {"ten holes in a row", {"##########", ".........."}, 0, 0, 0, -4000},
        {"empty inner column is a pit", {"####.#####", "####.#####", "####.#####"}, 0, 0, 0, 1930},
        {"empty wall column is a well", {".#########", ".#########", ".#########"}, 0, 0, 0, 1890},
        {"tower of four is a peak", {".....#....", ".....#....", ".....#....", ".....#...."}, 0, 0, 0, 1740},
        {"two covered holes", kTwoHoles, 0, 0, 0, 980},
        {"two covered holes, lowestHeight ignored", kTwoHoles, 0, 0, 7, 980},
    };
    for (const auto& c : cases) {
        const CBoard board = Field10x20(c.bottom);
        EXPECT_EQ(EvaluateStandard(board, c.first, c.second, c.lowest), c.expected) << c.what;
    }
}

TEST_F(StandardEvaluator, ScansTheSpawnZoneToo)
{
    CBoard board = Field10x20({});
    board.grid[0][3] = 1;  // 23 single-hole rows below it and a 24-row peak
    // The top row gives 0 to start with. Then come 23 * 200 = 4600 for the rows with a hole, 20
    // for the cover, 2 * 24 * 20 = 960 for the steps and 25 * 22 * 22 = 12100 for the peak.
    EXPECT_EQ(EvaluateStandard(board, 0, 0, 0), -17680);
}

}  // namespace
