// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/statistics.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/math/distributions/students_t.hpp>

// Computes the mean, deviation and 95 % interval of a sample, and compares paired samples by
// applying the same computation to their differences. ComparePaired reads its verdict from the
// interval Describe returns: a side is better or worse only when the whole interval lies on one
// side of zero.
Spread Describe(const std::vector<double>& values)
{
    Spread s;
    s.count = static_cast<int>(values.size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (values.empty()) {
        s.mean = s.stdDev = s.ciLow = s.ciHigh = nan;
        return s;
    }
    double sum = 0;
    for (double v : values)
        sum += v;
    const double n = static_cast<double>(values.size());
    s.mean = sum / n;
    if (values.size() < 2) {
        s.stdDev = s.ciLow = s.ciHigh = nan;
        return s;
    }
    // Two passes: the games' line counts are large and close together, where
    // the one-pass formula loses its digits.
    double squares = 0;
    for (double v : values)
        squares += (v - s.mean) * (v - s.mean);
    s.stdDev = std::sqrt(squares / (n - 1));
    // Needs at least one degree of freedom, which the return for fewer than two values ensures.
    const boost::math::students_t t(n - 1);
    // Leaves 2.5 % in each tail. For 10 and 14 the mean is 12, the deviation 2.83 and t about
    // 12.71, so half is about 25.4 and the interval about -13.4..37.4.
    const double half = boost::math::quantile(boost::math::complement(t, 0.025)) * s.stdDev / std::sqrt(n);
    s.ciLow = s.mean - half;
    s.ciHigh = s.mean + half;
    return s;
}

const char* VerdictText(Verdict v)
{
    switch (v) {
    case Verdict::Better:
        return "better";
    case Verdict::Worse:
        return "worse";
    case Verdict::NotSeparated:
        break;
    }
    return "not separated";
}

PairedComparison ComparePaired(const std::vector<double>& a, const std::vector<double>& b)
{
    // The loop below indexes b by the length of a.
    if (a.size() != b.size())
        throw std::invalid_argument("paired samples of different lengths");
    PairedComparison c;
    c.pairs = static_cast<int>(a.size());
    std::vector<double> d(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        d[i] = a[i] - b[i];
        if (d[i] > 0)
            ++c.wins;
        else if (d[i] < 0)
            ++c.losses;
        else
            ++c.ties;
    }
    c.difference = Describe(d);
    // NaN bounds (fewer than two pairs) compare false both ways: not separated.
    if (c.difference.ciLow > 0)
        c.verdict = Verdict::Better;
    else if (c.difference.ciHigh < 0)
        c.verdict = Verdict::Worse;
    return c;
}
