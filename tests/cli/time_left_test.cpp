// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/time_left.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// A run on 4 threads of generations of 40 games; every game of a
// generation takes the same time, so the truth is known: 40 games of d
// seconds take 10 d.
constexpr long long kGames = 40;
constexpr int kThreads = 4;
constexpr long long kNoLimit = 1000000;

TEST(TimeLeft, ConstantGamesGiveTheExactRest)
{
    TimeLeft t(kGames, kThreads, kNoLimit);
    t.Begin(100, 0);
    EXPECT_LT(t.Seconds(100, 0, 0, 3), 0) << "nothing measured yet";
    // Games of 1 s and 50 placements: a round of 4 after 1 s, 20 after 5 s.
    EXPECT_DOUBLE_EQ(t.Seconds(105, 20, 20 * 50, 3), 5 + 3 * 10);
    t.End(110, kGames * 50);
    EXPECT_DOUBLE_EQ(t.Seconds(110, 0, 0, 2), 3 * 10);
}

TEST(TimeLeft, FollowsGamesThatGetLongerFromOneGenerationToTheNext)
{
    TimeLeft t(kGames, kThreads, kNoLimit);
    t.Begin(0, 0);
    t.End(10, kGames * 50);  // games of 1 s, 50 placements
    t.Begin(10, 0);
    // Games of 2 s and 100 placements now. Before the first of them ends, the
    // time spent already shows the last generation's pace is too quick.
    EXPECT_NEAR(t.Seconds(11.9, 0, 0, 1), 40 - 1.9, 0.2);
    // After a round, this generation's own pace for the rest of it; the one
    // after it follows half the trend of 50 placements more a generation.
    EXPECT_DOUBLE_EQ(t.Seconds(15, 10, 10 * 100, 0), 15);
    EXPECT_DOUBLE_EQ(t.Seconds(15, 10, 10 * 100, 1), 15 + 20 * 125 / 100.0);
    t.End(30, kGames * 100);
    // Between generations the next one is a step on the trend: 125, then 150.
    EXPECT_DOUBLE_EQ(t.Seconds(30, 0, 0, 1), 20 * (125 + 150) / 100.0);
}

TEST(TimeLeft, NoGameIsThoughtLongerThanThePlacementLimit)
{
    TimeLeft t(kGames, kThreads, 120);
    t.Begin(0, 0);
    t.End(10, kGames * 50);
    t.Begin(10, 0);
    t.End(30, kGames * 100);  // would be 125, 150, ... without the limit
    EXPECT_DOUBLE_EQ(t.Seconds(30, 0, 0, 2), 20 * (120 + 120 + 120) / 100.0);
}

TEST(TimeLeft, AResumedGenerationCountsOnlyTheGamesItPlays)
{
    TimeLeft t(kGames, kThreads, kNoLimit);
    t.Begin(0, 24);  // 24 games in the checkpoint, 16 to play, 1 s each
    EXPECT_DOUBLE_EQ(t.Seconds(2, 24 + 8, 8 * 50, 1), 2 + 10);
    t.End(4, 16 * 50);
    EXPECT_DOUBLE_EQ(t.Seconds(4, 0, 0, 0), 10);
}

// The mean lines per game of the 40 generations of the README's first tuning
// run (from all-zero weights, 6 x 10): games grow 250-fold, quickly and then
// slowly. Replayed on a clock where a placement takes the same time
// throughout, the time left said at the end of each generation is within
// 25 % of the truth from the eighth on; the first few cannot know how far
// the weights will go.
TEST(TimeLeft, FollowsARealTuningRun)
{
    const std::vector<double> lengths = {
        21,   28,   116,  243,  432,  752,  1030, 1382, 1626, 2056, 2129, 2264, 2412, 2588,
        2877, 2967, 2858, 3351, 3280, 3010, 3911, 3324, 3785, 4076, 4042, 4107, 3791, 4010,
        4509, 4357, 4752, 4653, 4854, 4968, 4993, 5123, 5181, 5190, 5146, 5601};
    const double secondsPerPlacement = 1e-4;
    auto wall = [&](double length) { return kGames / kThreads * length * secondsPerPlacement; };
    const long long generations = static_cast<long long>(lengths.size());

    TimeLeft t(kGames, kThreads, 30000);
    double now = 0;
    for (long long g = 0; g + 1 < generations; ++g) {
        t.Begin(now, 0);
        now += wall(lengths[static_cast<size_t>(g)]);
        t.End(now, std::llround(kGames * lengths[static_cast<size_t>(g)]));
        double truth = 0;
        for (long long j = g + 1; j < generations; ++j)
            truth += wall(lengths[static_cast<size_t>(j)]);
        const double said = t.Seconds(now, 0, 0, generations - g - 2);
        if (g + 1 >= 8)
            EXPECT_NEAR(said, truth, 0.25 * truth) << "after generation " << g + 1;
        else
            EXPECT_LT(said, truth) << "after generation " << g + 1 << ": early guesses err on the short side";
    }
}

}  // namespace
