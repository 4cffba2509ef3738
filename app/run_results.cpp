// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_results.h"

#include <algorithm>
#include <cmath>

// Answers questions about a run from its stored figures: a contestant's display name, a seed's
// winner, the file a seed came from and the quantiles of sorted lines, each worked out anew on
// every call.
std::string RunResults::Name(int contestant) const
{
    const Contestant& c = contestants.at(static_cast<size_t>(contestant));
    return c.evaluator.empty() ? c.label : c.label + " " + c.evaluator;
}

int RunResults::Winner(size_t seedIndex) const
{
    int best = -1, bestLines = -1;
    bool tie = false;
    for (size_t c = 0; c < linesBySeed.size(); ++c) {
        const int lines = linesBySeed[c][seedIndex];
        if (lines < 0)
            return -1;
        if (lines > bestLines) {
            best = static_cast<int>(c);
            bestLines = lines;
            // A higher count clears an earlier tie: 5, 5, 7 gives contestant 2, while 7, 7, 5
            // stays a tie.
            tie = false;
        } else if (lines == bestLines) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

double Quantile(const std::vector<int>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    // For 10, 20, 30, 40 and p = 0.25 this is 0.75, giving 17.5. At p = 1 the upper rank is held
    // to the last value.
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (at - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

std::string RunResults::FileOf(long long seed) const
{
    for (const Part& p : parts)
        if (seed >= p.first && seed <= p.last)
            return p.file;
    return {};
}
