// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/run_summary.h"

#include <algorithm>
#include <map>

// Turns the games of a run into figures and the figures into a JSON record. SummariseGames sorts
// its own copy of the games and indexes them by contestant and seed; the missing seeds, the
// contestants' spreads and the paired comparisons are worked out from that index. Summarise takes
// the number of contestants from the header and passes the result to SummaryRecord, which copies
// figures without computing any.
RunFigures SummariseGames(int n, std::vector<GameLine> games, const std::vector<SeedRange>& expected)
{
    // The rounding of a floating-point sum depends on the order of its terms, so the CPU time
    // added up below needs this order too.
    std::sort(games.begin(), games.end(), [](const GameLine& a, const GameLine& b) {
        return a.contestant != b.contestant ? a.contestant < b.contestant : a.seed < b.seed;
    });
    // The maps point into games, which must not be sorted or resized from here on. They iterate in
    // ascending seed order.
    std::vector<std::map<long long, const GameLine*>> bySeed(static_cast<size_t>(n));
    for (const GameLine& g : games)
        if (g.contestant >= 0 && g.contestant < n)
            bySeed[static_cast<size_t>(g.contestant)][g.seed] = &g;

    RunFigures f;
    std::vector<long long> missing;
    // The break records a seed once however many contestants lack it.
    for (const SeedRange& r : expected)
        for (long long s = r.first; s <= r.last; ++s)
            for (int c = 0; c < n; ++c)
                if (!bySeed[static_cast<size_t>(c)].count(s)) {
                    missing.push_back(s);
                    break;
                }
    // The expected ranges may come in any order, but joining neighbours below needs ascending
    // seeds.
    std::sort(missing.begin(), missing.end());
    // Joins consecutive seeds into closed ranges: 3, 4, 5, 9 gives {3, 5}, then i moves to the 9
    // and gives {9, 9}.
    for (size_t i = 0; i < missing.size();) {
        size_t j = i;
        while (j + 1 < missing.size() && missing[j + 1] == missing[j] + 1)
            ++j;
        f.missingSeeds.push_back({missing[i], missing[j]});
        i = j + 1;
    }
    f.complete = missing.empty();
    // Runs over the games rather than the index, so games of contestants outside 0..n-1 add their
    // time here though they appear in no contestant's figures.
    for (const GameLine& g : games)
        f.cpuSeconds += g.cpuSeconds;

    for (int c = 0; c < n; ++c) {
        std::vector<double> lines;
        std::vector<int> sorted;
        long long placements = 0;
        int over = 0;
        double cpu = 0;
        for (const auto& [seed, g] : bySeed[static_cast<size_t>(c)]) {
            lines.push_back(g->lines);
            sorted.push_back(g->lines);
            placements += g->placements;
            over += g->gameOver;
            cpu += g->cpuSeconds;
        }
        std::sort(sorted.begin(), sorted.end());
        const size_t k = sorted.size();
        // Without games Describe gives NaN throughout; the mean is replaced by 0 below, while the
        // deviation and the bounds stay NaN.
        const Spread s = Describe(lines);
        ContestantFigures e;
        e.contestant = c;
        e.games = static_cast<int>(k);
        e.meanLines = k ? s.mean : 0;
        e.stdDevLines = s.stdDev;
        e.ci95Low = s.ciLow;
        e.ci95High = s.ciHigh;
        // For 10, 11, 20, 30 the median is (11 + 20) / 2 = 15.5; for 10, 11, 20 it is sorted[1] =
        // 11. Starting the sum at 0.0 makes it a double, so it neither overflows int nor loses the
        // half.
        e.medianLines = !k ? 0 : k % 2 ? sorted[k / 2] : (0.0 + sorted[k / 2 - 1] + sorted[k / 2]) / 2;
        e.minLines = k ? sorted.front() : 0;
        e.maxLines = k ? sorted.back() : 0;
        e.gameOverShare = k ? static_cast<double>(over) / k : 0;
        // Each game without gameOver counts as stopped by the limit.
        e.stoppedByLimit = static_cast<int>(k) - over;
        e.meanPlacements = k ? static_cast<double>(placements) / k : 0;
        // From the CPU time the games took, so threads shared with other
        // contestants' games do not count against it.
        e.placementsPerSecond = cpu > 0 ? placements / cpu : 0;
        e.cpuSeconds = cpu;
        f.contestants.push_back(e);
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            std::vector<double> la, lb;
            // Walking one map and looking its seeds up in the other keeps la[i] and lb[i] on the
            // same seed and the two lists equally long, which ComparePaired requires.
            for (const auto& [seed, g] : bySeed[static_cast<size_t>(a)]) {
                const auto other = bySeed[static_cast<size_t>(b)].find(seed);
                if (other == bySeed[static_cast<size_t>(b)].end())
                    continue;
                la.push_back(g->lines);
                lb.push_back(other->second->lines);
            }
            const PairedComparison p = ComparePaired(la, lb);
            PairFigures c;
            c.a = a;
            c.b = b;
            c.pairs = p.pairs;
            // With no common seed the mean would be NaN and becomes 0; the bounds keep their NaN.
            c.meanDifference = p.pairs ? p.difference.mean : 0;
            c.ci95Low = p.difference.ciLow;
            c.ci95High = p.difference.ciHigh;
            c.wins = p.wins;
            c.losses = p.losses;
            c.ties = p.ties;
            c.verdict = p.verdict;
            f.comparisons.push_back(c);
        }
    return f;
}

Json Summarise(const Json& header, std::vector<GameLine> games, const std::vector<SeedRange>& expected,
               const Json& timing)
{
    const int contestants = static_cast<int>(header.at("contestants").size());
    return SummaryRecord(header, SummariseGames(contestants, std::move(games), expected), timing);
}

// Each contestant number in the figures must be an index into the header's contestants, since the
// lookup below does not check it.
Json SummaryRecord(const Json& header, const RunFigures& f, const Json& timing)
{
    const Json& contestants = header.at("contestants");
    Json summary;
    summary["type"] = "summary";
    summary["complete"] = f.complete;
    summary["missingSeeds"] = Json::array();
    for (const SeedRange& r : f.missingSeeds)
        summary["missingSeeds"].push_back({r.first, r.last});
    // A timing key named like one set above replaces it, and the keys set after this loop replace
    // timing's.
    for (auto it = timing.begin(); it != timing.end(); ++it)
        summary[it.key()] = it.value();
    summary["cpuSeconds"] = f.cpuSeconds;
    summary["evaluators"] = Json::array();
    for (const ContestantFigures& c : f.contestants) {
        Json e;
        e["contestant"] = c.contestant;
        const Json& info = contestants[static_cast<size_t>(c.contestant)];
        // The header's entry is copied before the figures, so a figure wins over an entry of the
        // same name.
        for (auto it = info.begin(); it != info.end(); ++it)
            e[it.key()] = it.value();
        e["games"] = c.games;
        e["meanLines"] = c.meanLines;
        e["stdDevLines"] = c.stdDevLines;
        e["ci95Low"] = c.ci95Low;
        e["ci95High"] = c.ci95High;
        e["medianLines"] = c.medianLines;
        e["minLines"] = c.minLines;
        e["maxLines"] = c.maxLines;
        e["gameOverShare"] = c.gameOverShare;
        e["stoppedByLimit"] = c.stoppedByLimit;
        e["meanPlacements"] = c.meanPlacements;
        e["placementsPerSecond"] = c.placementsPerSecond;
        summary["evaluators"].push_back(e);
    }
    summary["comparisons"] = Json::array();
    for (const PairFigures& p : f.comparisons) {
        Json c;
        c["a"] = p.a;
        c["b"] = p.b;
        c["pairs"] = p.pairs;
        c["meanDifference"] = p.meanDifference;
        c["ci95Low"] = p.ci95Low;
        c["ci95High"] = p.ci95High;
        c["wins"] = p.wins;
        c["losses"] = p.losses;
        c["ties"] = p.ties;
        c["verdict"] = VerdictText(p.verdict);
        summary["comparisons"].push_back(c);
    }
    return summary;
}
