// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

// Sample statistics of per-game results and the paired comparison of two
// contestants that played the same seeds. Intervals are two-sided 95 %
// Student t intervals; with fewer than two values there is no interval and
// the bounds are NaN.

struct Spread {
    int count = 0;
    double mean = 0;
    double stdDev = 0;  // sample standard deviation (n - 1)
    double ciLow = 0, ciHigh = 0;  // 95 % confidence interval of the mean
};

Spread Describe(const std::vector<double>& values);

enum class Verdict { Better, Worse, NotSeparated };

// "better", "worse", "not separated"
const char* VerdictText(Verdict v);

struct PairedComparison {
    int pairs = 0;
    Spread difference;  // of a - b, game by game
    int wins = 0, losses = 0, ties = 0;  // a more, fewer, as many lines as b
    Verdict verdict = Verdict::NotSeparated;  // a against b
};

// a[i] and b[i] are the results of the same seed; the lengths must match.
PairedComparison ComparePaired(const std::vector<double>& a, const std::vector<double>& b);
