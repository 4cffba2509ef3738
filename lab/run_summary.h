// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "lab/arena_log.h"
#include "lab/statistics.h"

// The figures of a run, as the arena and merge print them and as a chart
// shows them: per contestant the spread of its lines per game, per pair of
// contestants the paired difference on the seeds both played. Games are
// taken in (contestant, seed) order whatever order they come in, so that a
// run and the merge of its parts give the same figures.

struct ContestantFigures {
    int contestant = 0;
    int games = 0;
    double meanLines = 0, stdDevLines = 0;
    double ci95Low = 0, ci95High = 0;  // NaN with fewer than two games
    double medianLines = 0;
    int minLines = 0, maxLines = 0;
    double gameOverShare = 0;  // of its games, 0..1
    int stoppedByLimit = 0;    // games that reached the placement limit
    double meanPlacements = 0;
    double placementsPerSecond = 0;  // of the CPU time its games took
    double cpuSeconds = 0;
};

struct PairFigures {
    int a = 0, b = 0;  // contestants, a < b
    int pairs = 0;     // seeds both played
    double meanDifference = 0;         // lines of a minus lines of b
    double ci95Low = 0, ci95High = 0;  // NaN with fewer than two pairs
    int wins = 0, losses = 0, ties = 0;  // of a against b
    Verdict verdict = Verdict::NotSeparated;
};

struct RunFigures {
    bool complete = true;
    std::vector<SeedRange> missingSeeds;  // seeds not every contestant played, in order
    double cpuSeconds = 0;                // of all the games
    std::vector<ContestantFigures> contestants;
    std::vector<PairFigures> comparisons;  // (0,1), (0,2), ..., (1,2), ...
};

// Games of a contestant outside 0..contestants-1 are left out; a seed
// played twice by one contestant counts once (the later line).
RunFigures SummariseGames(int contestants, std::vector<GameLine> games, const std::vector<SeedRange>& expected);

// The summary record of the games of one run (any order); `expected` are
// the seeds every contestant should have played. `timing` goes in front of
// the statistics: the arena's threads, seconds and times, merge's own; the
// CPU time of all the games, "cpuSeconds", follows it.
Json Summarise(const Json& header, std::vector<GameLine> games, const std::vector<SeedRange>& expected,
               const Json& timing);

// The same from figures already worked out, for a header of their contestants.
Json SummaryRecord(const Json& header, const RunFigures& figures, const Json& timing);
