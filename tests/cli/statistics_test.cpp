// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Student's sleep data (two soporifics on the same ten patients): the
// classic paired example, with its published t interval.
const std::vector<double> kDrug1 = {0.7, -1.6, -0.2, -1.2, -0.1, 3.4, 3.7, 0.8, 0.0, 2.0};
const std::vector<double> kDrug2 = {1.9, 0.8, 1.1, 0.1, -0.1, 4.4, 5.5, 1.6, 4.6, 3.4};

TEST(Statistics, SpreadAndIntervalOfTheMeanMatchKnownValues)
{
    const Spread s = Describe({2, 4, 4, 4, 5, 5, 7, 9});
    EXPECT_EQ(s.count, 8);
    EXPECT_DOUBLE_EQ(s.mean, 5.0);
    EXPECT_NEAR(s.stdDev, 2.1380899353, 1e-9);
    // t(0.975, 7 df) = 2.3646243
    EXPECT_NEAR(s.ciLow, 5.0 - 1.7874879, 1e-6);
    EXPECT_NEAR(s.ciHigh, 5.0 + 1.7874879, 1e-6);

    // Large, close values: a one-pass variance would lose them.
    const Spread big = Describe({1e9 + 1, 1e9 + 2, 1e9 + 3});
    EXPECT_NEAR(big.stdDev, 1.0, 1e-9);
}

TEST(Statistics, TooFewValuesHaveNoInterval)
{
    const Spread none = Describe({});
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(std::isnan(none.mean));
    const Spread one = Describe({42});
    EXPECT_DOUBLE_EQ(one.mean, 42);
    EXPECT_TRUE(std::isnan(one.stdDev));
    EXPECT_TRUE(std::isnan(one.ciLow) && std::isnan(one.ciHigh));
    EXPECT_EQ(ComparePaired({3}, {1}).verdict, Verdict::NotSeparated);
}

TEST(Statistics, PairedComparisonMatchesThePublishedTTest)
{
    const PairedComparison c = ComparePaired(kDrug1, kDrug2);
    EXPECT_EQ(c.pairs, 10);
    EXPECT_NEAR(c.difference.mean, -1.58, 1e-12);
    EXPECT_NEAR(c.difference.ciLow, -2.4598858, 1e-6);
    EXPECT_NEAR(c.difference.ciHigh, -0.7001142, 1e-6);
    EXPECT_EQ(c.wins, 0);
    EXPECT_EQ(c.losses, 9);
    EXPECT_EQ(c.ties, 1);
    EXPECT_EQ(c.verdict, Verdict::Worse);

    const PairedComparison back = ComparePaired(kDrug2, kDrug1);
    EXPECT_EQ(back.verdict, Verdict::Better);
    EXPECT_EQ(back.wins, 9);
    EXPECT_NEAR(back.difference.ciLow, 0.7001142, 1e-6);
}

TEST(Statistics, VerdictsAtTheEdges)
{
    const struct {
        std::vector<double> a, b;
        Verdict verdict;
        int wins, losses, ties;
    } cases[] = {
        // every game at the same ceiling: no difference at all
        {{40000, 40000, 40000}, {40000, 40000, 40000}, Verdict::NotSeparated, 0, 0, 3},
        // the same margin on every seed: no spread, still separated
        {{12, 22, 32}, {10, 20, 30}, Verdict::Better, 3, 0, 0},
        // a large mean difference carried by one seed
        {{100, 0, 0, 0}, {0, 1, 1, 1}, Verdict::NotSeparated, 1, 3, 0},
        {{1, 2, 3, 4, 5}, {2, 3, 4, 5, 7}, Verdict::Worse, 0, 5, 0},
    };
    for (const auto& c : cases) {
        const PairedComparison p = ComparePaired(c.a, c.b);
        EXPECT_EQ(p.verdict, c.verdict) << p.difference.mean;
        EXPECT_EQ(p.wins, c.wins);
        EXPECT_EQ(p.losses, c.losses);
        EXPECT_EQ(p.ties, c.ties);
    }
    EXPECT_THROW(ComparePaired({1, 2}, {1}), std::invalid_argument);
    EXPECT_STREQ(VerdictText(Verdict::NotSeparated), "not separated");
}

}  // namespace
