// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/time_left.h"

#include <gtest/gtest.h>

namespace {

// A run on 4 threads of generations of 40 games; every game of a
// generation takes the same time, so the truth is known: 40 games of d
// seconds take 10 d.
constexpr long long kGames = 40;
constexpr int kThreads = 4;

TEST(TimeLeft, ConstantGamesGiveTheExactRest)
{
    TimeLeft t(kGames, kThreads);
    t.Begin(100, 0);
    EXPECT_LT(t.Seconds(100, 0, 3), 0) << "nothing measured yet";
    // Games of 1 s: a round of 4 after 1 s, 20 after 5 s.
    EXPECT_DOUBLE_EQ(t.Seconds(105, 20, 3), 5 + 3 * 10);
    t.End(110);
    EXPECT_DOUBLE_EQ(t.Seconds(110, 0, 2), 3 * 10);
}

TEST(TimeLeft, FollowsGamesThatGetLongerFromOneGenerationToTheNext)
{
    TimeLeft t(kGames, kThreads);
    t.Begin(0, 0);
    t.End(10);  // games of 1 s
    t.Begin(10, 0);
    // Games of 2 s now. Before the first of them ends, the time spent already
    // shows the last generation's pace is too quick.
    EXPECT_NEAR(t.Seconds(11.9, 0, 1), 40 - 1.9, 0.2);
    // After a round, this generation's own pace: the rest of it and one more.
    EXPECT_DOUBLE_EQ(t.Seconds(15, 10, 1), 15 + 20);
    EXPECT_DOUBLE_EQ(t.Seconds(25, 30, 1), 5 + 20);
    t.End(30);
    EXPECT_DOUBLE_EQ(t.Seconds(30, 0, 0), 20);
}

TEST(TimeLeft, AResumedGenerationCountsOnlyTheGamesItPlays)
{
    TimeLeft t(kGames, kThreads);
    t.Begin(0, 24);  // 24 games in the checkpoint, 16 to play, 1 s each
    EXPECT_DOUBLE_EQ(t.Seconds(2, 24 + 8, 1), 2 + 10);
    t.End(4);
    EXPECT_DOUBLE_EQ(t.Seconds(4, 0, 0), 10);
}

}  // namespace
